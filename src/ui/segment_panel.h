#pragma once

#include "models/detail_calc_model.h"
#include "models/main_window_detail_host.h"
#include "models/segment_window_model.h"

#include <QPointer>
#include <QWidget>

class MainWindowModel;
class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class SegmentTableModel;
class TFormAddDetailData;
class UserPrompts;

// Panel_CalcDetail: the segment table of the detailed mode with its button bar, the grid and
// the totals. It renders the table model and forwards the buttons, the grid's context menu and
// a double click to it. The panel moves into the enlarged calculation window and back.
class SegmentPanel : public QWidget {
    Q_OBJECT
public:
    SegmentPanel(MainWindowModel& model, UserPrompts& prompts, QWidget* parent);
    ~SegmentPanel() override;

    DetailCalcModel& Table() { return table_; }
    QTableView* Grid() const { return SG_DetailCalc; }
    // The panel's controls in the order the Tab key takes them: the buttons, the table, the
    // totals.
    QList<QWidget*> TabOrder() const;
    SegmentTableModel* GridModel() const { return gridModel_; }
    TFormAddDetailData* SegmentWindow() const { return segmentWindow_; }
    QDialog* EnlargedWindow() const { return enlarged_; }
    QAction* EnlargeAction() const { return mni_MaxXiangSuanArea; }

    // The button bar's shared click handler, by the button's tag (1 to 6).
    void btn_XiangSuan1Click(int tag);
    // Add, insert (add when nothing is selected) and modify open the segment window.
    void OpenSegmentWindow(SegmentWindowMode mode);
    void mni_InsertRowClick();
    // F11: moves the panel into a large window of its own, shown modally, and back.
    void mni_MaxXiangSuanAreaClick(bool checked);

    void Render();

Q_SIGNALS:
    // A loaded file changed the main window's inputs (place, edits, material, check box).
    void mainWindowChanged();
    // The table changed, or the data file it belongs to.
    void tableChanged();

private:
    void BuildGrid();
    void BuildMenu();
    QAction* AddMenuAction(const QString& name, const QString& caption, const QKeySequence& key);

    MainWindowDetailHost host_;
    DetailCalcModel table_;
    SegmentTableModel* gridModel_;
    QTableView* SG_DetailCalc;
    QLineEdit* edt_TotalPipeLength;
    QLineEdit* edt_TotalAreaNum;
    QLabel* lbl_OutOfDate; // says why results are grey
    QMenu* PopupMenu_StringGrid;
    QAction* mni_MaxXiangSuanArea;
    QPointer<TFormAddDetailData> segmentWindow_;
    QPointer<QDialog> enlarged_;
    bool rendering_ = false;
};
