/*
 * Gives tool windows shared helpers for setting up inputs, showing model states and running user
 * events. RunWindowEvent ties them together: it runs a handler, reports a RainError and then has
 * the window redrawn.
 */
#include "ui/tool_window_parts.h"

#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "ui/control_bindings.h"
#include "ui/number_input_filter.h"
#include "ui/screen_fit.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

void MakeNumberEdits(std::initializer_list<QLineEdit*> edits, UserPrompts& prompts) {
    for (QLineEdit* edit : edits)
        FilterNumberInput(edit, prompts);
}

void KeepTwoLines(QLabel* resultLine) {
    resultLine->setMinimumHeight(resultLine->fontMetrics().height() * 2 + 8);
}

QWidget* ScrollWhenTooSmall(QBoxLayout* layout, QWidget* content) {
    // Taken before the removal, which would lose it; the scroll area then goes back to the same
    // place among its neighbours.
    const int index = layout->indexOf(content);
    layout->removeWidget(content);
    auto* area = new FittingScrollArea(content);
    area->setFocusPolicy(Qt::NoFocus); // a frame around the form, not a stop of Tab
    layout->insertWidget(index, area, 1);
    return area;
}

void NameAfterCaption(QWidget* input, const QString& caption) {
    QString name = caption.trimmed();
    // Loops so that several colons go, full-width or plain: "管径：:" becomes "管径".
    while (name.endsWith(u'：') || name.endsWith(u':'))
        name.chop(1);
    input->setAccessibleName(name);
}

void ShowEdit(QLineEdit* edit, const EditState& state) {
    ShowEditState(edit, state);
}

void ShowCombo(QComboBox* box, const ComboBoxState& state) {
    ShowListState(box, state);
}

void ShowCaption(QToolButton* button, const CaptionState& state) {
    button->setText(state.caption);
    button->setVisible(state.visible);
    button->setEnabled(state.enabled);
}

void KeepPlaceWhenHidden(QWidget* widget) {
    // This is a copy, so the change counts only once it is set back.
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
    // Also reached after a reported error, so the controls match the model even when the handler
    // stopped halfway. Other exception types pass through and skip it.
    render();
}
