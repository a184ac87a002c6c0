#include "models/formula_fit_model.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString Fixed(int decimals, double x) {
    return FormatDecimals(decimals, x);
}

std::optional<IntensityUnit> ChosenUnit(int choice) {
    switch (choice) {
    case 1:
        return IntensityUnit::LSha;
    case 2:
        return IntensityUnit::MmMin;
    case 3:
        return IntensityUnit::MmH;
    default:
        return std::nullopt;
    }
}

QString RuleText(const PeriodFit& p) {
    return p.judgedByRelative ? u"相对误差≤%1%"_s.arg(FormatG(kAcceptRelative_percent))
                              : u"绝对误差≤%1"_s.arg(FormatG(kAcceptAbsolute_mmmin));
}

} // namespace

QString GeneralFormulaText(const StormFit& fit, bool asQ) {
    const QString c = (fit.c < 0 ? u"-"_s : u"+"_s) + Fixed(4, std::abs(fit.c));
    return u"%1 = %2(1%3lgP)/(t+%4)^%5"_s.arg(asQ ? u"q"_s : u"i"_s,
                                              Fixed(asQ ? 2 : 4, (asQ ? 167 : 1) * fit.a1_mmmin), c,
                                              Fixed(3, fit.b), Fixed(4, fit.n));
}

