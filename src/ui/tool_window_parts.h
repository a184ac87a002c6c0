#pragma once

#include "models/control_state.h"
#include "models/tool_inputs.h"

#include <functional>
#include <initializer_list>

class UserPrompts;

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

// What the small tool windows share besides their forms: number edits, the result line, a scroll
// area for a form that cannot shrink, and showing control states without firing the user-event
// signals.

// Makes each edit a number edit: typed digits and the point, and pasted texts that are a number
// as a whole; a refused paste gets the balloon through `prompts`.
void MakeNumberEdits(std::initializer_list<QLineEdit*> edits, UserPrompts& prompts);
// The line a calculation's result stands in: room for two lines, so that a longer result does
// not make the window jump.
void KeepTwoLines(QLabel* resultLine);
// Puts `content`, an item of `layout`, into a scroll area that asks for the whole content and
// scrolls only where the screen is too small for it: a form whose fields cannot shrink still fits
// any screen at any scale. The scroll area.
QWidget* ScrollWhenTooSmall(QBoxLayout* layout, QWidget* content);
// An input is named for the screen reader by its caption, without the colon.
void NameAfterCaption(QWidget* input, const QString& caption);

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
