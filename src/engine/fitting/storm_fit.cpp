#include "engine/fitting/storm_fit.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "engine/curves/intensity_table_text.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLeastDurations = 4; // three parameters per curve need one cell more to judge them
// An error that is the bound itself, as printed, meets it: the rounding of its arithmetic must
// not refuse it.
constexpr double kBoundSlack = 1e-9;

// One cell of the fit: where it lies and what the table says, in mm/min.
struct Point {
    double t = 0, lgP = 0, i = 0;
    int column = 0;
};

int RowNumber(const IntensityFitTable& table, int row) {
    return row < table.rowNumbers.size() ? table.rowNumbers[row] : row + 2;
}

int ColumnNumber(const IntensityFitTable& table, int column) {
    return column < table.columnNumbers.size() ? table.columnNumbers[column] : column + 2;
}

// q = 167·i, as the formulas and the tables they are fitted to write it (the exact factor is
// 166.7): a table in L/(s·ha) then gives the A1 its formula is published with.
double ToMmPerMinute(double value, IntensityUnit unit) {
    switch (unit) {
    case IntensityUnit::LSha:
        return value / 167;
    case IntensityUnit::MmMin:
        return value;
    case IntensityUnit::MmH:
        return value / 60;
    }
    return value;
}

// ----------------------------------------------------------------------------- start values

// The straight line ln i = ln A_k − n·ln(t + b) through every curve k at once, each with its own
// intercept and all with one slope; the sum of the squared log residuals says how well the b
// fits. Done for each b of a grid, it finds the b at which the curves are straightest, which is
// where the nonlinear fit then starts; the log form makes this a linear regression with no
// start of its own.
struct LogLine {
    double b = 0, n = 0, residual = std::numeric_limits<double>::infinity();
    QList<double> a; // per curve
};

LogLine LogLineAt(const QList<QList<Point>>& curves, double b) {
    LogLine line;
    line.b = b;
    double sxy = 0, sxx = 0;
    QList<double> meanX, meanY;
    for (const QList<Point>& curve : curves) {
        double mx = 0, my = 0;
        for (const Point& p : curve) {
            mx += std::log(p.t + b);
            my += std::log(p.i);
        }
        mx /= double(curve.size());
        my /= double(curve.size());
        for (const Point& p : curve) {
            const double dx = std::log(p.t + b) - mx;
            sxy += dx * (std::log(p.i) - my);
            sxx += dx * dx;
        }
        meanX.append(mx);
        meanY.append(my);
    }
    if (!(sxx > 0))
        return line;
    const double slope = sxy / sxx;
    line.n = -slope;
    line.residual = 0;
    for (qsizetype k = 0; k < curves.size(); ++k) {
        line.a.append(std::exp(meanY[k] - slope * meanX[k]));
        for (const Point& p : curves[k]) {
            const double e = std::log(p.i) - (meanY[k] + slope * (std::log(p.t + b) - meanX[k]));
            line.residual += e * e;
        }
    }
    return line;
}

// b over 0 to 60 min in steps of 0.5 min, the range every published formula's b lies in.
LogLine BestLogLine(const QList<QList<Point>>& curves) {
    LogLine best;
    for (int k = 0; k <= 120; ++k) {
        const LogLine line = LogLineAt(curves, 0.5 * k);
        if (line.residual < best.residual)
            best = line;
    }
    return best;
}

// ---------------------------------------------------------------------------- least squares

struct Model {
    const QList<Point>* points = nullptr;
    bool general = true; // (A1, C, b, n), or one curve's (A, b, n)
    double shortest = 0;
};

double Evaluate(const Model& m, const gsl_vector* x, const Point& p) {
    if (m.general)
        return gsl_vector_get(x, 0) * (1 + gsl_vector_get(x, 1) * p.lgP) /
               std::pow(p.t + gsl_vector_get(x, 2), gsl_vector_get(x, 3));
    return gsl_vector_get(x, 0) / std::pow(p.t + gsl_vector_get(x, 1), gsl_vector_get(x, 2));
}

