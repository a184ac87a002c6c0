#include "ui/tool_window_parts.h"

#include "common/rain_error.h"
#include "common/user_prompts.h"
#include "ui/control_bindings.h"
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
