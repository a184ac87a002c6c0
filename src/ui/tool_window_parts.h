#pragma once

#include "models/control_state.h"
#include "models/tool_inputs.h"

#include <functional>

class UserPrompts;

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

// What the small tool windows share: their number edits, the flat caption buttons that only
// label an edit, and showing control states without firing the user-event signals.

// A number edit: typed digits and the point, and pasted texts that are a number as a whole; a
// refused paste gets the balloon through `prompts`.
QLineEdit* MakeNumberEdit(QWidget* parent, const QString& name, bool centred, UserPrompts& prompts);
QToolButton* MakeCaptionButton(QWidget* parent, const QString& name, const QString& caption);
QLabel* MakeResultLine(QWidget* parent, const QString& name);

void ShowEdit(QLineEdit* edit, const EditState& state);
void ShowCombo(QComboBox* box, const ComboBoxState& state);
void ShowCaption(QToolButton* button, const CaptionState& state);
// Keeps a control's place in the layout while it is hidden, so the window does not jump.
void KeepPlaceWhenHidden(QWidget* widget);

// One user event of a tool window: ignored while the window shows its model (setting a control
// fires its signal), an error of the model shown as the program shows errors, and the window
// showing the model again afterwards.
void RunWindowEvent(bool rendering, UserPrompts& prompts, const std::function<void()>& handler,
                    const std::function<void()>& render);