int Residuals(const gsl_vector* x, void* data, gsl_vector* f) {
    const Model& m = *static_cast<const Model*>(data);
    const double b = gsl_vector_get(x, m.general ? 2 : 1);
    for (qsizetype k = 0; k < m.points->size(); ++k) {
        const Point& p = (*m.points)[k];
        // A step that puts the shortest duration at or before −b leaves the formula's domain; a
        // large residual makes the trust region refuse it rather than the solver stop.
        const double r = m.shortest + b > 0 ? Evaluate(m, x, p) - p.i : 1e6;
        gsl_vector_set(f, size_t(k), std::isfinite(r) ? r : 1e6);
    }
    return GSL_SUCCESS;
}

int Jacobian(const gsl_vector* x, void* data, gsl_matrix* J) {
    const Model& m = *static_cast<const Model*>(data);
    for (qsizetype k = 0; k < m.points->size(); ++k) {
        const Point& p = (*m.points)[k];
        const size_t row = size_t(k);
        if (m.general) {
            const double a1 = gsl_vector_get(x, 0), c = gsl_vector_get(x, 1);
            const double tb = p.t + gsl_vector_get(x, 2), n = gsl_vector_get(x, 3);
            const double d = std::pow(tb, -n);
            const double value = a1 * (1 + c * p.lgP) * d;
            gsl_matrix_set(J, row, 0, (1 + c * p.lgP) * d);
            gsl_matrix_set(J, row, 1, a1 * p.lgP * d);
            gsl_matrix_set(J, row, 2, -n * value / tb);
            gsl_matrix_set(J, row, 3, -value * std::log(tb));
        } else {
            const double a = gsl_vector_get(x, 0);
            const double tb = p.t + gsl_vector_get(x, 1), n = gsl_vector_get(x, 2);
            const double d = std::pow(tb, -n);
            gsl_matrix_set(J, row, 0, d);
            gsl_matrix_set(J, row, 1, -n * a * d / tb);
            gsl_matrix_set(J, row, 2, -a * d * std::log(tb));
        }
    }
    return GSL_SUCCESS;
}

struct WorkspaceFree {
    void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};

struct Solved {
    QList<double> x;
    int iterations = 0;
};

// Levenberg–Marquardt in a trust region from the start; nullopt and the reason when it does not
// converge within its iterations.
std::optional<Solved> Solve(Model model, const QList<double>& start, QString* why) {
    gsl_set_error_handler_off(); // a failure is answered, never an abort
    const size_t n = size_t(model.points->size()), p = size_t(start.size());
    gsl_multifit_nlinear_fdf fdf{};
    fdf.f = Residuals;
    fdf.df = Jacobian;
    fdf.fvv = nullptr;
    fdf.n = n;
    fdf.p = p;
    fdf.params = &model;
    gsl_multifit_nlinear_parameters parameters = gsl_multifit_nlinear_default_parameters();
    parameters.trs = gsl_multifit_nlinear_trs_lm;
    std::unique_ptr<gsl_multifit_nlinear_workspace, WorkspaceFree> w(
        gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &parameters, n, p));
    if (!w) {
        *why = u"内存不足"_s;
        return std::nullopt;
    }
    gsl_vector* x0 = gsl_vector_alloc(p);
    for (size_t k = 0; k < p; ++k)
        gsl_vector_set(x0, k, start[qsizetype(k)]);
    gsl_multifit_nlinear_init(x0, &fdf, w.get());
    gsl_vector_free(x0);
    int info = 0;
    constexpr size_t kIterations = 500;
    const int status = gsl_multifit_nlinear_driver(kIterations, 1e-10, 1e-10, 0.0, nullptr, nullptr,
                                                   &info, w.get());
    Solved solved;
    solved.iterations = int(gsl_multifit_nlinear_niter(w.get()));
    const gsl_vector* x = gsl_multifit_nlinear_position(w.get());
    for (size_t k = 0; k < p; ++k)
        solved.x.append(gsl_vector_get(x, k));
    if (status == GSL_EMAXITER) {
        *why = u"迭代 %1 次仍未收敛"_s.arg(kIterations);
        return std::nullopt;
    }
    // No further step lowers the sum: a minimum only if the gradient is as good as nought there.
    if (status == GSL_ENOPROG) {
        gsl_vector* gradient = gsl_vector_alloc(p);
        gsl_blas_dgemv(CblasTrans, 1.0, gsl_multifit_nlinear_jac(w.get()),
                       gsl_multifit_nlinear_residual(w.get()), 0.0, gradient);
        double worst = 0;
        for (size_t k = 0; k < p; ++k)
            worst = std::max(worst, std::abs(gsl_vector_get(gradient, k) * gsl_vector_get(x, k)));
        double sum = 0;
        gsl_blas_ddot(gsl_multifit_nlinear_residual(w.get()),
                      gsl_multifit_nlinear_residual(w.get()), &sum);
        gsl_vector_free(gradient);
        if (worst > 1e-6 * std::max(sum, 1e-12)) {
            *why = u"迭代停滞，找不到更好的参数"_s;
            return std::nullopt;
        }
    } else if (status != GSL_SUCCESS) {
        *why = QString::fromUtf8(gsl_strerror(status));
        return std::nullopt;
    }
    for (double v : solved.x)
        if (!std::isfinite(v)) {
            *why = u"参数不是有限数"_s;
            return std::nullopt;
        }
    return solved;
}

