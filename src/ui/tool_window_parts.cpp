#include "ui/tool_window_parts.h"

#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "ui/number_input_filter.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

QLineEdit* MakeNumberEdit(QWidget* parent, const QString& name, bool centred,
                          UserPrompts& prompts) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    FilterNumberInput(edit, prompts);
    if (centred)
        edit->setAlignment(Qt::AlignCenter);
    return edit;
}

QToolButton* MakeCaptionButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return button;
}

QLabel* MakeResultLine(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setFrameShape(QFrame::StyledPanel);
    label->setMinimumHeight(label->fontMetrics().height() * 2 + 8);
    return label;
}

void ShowEdit(QLineEdit* edit, const EditState& state) {
    if (edit->text() != state.text)
        edit->setText(state.text); // an untouched edit keeps the user's cursor
    edit->setVisible(state.visible);
    edit->setEnabled(state.enabled);
}

void ShowCombo(QComboBox* box, const ComboBoxState& state) {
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
    box->setVisible(state.visible);
    box->setEnabled(state.enabled);
}

void ShowCaption(QToolButton* button, const CaptionState& state) {
    button->setText(state.caption);
    button->setVisible(state.visible);
    button->setEnabled(state.enabled);
}

void KeepPlaceWhenHidden(QWidget* widget) {
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

void RunWindowEvent(bool rendering, UserPrompts& prompts, const std::function<void()>& handler,
                    const std::function<void()>& render) {
    if (rendering)
        return;
    try {
        handler();
    } catch (const RainError& e) {
        prompts.ShowMessage(QStringLiteral("出错：") + e.message(), QStringLiteral("错误"),
                            MessageIcon::Error);
    }
    render();
}
