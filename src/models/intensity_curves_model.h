#pragma once

#include "common/result.h"
#include "engine/curves/intensity_table.h"
#include "engine/storm/chicago_storm.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

class FormulaStore;

// One q–t curve: a return period and its points (t in min, q in the shown unit).
struct IntensityCurve {
    double period_y = 0;
    QString name; // "P=10年"
    QList<QPointF> points;
    QList<bool> extrapolated; // per point: outside what its formula states it holds for
};

// The window 暴雨强度曲线与查算表 without the window: it keeps its own copy of the province, city
// and formula choice it was opened with, so the main window may move on, and turns the table into
// curves, cells and files.
class IntensityCurvesModel {
public:
    // Takes a copy of the city's formulas and of which of them is picked; then computes.
    void SetChoice(const QString& province, const QString& city, const CityFormulaList& formulas,
                   const TFormulaObject* picked, bool mainFormulaFirst, const FormulaStore& store);
    // Whether SetChoice with these would show what is shown now: the same place, formulas (by
    // content), picked formula and 总公式优先.
    bool ShowsChoice(const QString& province, const QString& city, const CityFormulaList& formulas,
                     const TFormulaObject* picked, bool mainFormulaFirst) const;

    IntensityUnit unit = IntensityUnit::LSha;
    bool logTimeAxis = true;

    const IntensityTable& Table() const { return table_; }
    // Empty when the table was computed; else why it could not be.
    const QString& Error() const { return error_; }

    // The curves of the periods that hold at least one value.
    QList<IntensityCurve> Curves() const;
    // "广东-广州[中心城区]  [按P-t自动选择]" or the place and the picked formula's title.
    QString Caption() const;
    // How the formula is chosen: "按P-t自动选择", or the picked formula's title.
    QString ChoiceText() const;
    QString AxisTitle() const; // "q (L/s.ha)"

    // Offered file names: "广东-广州[中心城区] 暴雨强度曲线" and "… 暴雨强度查算表".
    QString ChartFileBaseName() const;
    QString TableFileBaseName() const;
    // Writes the table as shown (durations down, periods across) as CSV with a byte-order mark,
    // so that a spreadsheet reads its Chinese header; atomically. The error text on failure.
    std::optional<QString> SaveTableCsv(const QString& path) const;
    // Writes the table as shown as an xlsx workbook, with the citations of its formulas.
    std::optional<QString> SaveTableBook(const QString& path) const;

    // The Chicago design storm of the shown choice at the return period: the formula the choice
    // determines for the storm's duration, for every step. The display texts of the formula used
    // come back in formulasUsed.
    // A storm beyond the P or T its formula states is refused unless allowExtrapolation; then
    // *notice says how it lies outside.
    Result<ChicagoStorm> DesignStorm(const ChicagoStormInputs& inputs, double returnPeriod_y,
                                     const FormulaStore& store, QStringList* formulasUsed,
                                     bool allowExtrapolation = false,
                                     QString* notice = nullptr) const;
    // The storm's steps in the shown unit.
    QList<double> StormIntensities(const ChicagoStorm& storm) const;

private:
    QString province_;
    QString city_;
    CityFormulaList formulas_;
    QString pickedTitle_;
    int pickedIndex_ = -1;
    bool mainFormulaFirst_ = false;
    bool automatic_ = false;
    IntensityTable table_;
    QString error_;
};
