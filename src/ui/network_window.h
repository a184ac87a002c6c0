#pragma once

#include "models/network_window_model.h"

#include <QWidget>

#include <functional>

class MainWindowModel;
class NetworkPlanView;
class NetworkProfileView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QTabWidget;
class QTableWidget;

// 管网设计: the manhole and pipe tables (typed, or pasted from a spreadsheet), the design
// settings, the plan, the profile of the path picked on the plan and the hydraulic table, with
// the buttons to import, design, save, and write the book and the profile drawings.
class NetworkWindow : public QWidget {
    Q_OBJECT
public:
    NetworkWindow(MainWindowModel& main, QWidget* parent);

    NetworkWindowModel& Model() { return model_; }
    // Loads a network file into the window; false after telling the user why not.
    bool OpenFile(const QString& path);
    // Designs what the tables hold; false after telling the user why not.
    bool DesignNow();
    // Shows the profile from this node down.
    void ShowProfileFrom(const QString& nodeId);
    // Before the program ends: unsaved tables are asked about, the window raised beside the
    // question; false when the engineer cancels.
    bool MayClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildSettings(QWidget* box);
    // The tables or settings were changed: a design of what they held before is dropped.
    void Edited();
    void TakeMainWindowChoice();
    void ShowFile();
    void ShowPlace();
    void ShowResults();
    // The tables and the settings into the model's file; false after telling the user why not.
    bool ReadTables();
    void ReadSettings();
    void Import();
    void Open();
    bool Save(bool askPath);
    void WriteBook();
    void WriteProfile();
    void WriteSwmm();
    void Fail(const QString& text);
    // Runs what a button or key asked for; whatever the calculation throws is shown, not left to
    // the event loop, which would end the program.
    void Guarded(const std::function<void()>& action);
    // Unsaved tables: asks to save, discard or cancel; false when the user cancels.
    bool MayDiscardChanges();
    // The rows picked in the table go; an empty row stays at the end.
    void DeleteRows(QTableWidget* table);
    QString BookFileName() const;
    QString DrawingFileName(const QString& what) const;

    MainWindowModel& main_;
    NetworkWindowModel model_;
    QString profileNode_;
    bool changed_ = false; // the tables or settings differ from the file last opened or saved
    QLabel* place_ = nullptr;
    QDoubleSpinBox* returnPeriod_ = nullptr;
    QDoubleSpinBox* t1_ = nullptr;
    QDoubleSpinBox* minCover_ = nullptr;
    QDoubleSpinBox* minVelocity_ = nullptr;
    QDoubleSpinBox* maxDepth_ = nullptr;
    QComboBox* alignment_ = nullptr;
    QCheckBox* allowSmaller_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* nodes_ = nullptr;
    QTableWidget* pipes_ = nullptr;
    QTableWidget* results_ = nullptr;
    QLabel* summary_ = nullptr;
    NetworkPlanView* plan_ = nullptr;
    NetworkProfileView* profile_ = nullptr;
};

// Opens the window from the main window's 工具 menu (one window, raised when open).
void ShowNetworkWindow(QWidget* mainWindow, MainWindowModel& model);
