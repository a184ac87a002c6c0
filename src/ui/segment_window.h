#pragma once

#include "models/segment_window_model.h"
#include "ui/widget_prompts.h"

#include <QDialog>
#include <QHash>

class ControlBindings;
class DetailCalcModel;
class DetailHost;
class QComboBox;
class QFormLayout;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// TFormAddDetailData: the segment window. Not modal and on top; it stays open after a confirm so
// that several segments can be entered in a row, and closes when it loses the focus. Each
// opening is a fresh window with the defaults.
class TFormAddDetailData : public QDialog {
    Q_OBJECT
public:
    TFormAddDetailData(DetailCalcModel& table, DetailHost& host, QWidget* owner);

    void Open(SegmentWindowMode mode);
    SegmentWindowModel& Model() { return model_; }
    WidgetPrompts& Prompts() { return prompts_; }
    // The window's edits and lists, by their control names.
    QWidget* Control(const QString& name) const { return controls_.value(name); }

    void Render();

protected:
    bool event(QEvent* e) override;

private:
    QLineEdit* AddEdit(const QString& name, const QString& hint);
    QComboBox* AddList(const QString& name);
    void Arrange();
    void btn_AddClick();

    DetailCalcModel& table_;
    DetailHost& host_;
    WidgetPrompts prompts_;
    SegmentWindowModel model_;
    QHash<QString, QWidget*> controls_;
    ControlBindings* bindings_;
    QGroupBox* group_;
    QFormLayout* form_;
    QFrame* separator_;
    QPushButton* btn_Close;
    QPushButton* btn_Add;
    // The rows below the material row that the material decides on.
    struct Row {
        QLabel* label;
        QWidget* input;
        int formRow;
    };
    QHash<int, Row> rows_;
    bool rendering_ = false;
};