Error NotConverged(const QString& which, const QString& why) {
    return Error::Of(ErrorCode::FitNotConverged, QString(), {which, why});
}

// ------------------------------------------------------------------------------------ errors

FitErrors ErrorsOf(const QList<const FitCell*>& cells) {
    FitErrors e;
    if (cells.isEmpty())
        return e;
    for (const FitCell* c : cells) {
        e.meanAbsolute_mmmin += std::abs(c->absolute_mmmin);
        e.meanRelative_percent += std::abs(c->relative_percent);
    }
    e.meanAbsolute_mmmin /= double(cells.size());
    e.meanRelative_percent /= double(cells.size());
    return e;
}

bool InLowRegion(double period) {
    return period <= kAcceptLowRegionUpTo_years;
}

// The residuals, the errors per period and overall, and the verdict, from the fitted values.
void Judge(StormFit& fit, const IntensityFitTable& table, const QList<QList<double>>& values,
           const std::function<double(int row, int column)>& fitted) {
    const qsizetype rows = table.durations_min.size(), columns = table.periods_years.size();
    fit.cells.clear();
    for (qsizetype r = 0; r < rows; ++r) {
        QList<FitCell> line;
        for (qsizetype c = 0; c < columns; ++c) {
            FitCell cell;
            cell.duration_min = table.durations_min[r];
            cell.period_years = table.periods_years[c];
            cell.table_mmmin = values[r][c];
            cell.fitted_mmmin = fitted(int(r), int(c));
            cell.absolute_mmmin = cell.fitted_mmmin - cell.table_mmmin;
            cell.relative_percent = cell.absolute_mmmin / cell.table_mmmin * 100;
            line.append(cell);
        }
        fit.cells.append(line);
    }
    for (qsizetype c = 0; c < columns; ++c) {
        QList<const FitCell*> column;
        for (qsizetype r = 0; r < rows; ++r)
            column.append(&fit.cells[r][c]);
        PeriodFit& period = fit.periods[c];
        period.errors = ErrorsOf(column);
        period.judgedByRelative = !InLowRegion(period.period_years);
        period.accepted =
            period.judgedByRelative
                ? period.errors.meanRelative_percent <= kAcceptRelative_percent + kBoundSlack
                : period.errors.meanAbsolute_mmmin <= kAcceptAbsolute_mmmin + kBoundSlack;
    }
    QList<const FitCell*> all;
    for (const QList<FitCell>& line : fit.cells)
        for (const FitCell& cell : line)
            all.append(&cell);
    fit.overall = ErrorsOf(all);
    fit.acceptance = AcceptanceOf(fit.cells);
}