QString FitReportText(const QString& place, const IntensityFitTable& table, const StormFit& fit) {
    QStringList lines;
    lines << u"暴雨强度公式拟合：%1（%2，%3 个历时 × %4 个重现期，非线性最小二乘，迭代 %5 次）"_s
                 .arg(place, FitUnitText(table.unit), QString::number(table.durations_min.size()),
                      QString::number(table.periods_years.size()), QString::number(fit.iterations));
    for (const Error& notice : fit.notices)
        lines << notice.Text();
    if (!fit.perPeriod) {
        lines << u"总公式：%1 (mm/min)"_s.arg(GeneralFormulaText(fit, false));
        lines << u"        %1 (L/(s·ha))"_s.arg(GeneralFormulaText(fit, true));
        lines << u"参数：A1 = %1 mm/min（167A1 = %2），C = %3，b = %4 min，n = %5"_s.arg(
            Fixed(4, fit.a1_mmmin), Fixed(2, 167 * fit.a1_mmmin), Fixed(4, fit.c), Fixed(3, fit.b),
            Fixed(4, fit.n));
    }
    lines << u"全表：平均绝对误差 %1 mm/min，平均相对误差 %2 %"_s.arg(
        Fixed(4, fit.overall.meanAbsolute_mmmin), Fixed(2, fit.overall.meanRelative_percent));
    lines << QString();
    QStringList head{u"P(年)"_s};
    if (fit.perPeriod)
        head << u"A(mm/min)"_s << u"167A"_s << u"b(min)"_s << u"n"_s;
    head << u"平均绝对误差(mm/min)"_s << u"平均相对误差(%)"_s << u"判据"_s << u"结论"_s;
    lines << head.join(u'\t');
    for (const PeriodFit& p : fit.periods) {
        QStringList row{FormatG(p.period_years)};
        if (fit.perPeriod)
            row << Fixed(4, p.a_mmmin) << Fixed(2, 167 * p.a_mmmin) << Fixed(3, p.b)
                << Fixed(4, p.n);
        row << Fixed(4, p.errors.meanAbsolute_mmmin) << Fixed(2, p.errors.meanRelative_percent)
            << RuleText(p) << (p.accepted ? u"合格"_s : u"不合格"_s);
        lines << row.join(u'\t');
    }
    lines << QString();
    const FitAcceptance& a = fit.acceptance;
    QStringList verdict;
    if (a.hasLow)
        verdict << u"P≤%1 年的平均绝对误差 %2 mm/min %3 %4"_s.arg(
            FormatG(kAcceptLowRegionUpTo_years), Fixed(4, a.lowMeanAbsolute_mmmin),
            a.lowAccepted ? u"≤"_s : u">"_s, FormatG(kAcceptAbsolute_mmmin));
    if (a.hasHigh)
        verdict << u"P>%1 年的平均相对误差 %2 % %3 %4 %"_s.arg(
            FormatG(kAcceptLowRegionUpTo_years), Fixed(2, a.highMeanRelative_percent),
            a.highAccepted ? u"≤"_s : u">"_s, FormatG(kAcceptRelative_percent));
    lines << u"精度检验：%1；%2"_s.arg(verdict.join(u"；"_s),
                                       a.accepted() ? u"满足精度要求"_s : u"不满足精度要求"_s);
    lines << QString();
    lines << u"残差（拟合值 − 表中值，mm/min；括号内为相对误差 %）"_s;
    QStringList residualHead{u"t(min)\\P(年)"_s};
    for (double p : table.periods_years)
        residualHead << FormatG(p);
    lines << residualHead.join(u'\t');
    for (const QList<FitCell>& row : fit.cells) {
        QStringList cells{FormatG(row.first().duration_min)};
        for (const FitCell& c : row)
            cells << u"%1 (%2)"_s.arg(Fixed(4, c.absolute_mmmin), Fixed(2, c.relative_percent));
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n') + u'\n';
}

QStringList FormulaFitModel::UnitChoices() {
    return {u"按表中注明"_s, u"L/(s·ha)"_s, u"mm/min"_s, u"mm/h"_s};
}

Status FormulaFitModel::Take(::Result<IntensityTableSource> read, const QString& raw,
                             bool fromFile) {
    raw_ = raw;
    fromFile_ = fromFile;
    fit_.reset();
    source_.reset();
    if (!read)
        return read.error();
    source_ = std::move(read).value();
    return {};
}

Status FormulaFitModel::Paste(const QString& text) {
    return Take(ParseIntensityTableText(text, ChosenUnit(unitChoice)), text, false);
}

Status FormulaFitModel::Open(const QString& path, const QString& sheet) {
    sheet_ = sheet;
    return Take(ReadIntensityTableFile(path, ChosenUnit(unitChoice), sheet), path, true);
}

Status FormulaFitModel::Fit() {
    fit_.reset();
    if (raw_.isEmpty())
        return Error::Message(u"请先粘贴或打开暴雨强度表"_s);
    // The unit may have been chosen after the table was read: read it again with it.
    const Status read = fromFile_ ? Open(raw_, sheet_) : Paste(raw_);
    if (!read)
        return read;
    ::Result<StormFit> fit =
        perPeriod ? FitPerPeriod(source_->table) : FitGeneralFormula(source_->table);
    if (!fit)
        return fit.error();
    fit_ = std::move(fit).value();
    return {};
}

QStringList FormulaFitModel::ResidualHeaders() const {
    QStringList headers{u"t(min)"_s};
    if (source_)
        for (double p : source_->table.periods_years)
            headers << u"P=%1年"_s.arg(FormatG(p));
    return headers;
}

QList<QStringList> FormulaFitModel::ResidualRows() const {
    QList<QStringList> rows;
    if (!fit_)
        return rows;
    for (const QList<FitCell>& line : fit_->cells) {
        QStringList row{FormatG(line.first().duration_min)};
        for (const FitCell& c : line)
            row << u"%1 (%2%)"_s.arg(Fixed(4, c.absolute_mmmin), Fixed(2, c.relative_percent));
        rows.append(row);
    }
    return rows;
}

QList<QPair<QString, QList<QPointF>>> FormulaFitModel::ResidualSeries() const {
    QList<QPair<QString, QList<QPointF>>> series;
    if (!fit_)
        return series;
    for (qsizetype c = 0; c < fit_->periods.size(); ++c) {
        QList<QPointF> points;
        for (const QList<FitCell>& line : fit_->cells)
            points.append({line[c].duration_min, line[c].relative_percent});
        series.append({u"P=%1年"_s.arg(FormatG(fit_->periods[c].period_years)), points});
    }
    return series;
}

QString FormulaFitModel::ReportText() const {
    return fit_ && source_ ? FitReportText(source_->place, source_->table, *fit_) : QString();
}

std::optional<FittedFormulaDraft> FormulaFitModel::Draft() const {
    if (!CanAddFormula())
        return std::nullopt;
    FittedFormulaDraft d;
    double scale = 1;
    switch (source_->table.unit) {
    case IntensityUnit::LSha:
        d.unit = 0;
        scale = 167;
        break;
    case IntensityUnit::MmMin:
        d.unit = 1;
        break;
    case IntensityUnit::MmH:
        d.unit = 2;
        scale = 60;
        break;
    }
    d.a1 = FormatG(RoundDecimals(4, scale * fit_->a1_mmmin));
    d.c = FormatG(RoundDecimals(4, fit_->c));
    d.b = FormatG(RoundDecimals(3, fit_->b));
    d.n = FormatG(RoundDecimals(4, fit_->n));
    d.source = u"由暴雨强度表 %1 拟合（%2 个历时 × %3 个重现期，平均绝对误差 %4 mm/min，"
               u"平均相对误差 %5 %）"_s.arg(source_->place,
                                            QString::number(source_->table.durations_min.size()),
                                            QString::number(source_->table.periods_years.size()),
                                            Fixed(4, fit_->overall.meanAbsolute_mmmin),
                                            Fixed(2, fit_->overall.meanRelative_percent));
    return d;
}
