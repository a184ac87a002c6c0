#pragma once

#include <QString>
#include <QStringList>

// What a window shows of one control, held by the window models. The windows render these and
// forward user events to the models; the tests read them directly.

struct EditState {
    QString text;
    bool visible = true;
    bool enabled = true;
};

struct CheckBoxState {
    bool checked = false;
    bool visible = true;
    bool enabled = true;
};

struct LabelState {
    QString caption;
    bool visible = true;
};

struct ComboBoxState {
    QStringList items;
    int itemIndex = -1; // -1: nothing selected (the edit part may hold typed text)
    QString text;       // the edit text of an editable box
    bool enabled = true;
    bool visible = true;
    bool droppedDown = false;
    QString hint;

    // An empty box that starts disabled or hidden.
    static ComboBoxState Initially(bool enabled, bool visible) {
        ComboBoxState box;
        box.enabled = enabled;
        box.visible = visible;
        return box;
    }

    bool HasSelection() const { return itemIndex >= 0 && itemIndex < items.size(); }
    QString SelectedText() const { return HasSelection() ? items[itemIndex] : QString(); }
    // Selects an item and shows its text, as a combo box does.
    void Select(int index) {
        itemIndex = (index >= 0 && index < items.size()) ? index : -1;
        if (itemIndex >= 0)
            text = items[itemIndex];
    }
};