QList<QList<Point>> Curves(const IntensityFitTable& table, const QList<QList<double>>& values) {
    QList<QList<Point>> curves;
    for (qsizetype c = 0; c < table.periods_years.size(); ++c) {
        QList<Point> curve;
        for (qsizetype r = 0; r < table.durations_min.size(); ++r)
            curve.append(
                {table.durations_min[r], std::log10(table.periods_years[c]), values[r][c], int(c)});
        curves.append(curve);
    }
    return curves;
}

double Shortest(const IntensityFitTable& table) {
    return *std::min_element(table.durations_min.begin(), table.durations_min.end());
}

QString PeriodName(double period) {
    return u"P=%1 年"_s.arg(FormatG(period));
}

// A b or an n that no storm formula has.
std::optional<Error> Implausible(const QString& which, double b, double n) {
    if (!(b >= kFitLeastB_min && b <= kFitMostB_min))
        return Error::Of(ErrorCode::FitParameterImplausible, QString(),
                         {which, u"b"_s, FormatG(b) + u" min"_s,
                          u"%1～%2 min"_s.arg(FormatG(kFitLeastB_min), FormatG(kFitMostB_min))});
    if (!(n >= kFitLeastN && n <= kFitMostN))
        return Error::Of(
            ErrorCode::FitParameterImplausible, QString(),
            {which, u"n"_s, FormatG(n), u"%1～%2"_s.arg(FormatG(kFitLeastN), FormatG(kFitMostN))});
    return std::nullopt;
}

// The notice of an intensity at 5 min (mm/min, at the return period given) outside what real
// formulas give: at P = 1 year the bounds themselves, at another period moved by 1 + 0.75·lg P,
// a middling C. The upper bound's room above the database's highest (3.5 against 2.44 mm/min)
// still holds its steepest C (1.04) up to a thousand years.
void NoteUnit(StormFit& fit, IntensityUnit unit, double period, double at5_mmmin) {
    const double factor = 1 + 0.75 * std::log10(period);
    const double least = kPlausible5MinLeast_mmmin * std::clamp(factor, 0.1, 1.0);
    const double most = kPlausible5MinMost_mmmin * std::max(factor, 1.0);
    if (at5_mmmin >= least && at5_mmmin <= most)
        return;
    fit.notices.append(
        Error::Of(ErrorCode::FitUnitImplausible, QString(),
                  {FitUnitText(unit), FormatG(period), FormatDecimals(3, at5_mmmin),
                   FormatG(RoundDecimals(3, least)), FormatG(RoundDecimals(3, most))}));
}

} // namespace

FitAcceptance AcceptanceOf(const QList<QList<FitCell>>& cells) {
    QList<const FitCell*> low, high;
    for (const QList<FitCell>& line : cells)
        for (const FitCell& cell : line)
            (InLowRegion(cell.period_years) ? low : high).append(&cell);
    FitAcceptance a;
    a.hasLow = !low.isEmpty();
    a.hasHigh = !high.isEmpty();
    a.lowMeanAbsolute_mmmin = ErrorsOf(low).meanAbsolute_mmmin;
    a.highMeanRelative_percent = ErrorsOf(high).meanRelative_percent;
    a.lowAccepted = !a.hasLow || a.lowMeanAbsolute_mmmin <= kAcceptAbsolute_mmmin + kBoundSlack;
    a.highAccepted =
        !a.hasHigh || a.highMeanRelative_percent <= kAcceptRelative_percent + kBoundSlack;
    return a;
}

