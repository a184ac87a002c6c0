#include "ui/control_bindings.h"

#include "ui/number_input_filter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

ControlBindings::ControlBindings(QObject* owner, UserPrompts& prompts, EventRunner run)
    : QObject(owner), prompts_(prompts), run_(std::move(run)) {}

void ControlBindings::NumberEdit(QLineEdit* edit, EditState& state, std::function<void()> changed,
                                 Shows shows) {
    FilterNumberInput(edit, prompts_);
    // textEdited, not textChanged: every change by the user (typing, pasting, cutting, undoing)
    // and none by Show().
    connect(edit, &QLineEdit::textEdited, this,
            [this, state = &state, changed = std::move(changed)](const QString& text) {
                run_([state, &changed, text] {
                    state->text = text;
                    if (changed)
                        changed();
                });
            });
    shows_.push_back(
        [edit, state = &state, shows] { ShowEditState(edit, *state, shows == Shows::Everything); });
}

void ControlBindings::List(QComboBox* box, ComboBoxState& state, std::function<void()> changed,
                           Shows shows) {
    connect(box, &QComboBox::activated, this,
            [this, state = &state, changed = std::move(changed)](int index) {
                run_([state, &changed, index] {
                    state->Select(index);
                    if (changed)
                        changed();
                });
            });
    shows_.push_back(
        [box, state = &state, shows] { ShowListState(box, *state, shows == Shows::Everything); });
}

void ControlBindings::Check(QCheckBox* box, CheckBoxState& state, std::function<void()> changed,
                            Shows shows) {
    connect(box, &QCheckBox::clicked, this,
            [this, state = &state, changed = std::move(changed)](bool checked) {
                run_([state, &changed, checked] {
                    state->checked = checked;
                    if (changed)
                        changed();
                });
            });
    shows_.push_back([box, state = &state, shows] {
        box->setChecked(state->checked);
        box->setEnabled(state->enabled);
        if (shows == Shows::Everything)
            box->setVisible(state->visible);
    });
}

void ControlBindings::Show() const {
    for (const auto& show : shows_)
        show();
}

void ShowEditState(QLineEdit* edit, const EditState& state, bool withVisibility) {
    if (edit->text() != state.text)
        edit->setText(state.text); // an untouched edit keeps the user's cursor
    edit->setEnabled(state.enabled);
    if (withVisibility)
        edit->setVisible(state.visible);
}

void ShowListState(QComboBox* box, const ComboBoxState& state, bool withVisibility) {
    QStringList shown;
    for (int i = 0; i < box->count(); ++i)
        shown.append(box->itemText(i));
    if (shown != state.items) {
        box->clear();
        box->addItems(state.items);
    }
    // A typed name stands in the edit as the user left it, cursor included.
    if (box->isEditable() && state.itemIndex < 0) {
        if (box->currentText() != state.text)
            box->setEditText(state.text);
    } else if (box->currentIndex() != state.itemIndex) {
        box->setCurrentIndex(state.itemIndex);
    }
    box->setEnabled(state.enabled);
    if (withVisibility)
        box->setVisible(state.visible);
}
