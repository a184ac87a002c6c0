#pragma once

#include "common/result.h"
#include "engine/fitting/storm_fit.h"
#include "storage/files/intensity_table_file.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

// A fit as the command line prints it and the window shows it: the table's source, the formula
// with its parameters in mm/min and as q, the errors overall and per return period, the verdict
// of the acceptance rule, and the residual table.
QString FitReportText(const QString& place, const IntensityFitTable& table, const StormFit& fit);
// "i = 10.123(1+0.789lgP)/(t+12.35)^0.7012" in mm/min, or with q and 167·A1 in L/(s·ha).
QString GeneralFormulaText(const StormFit& fit, bool asQ);

// What the formula editor is opened with for a fitted general formula: the unit as the editor's
// choice (0 q in L/(s·ha), 1 i in mm/min, 2 i in mm/h), the parameters in that unit, the citation.
struct FittedFormulaDraft {
    int unit = 0;
    QString a1, c, b, n;
    QString source;
};

// The tab 公式拟合 of the curves window without the window: a table pasted or opened, its unit,
// the fit, the residuals as a plot and as a table, and the draft for the formula editor.
class FormulaFitModel {
public:
    // Unit choices as the combo box lists them: 0 as the table says, then L/(s·ha), mm/min, mm/h.
    static QStringList UnitChoices();
    int unitChoice = 0;
    bool perPeriod = false;

    // Reads the table; a refused one is kept as given, so that a unit chosen next may read it.
    Status Paste(const QString& text);
    Status Open(const QString& path, const QString& sheet = {});
    // Fits the table read; a refused fit clears the last fit and gives the reason.
    Status Fit();

    bool HasInput() const { return !raw_.isEmpty(); }
    bool HasTable() const { return source_.has_value(); }
    const std::optional<IntensityTableSource>& Source() const { return source_; }
    const std::optional<StormFit>& Result() const { return fit_; }

    // The residual table's headers and rows: durations down, periods across, each cell
    // "fitted − table (relative %)" in mm/min.
    QStringList ResidualHeaders() const;
    QList<QStringList> ResidualRows() const;
    // One series per return period: (t, relative residual in %).
    QList<QPair<QString, QList<QPointF>>> ResidualSeries() const;
    QString ReportText() const;
    // Only a general formula goes to the editor.
    bool CanAddFormula() const { return fit_ && !fit_->perPeriod; }
    std::optional<FittedFormulaDraft> Draft() const;

private:
    Status Take(::Result<IntensityTableSource> read, const QString& raw, bool fromFile);

    // What was read last and how, so that a changed unit choice reads it again.
    QString raw_;
    bool fromFile_ = false;
    QString sheet_;
    std::optional<IntensityTableSource> source_;
    std::optional<StormFit> fit_;
};