QString FitUnitText(IntensityUnit unit) {
    switch (unit) {
    case IntensityUnit::LSha:
        return u"L/(s·ha)"_s;
    case IntensityUnit::MmMin:
        return u"mm/min"_s;
    case IntensityUnit::MmH:
        return u"mm/h"_s;
    }
    return {};
}

std::optional<IntensityUnit> FitUnitFromText(const QString& text) {
    return UnitFromText(text);
}

QString FitColumnName(int column) {
    QString letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

Result<QList<QList<double>>> CheckedIntensities(const IntensityFitTable& table, int leastPeriods) {
    const qsizetype rows = table.durations_min.size(), columns = table.periods_years.size();
    if (rows < kLeastDurations)
        return Error::Of(ErrorCode::FitTooFewDurations, QString(),
                         {QString::number(rows), QString::number(kLeastDurations)});
    if (columns < leastPeriods)
        return Error::Of(ErrorCode::FitTooFewPeriods, QString(),
                         {QString::number(columns), QString::number(leastPeriods)});
    const auto rowName = [&](qsizetype r) { return QString::number(RowNumber(table, int(r))); };
    const auto columnName = [&](qsizetype c) { return FitColumnName(ColumnNumber(table, int(c))); };
    for (qsizetype r = 0; r < rows; ++r) {
        const double t = table.durations_min[r];
        if (!(t > 0) || !std::isfinite(t))
            return Error::Of(
                ErrorCode::FitLabelNotPositive, QString(),
                {rowName(r), FitColumnName(ColumnNumber(table, 0) - 1), u"历时"_s, FormatG(t)});
        for (qsizetype k = 0; k < r; ++k)
            if (table.durations_min[k] == t)
                return Error::Of(ErrorCode::FitDurationTwice, QString(),
                                 {FormatG(t), rowName(k), rowName(r)});
    }
    for (qsizetype c = 0; c < columns; ++c) {
        const double p = table.periods_years[c];
        if (!(p > 0) || !std::isfinite(p))
            return Error::Of(
                ErrorCode::FitLabelNotPositive, QString(),
                {QString::number(RowNumber(table, 0) - 1), columnName(c), u"重现期"_s, FormatG(p)});
        for (qsizetype k = 0; k < c; ++k)
            if (table.periods_years[k] == p)
                return Error::Of(ErrorCode::FitPeriodTwice, QString(),
                                 {FormatG(p), columnName(k), columnName(c)});
    }
    QList<QList<double>> values;
    for (qsizetype r = 0; r < rows; ++r) {
        QList<double> line;
        for (qsizetype c = 0; c < columns; ++c) {
            const double v = r < table.values.size() && c < table.values[r].size()
                                 ? table.values[r][c]
                                 : std::numeric_limits<double>::quiet_NaN();
            const QStringList where{rowName(r), columnName(c), FormatG(table.durations_min[r]),
                                    FormatG(table.periods_years[c])};
            if (std::isnan(v))
                return Error::Of(ErrorCode::FitCellEmpty, QString(), where);
            if (!(v > 0) || !std::isfinite(v))
                return Error::Of(ErrorCode::FitCellNotPositive, QString(),
                                 where + QStringList{FormatG(v)});
            line.append(ToMmPerMinute(v, table.unit));
        }
        values.append(line);
    }
    return values;
}

Result<StormFit> FitGeneralFormula(const IntensityFitTable& table) {
    const Result<QList<QList<double>>> values = CheckedIntensities(table, 2);
    if (!values)
        return values.error();
    const QList<QList<Point>> curves = Curves(table, *values);

    // The start: b and n from the straightest log lines; A1 and C from the straight line of the
    // curves' A over lg P (A = A1 + A1·C·lgP).
    const LogLine line = BestLogLine(curves);
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (qsizetype k = 0; k < curves.size(); ++k) {
        const double x = curves[k].first().lgP, y = line.a.value(k);
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double m = double(curves.size());
    const double slope = (m * sxy - sx * sy) / (m * sxx - sx * sx);
    double a1 = (sy - slope * sx) / m, c = slope / a1;
    if (!(a1 > 0) || !std::isfinite(c)) { // the curves' A do not rise with P: start level
        a1 = sy / m;
        c = 0;
    }
    StormFit fit;
    fit.start = {a1, c, line.b, line.n};

    QList<Point> points;
    for (const QList<Point>& curve : curves)
        points += curve;
    QString why;
    const std::optional<Solved> solved = Solve({&points, true, Shortest(table)}, fit.start, &why);
    const QString which = u"总公式"_s;
    if (!solved)
        return NotConverged(which, why);
    fit.a1_mmmin = solved->x[0];
    fit.c = solved->x[1];
    fit.b = solved->x[2];
    fit.n = solved->x[3];
    fit.iterations = solved->iterations;
    if (!(fit.a1_mmmin > 0) || !(fit.n > 0))
        return NotConverged(which,
                            u"得到的 A1 或 n 不为正（A1=%1，n=%2），表中的数不像暴雨强度"_s.arg(
                                FormatG(fit.a1_mmmin), FormatG(fit.n)));
    for (double p : table.periods_years)
        if (!(1 + fit.c * std::log10(p) > 0))
            return NotConverged(
                which, u"得到的 C=%1 使 %2 的强度不为正"_s.arg(FormatG(fit.c), PeriodName(p)));
    if (const std::optional<Error> implausible = Implausible(which, fit.b, fit.n))
        return *implausible;
    NoteUnit(fit, table.unit, 1, fit.a1_mmmin / std::pow(5 + fit.b, fit.n));
    for (double p : table.periods_years) {
        PeriodFit period;
        period.period_years = p;
        fit.periods.append(period);
    }
    Judge(fit, table, *values, [&](int r, int col) {
        return fit.a1_mmmin * (1 + fit.c * std::log10(table.periods_years[col])) /
               std::pow(table.durations_min[r] + fit.b, fit.n);
    });
    return fit;
}

Result<StormFit> FitPerPeriod(const IntensityFitTable& table) {
    const Result<QList<QList<double>>> values = CheckedIntensities(table, 1);
    if (!values)
        return values.error();
    const QList<QList<Point>> curves = Curves(table, *values);
    StormFit fit;
    fit.perPeriod = true;
    for (const QList<Point>& curve : curves) {
        const double period = table.periods_years[curve.first().column];
        const LogLine line = BestLogLine({curve});
        QString why;
        const std::optional<Solved> solved =
            Solve({&curve, false, Shortest(table)}, {line.a.value(0), line.b, line.n}, &why);
        if (!solved)
            return NotConverged(PeriodName(period), why);
        PeriodFit p;
        p.period_years = period;
        p.a_mmmin = solved->x[0];
        p.b = solved->x[1];
        p.n = solved->x[2];
        if (!(p.a_mmmin > 0) || !(p.n > 0))
            return NotConverged(PeriodName(period),
                                u"得到的 A 或 n 不为正（A=%1，n=%2），表中的数不像暴雨强度"_s.arg(
                                    FormatG(p.a_mmmin), FormatG(p.n)));
        if (const std::optional<Error> implausible = Implausible(PeriodName(period), p.b, p.n))
            return *implausible;
        fit.iterations = std::max(fit.iterations, solved->iterations);
        fit.periods.append(p);
    }
    // The lowest return period is the one nearest the year at which real formulas are known.
    const PeriodFit* lowest = &fit.periods.first();
    for (const PeriodFit& p : fit.periods)
        if (p.period_years < lowest->period_years)
            lowest = &p;
    NoteUnit(fit, table.unit, lowest->period_years,
             lowest->a_mmmin / std::pow(5 + lowest->b, lowest->n));
    Judge(fit, table, *values, [&](int r, int col) {
        const PeriodFit& p = fit.periods[col];
        return p.a_mmmin / std::pow(table.durations_min[r] + p.b, p.n);
    });
    return fit;
}
