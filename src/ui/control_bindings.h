#pragma once

#include "models/control_state.h"

#include <QObject>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class UserPrompts;

// Keeps a window's controls and the model states they show in step, in both directions. A
// window binds each control once: a change by the user writes the state and runs the window's
// handler through the window's event runner; Show() puts every state back into its control,
// touching a control only where it differs, so that an edit the user is typing in keeps its
// cursor and showing a state never fires a user signal.
class ControlBindings : public QObject {
public:
    // Runs one user event the way the window runs them (its guard, its error message, its
    // rendering afterwards).
    using EventRunner = std::function<void(const std::function<void()>&)>;
    // What Show() puts into a control besides its content; a window that places its controls
    // itself (a grid rearranged per mode) keeps the visibility to itself.
    enum class Shows { Everything, ContentAndEnabled };

    ControlBindings(QObject* owner, UserPrompts& prompts, EventRunner run);

    // A number edit: the number filter (typed digits and the point; a pasted text only when it
    // is one number as a whole, else the balloon says why) and every edit of the text.
    void NumberEdit(QLineEdit* edit, EditState& state, std::function<void()> changed = {},
                    Shows shows = Shows::Everything);
    // A list: picking an item selects it in the state.
    void List(QComboBox* box, ComboBoxState& state, std::function<void()> changed = {},
              Shows shows = Shows::Everything);
    void Check(QCheckBox* box, CheckBoxState& state, std::function<void()> changed = {},
               Shows shows = Shows::Everything);

    void Show() const;

private:
    UserPrompts& prompts_;
    EventRunner run_;
    std::vector<std::function<void()>> shows_;
};

void ShowEditState(QLineEdit* edit, const EditState& state, bool withVisibility = true);
void ShowListState(QComboBox* box, const ComboBoxState& state, bool withVisibility = true);
