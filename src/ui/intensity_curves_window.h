#pragma once

#include "models/formula_fit_model.h"
#include "models/intensity_curves_model.h"
#include "storage/formulas/formula_store.h"

#include <QWidget>

#include <functional>
#include <optional>

class FormulaDatabase;
class QChart;
class FileFolders;
class QChartView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QTabWidget;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class TFormStormCalc;
class UserPrompts;

// 暴雨强度曲线与查算表: the q–t curves of a city, one per return period, beside its intensity
// table, with the chart exported as PNG or SVG and the table as an xlsx workbook or CSV; and in a
// second tab 设计雨型, the Chicago design storm of the same choice as a bar chart; in a third tab
// 公式拟合, a formula fitted to a table the user pastes or opens, with its residuals, which may go
// to the formula editor.
class TFormIntensityCurves : public QWidget {
    Q_OBJECT
public:
    TFormIntensityCurves(FormulaDatabase& db, UserPrompts& prompts, FileFolders& folders,
                         QWidget* owner);

    // Computes and shows the table and curves of this choice (copied: the window keeps it).
    void ShowChoice(const QString& province, const QString& city, const CityFormulaList& formulas,
                    const TFormulaObject* picked, bool mainFormulaFirst);

    // Writes the chart (SVG for a name ending in .svg, else PNG) or the table (CSV for a name
    // ending in .csv, else xlsx); the error text on failure. Nothing is written when the table
    // is empty.
    std::optional<QString> ExportChart(const QString& path);
    std::optional<QString> ExportTable(const QString& path);
    // The design storm's bar chart, as ExportChart writes the curves.
    std::optional<QString> ExportStormChart(const QString& path);
    const std::optional<ChicagoStorm>& Storm() const { return storm_; }

    IntensityCurvesModel& Model() { return model_; }

    // 公式拟合: a table pasted (what Ctrl+V does with the clipboard's text) or opened, then
    // fitted; a refused table or fit shows its reason in the report and keeps what was shown.
    void PasteFitTable(const QString& text);
    void OpenFitTable(const QString& path);
    FormulaFitModel& FitModel() { return fit_; }
    // Where 添加到自定义公式 sends the fitted formula (the main window's formula editor).
    void SetFormulaAdder(std::function<void(const FittedFormulaDraft&)> adder) {
        formulaAdder_ = std::move(adder);
    }
    QChart* Chart() const { return chart_; }

private:
    void Render();
    QWidget* BuildStormPage();
    void RenderStorm();
    QWidget* BuildFitPage();
    void RenderFit(const Status& status);
    void RenderChart();
    void RenderTable();
    void ChooseChartFile();
    void ChooseTableFile();

    FormulaStore store_;
    UserPrompts& prompts_;
    FileFolders& folders_;
    IntensityCurvesModel model_;
    QLabel* lbl_Caption;
    QComboBox* cbb_Unit;
    QCheckBox* chk_LogTime;
    QChartView* chartView_;
    QChart* chart_;
    QLabel* lbl_TableTitle;
    QTableWidget* grid_Table;
    QTabWidget* tabs_;
    // 设计雨型: the Chicago storm of the shown choice.
    QDoubleSpinBox* spn_StormPeriod;
    QDoubleSpinBox* spn_StormDuration;
    QDoubleSpinBox* spn_StormStep;
    QDoubleSpinBox* spn_StormPeak;
    QCheckBox* chk_StormExtrapolate = nullptr;
    QComboBox* cbb_StormMethod;
    QChart* stormChart_;
    QChartView* stormView_;
    QLabel* lbl_StormTotals;
    std::optional<ChicagoStorm> storm_;
    // 公式拟合
    FormulaFitModel fit_;
    std::function<void(const FittedFormulaDraft&)> formulaAdder_;
    QComboBox* cbb_FitUnit;
    QCheckBox* chk_FitPerPeriod;
    QPushButton* btn_FitAddFormula;
    QLabel* lbl_FitSource;
    QChart* fitChart_;
    QTableWidget* grid_FitResiduals;
    QPlainTextEdit* txt_FitReport;
};

// The menu entry of the main window: opens the window (one per main window) on the main window's
// current province, city and formula choice.
void ShowIntensityCurves(TFormStormCalc* mainWindow);

// Called after every change of the main window: an open window moves on to the main window's
// province, city and formula choice when they changed.
void FollowIntensityCurves(TFormStormCalc* mainWindow);
