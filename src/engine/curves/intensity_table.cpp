/*
 * Computes rainfall intensities for a grid of return periods and durations by running the ordinary
 * calculation once per cell. TableBuilder settles in its constructor whether the city's automatic
 * rule applies or the picked formula does, and that choice steers the default periods and
 * durations, the refusals and the calculation itself. Lists given in the request are kept as they
 * are, while lists chosen here lose the rows and columns that came out empty. A cell that is
 * refused or fails stays empty and does not stop the table.
 */
#include "engine/curves/intensity_table.h"

#include "common/number_text.h"
#include "engine/design/calculate.h"
#include "engine/design/city_rules.h"
#include "engine/formula/intensity_helpers.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace Qt::StringLiterals;

namespace {

// Durations beyond the defaults, offered only where a formula of the city states that it holds
// that long: a formula without an upper bound on t was rarely fitted beyond three hours.
constexpr double kLongDurations_min[] = {240, 360, 720, 1440};

QList<double> Sorted(const std::set<double>& values) {
    return QList<double>(values.begin(), values.end());
}

// The number after a condition item's relation sign ("T≤1440" gives 1440), if it has one.
std::optional<double> ItemNumber(const QString& item) {
    // Skips two characters, the letter and a one-character sign, so a shorter item holds no
    // number.
    return item.size() > 2 ? ParseNumber(item.mid(2)) : std::nullopt;
}

// The periods a city names in its single-period formulas ("P=10").
std::set<double> NamedPeriods(const CityFormulaList& formulas) {
    std::set<double> periods;
    for (const auto& f : formulas)
        for (const QString& raw : f->A_condition.split(u'|', Qt::SkipEmptyParts)) {
            // Upper-cased so that "p=10" and "P=10" are read alike.
            const QString item = raw.trimmed().toUpper();
            if (item.startsWith(u"P="_s))
                if (const auto p = ItemNumber(item); p && *p > 0)
                    periods.insert(*p);
        }
    return periods;
}

// The longest duration any of the formulas states it holds for, or 0 where none states one.
double LongestStatedDuration(const QList<const TFormulaObject*>& formulas) {
    double longest = 0;
    for (const TFormulaObject* f : formulas)
        for (const QString& raw : f->A_condition.split(u'|', Qt::SkipEmptyParts)) {
            const QString item = raw.trimmed().toUpper();
            // After upper-casing, T stands for the duration, in minutes as the list above is.
            // Lower bounds don't match and are ignored.
            if (item.startsWith(u"T≤"_s) || item.startsWith(u"T<"_s) || item.startsWith(u"T="_s))
                if (const auto t = ItemNumber(item))
                    longest = std::max(longest, *t);
        }
    return longest;
}

// Lives for one request. It keeps references to the request and the store, so both must outlive
// it.
class TableBuilder {
public:
    TableBuilder(const IntensityTableRequest& request, const CityRuleSource& store)
        : in_(request), store_(store) {
        // Static because formulas_ keeps a pointer to it; it stands in when the request has no
        // formulas.
        static const CityFormulaList none;
        formulas_ = request.formulas ? request.formulas : &none;
        // Must follow the choice of formulas_, since it is built from that list.
        compiled_ = CompiledCityFormulas(*formulas_);
        rule_ = store.AutoCity(request.province, request.city);
        // As in a calculation, 总公式优先 means nothing where the city has no general formula.
        automatic_ = rule_ && !(request.mainFormulaFirst && HasGeneralFormula(*rule_));
    }

    IntensityTable Build() {
        IntensityTable table;
        table.province = in_.province;
        table.city = in_.city;
        // Rows follow the periods and columns the durations, so cells[r][c] belongs to
        // periods_y[r] and durations_min[c]. The drop functions below have to keep these lists in
        // step.
        table.periods_y = in_.periods_y.isEmpty() ? CityPeriods() : in_.periods_y;
        table.durations_min = in_.durations_min.isEmpty() ? CityDurations() : in_.durations_min;
        for (double p : table.periods_y) {
            QList<IntensityCell> row;
            for (double t : table.durations_min)
                row.append(Cell(p, t));
            table.cells.append(row);
        }
        if (in_.periods_y.isEmpty())
            DropEmptyRows(table);
        if (in_.durations_min.isEmpty())
            DropEmptyColumns(table);
        return table;
    }

private:
    // Starts from the default periods and adapts them to the way the city's rule finds a value.
    // The set keeps them ascending and free of duplicates.
    QList<double> CityPeriods() const {
        std::set<double> periods;
        for (double p : DefaultReturnPeriods())
            periods.insert(p);
        if (!automatic_)
            return Sorted(periods);
        const std::set<double> named = NamedPeriods(*formulas_);
        switch (rule_->Type()) {
        case CalcType::TableLookup:
            // Adds the tabulated periods to the defaults. Defaults that yield no value drop out
            // later as empty rows.
            periods.merge(store_.TabulatedPeriods(rule_->autocityid));
            break;
        case CalcType::AutoReturnPeriodList:
            // The period is one of the list's, and the list is the formulas' periods.
            if (!named.empty())
                return Sorted(named);
            break;
        case CalcType::AutoOrInterpolate:
            // Keeps the defaults that lie between the lowest and highest named period. With 2 and
            // 8 named, the result is 2, 3, 5, 8.
            periods.insert(named.begin(), named.end());
            if (!named.empty())
                std::erase_if(periods,
                              [&](double p) { return p < *named.begin() || p > *named.rbegin(); });
            break;
        case CalcType::AutoOrNone:
        case CalcType::AutoOnly:
            periods.insert(named.begin(), named.end());
            break;
        case CalcType::None:
            break;
        }
        return Sorted(periods);
    }

    // Extends the default durations as far as the formulas in play allow. A longest stated
    // duration of 400 adds 240 and 360, but not 720.
    QList<double> CityDurations() const {
        QList<const TFormulaObject*> considered;
        // Under the automatic rule any of the city's formulas may serve a cell, so the longest
        // bound among them counts. Otherwise only the picked one does.
        if (automatic_) {
            for (const auto& f : *formulas_)
                considered.append(f.get());
        } else if (in_.picked) {
            considered.append(in_.picked);
        }
        QList<double> durations = DefaultDurations();
        const double longest = LongestStatedDuration(considered);
        for (double t : kLongDurations_min)
            if (t > durations.last() && t <= longest)
                durations.append(t);
        return durations;
    }

    // Outside the periods of an interpolating city's formulas the interpolation would extend the
    // end pair without limit: a guess, not a formula.
    bool BeyondInterpolation(double p) const {
        // Checked for each cell, because periods given in the request don't pass through the
        // filter in CityPeriods.
        if (!automatic_ || rule_->Type() != CalcType::AutoOrInterpolate)
            return false;
        const std::set<double> named = NamedPeriods(*formulas_);
        return !named.empty() && (p < *named.begin() || p > *named.rbegin());
    }

    // The picked formula is evaluated whatever its conditions say; in a table a value outside
    // them would be one the formula was never meant to give.
    bool PickedFormulaRefuses(double p, double t) const {
        if (automatic_ || !in_.picked)
            return false;
        try {
            return !FormulaConditionsHold(in_.picked->A_condition, p, t);
        } catch (...) {
            // A condition that can't be evaluated counts as a refusal, so it empties the cell
            // instead of ending the whole table.
            return true;
        }
    }

    IntensityCell Cell(double p, double t) const {
        IntensityCell cell;
        // Written as !(p > 0) so that NaN is refused along with zero and negative values.
        if (!(p > 0) || !(t > 0) || (ReturnPeriodMustExceedOneYear(in_.city) && p <= 1) ||
            BeyondInterpolation(p) || PickedFormulaRefuses(p, t))
            return cell;

        // Only the intensity and its origin are read back below. The coefficients, area and pipe
        // count serve to complete the record.
        CalcInputs inputs;
        inputs.mode = CalcMode::OutdoorDetailed;
        inputs.record.Province = in_.province;
        inputs.record.City = in_.city;
        inputs.record.A_重现期 = p;
        inputs.record.A_降雨历时 = t;
        inputs.record.A_流量校正系数 = 1;
        inputs.record.A_综合径流系数 = 1;
        inputs.record.A_汇水面积 = 10000;
        inputs.record.A_管道数量 = 1;
        inputs.formulas = formulas_;
        inputs.compiled = &compiled_;
        inputs.picked = in_.picked;
        // Follows the decision made in the constructor, not the request's flag. It is therefore
        // true as well when the city has no automatic rule, even if the request said false.
        inputs.mainFormulaFirst = !automatic_;
        const CalcResult result = Calculate(inputs, store_, pipes_);
        if (result.outcome != CalcOutcome::Completed)
            return cell;
        const TAllData& d = result.data;
        // A completed calculation may still give an unusable number, which must not appear as a
        // value.
        if (!std::isfinite(d.A_暴雨强度_LSha) || d.A_暴雨强度_LSha <= 0)
            return cell;

        cell.q_lsha = d.A_暴雨强度_LSha;
        cell.q_mmmin = d.A_暴雨强度_MmMin;
        cell.q_mmh = d.A_暴雨强度_MmH;
        // A value from a table has no formula behind it, so it returns before the formula texts
        // and the extrapolation mark are set.
        if (result.trace.table && result.trace.table->found) {
            cell.source = CellSource::Table;
            cell.formulaSource = result.trace.table->source;
            return cell;
        }
        // Interpolation is tested first, so a cell that was interpolated from evaluated parameters
        // is reported as interpolated.
        cell.source = result.trace.interpolated          ? CellSource::Interpolated
                      : result.trace.parametersEvaluated ? CellSource::Interval
                                                         : CellSource::Formula;
        if (result.formula) {
            cell.formulaTitle = result.formula->A_title;
            cell.formulaText = result.formula->A_显示公式;
            cell.formulaSource = result.formula->A_source;
        }
        cell.extrapolated = !result.rangeNotice.isEmpty();
        return cell;
    }

    static void DropEmptyRows(IntensityTable& table) {
        // Runs backwards so that a removal doesn't shift rows still to be checked. The period goes
        // along with its row.
        for (qsizetype r = table.cells.size() - 1; r >= 0; --r)
            if (std::none_of(table.cells[r].cbegin(), table.cells[r].cend(),
                             [](const IntensityCell& c) { return c.HasValue(); })) {
                table.cells.removeAt(r);
                table.periods_y.removeAt(r);
            }
    }

    static void DropEmptyColumns(IntensityTable& table) {
        for (qsizetype c = table.durations_min.size() - 1; c >= 0; --c) {
            const bool empty =
                std::none_of(table.cells.cbegin(), table.cells.cend(),
                             [c](const QList<IntensityCell>& row) { return row[c].HasValue(); });
            if (!empty)
                continue;
            table.durations_min.removeAt(c);
            for (QList<IntensityCell>& row : table.cells)
                row.removeAt(c);
        }
    }

    const IntensityTableRequest& in_;
    const CityRuleSource& store_;
    const NoPipeSeries pipes_; // never read: the detailed mode sizes nothing
    const CityFormulaList* formulas_ = nullptr;
    // Built once, because compiling again for each cell would repeat the same work. Cell passes
    // its address to the calculation, so it has to stay in place while Build runs.
    CompiledCityFormulas compiled_; // every cell evaluates the same formulas
    std::optional<AutoCityRule> rule_;
    bool automatic_ = false;
};

} // namespace

double IntensityCell::Value(IntensityUnit unit) const {
    switch (unit) {
    case IntensityUnit::LSha:
        return q_lsha;
    case IntensityUnit::MmMin:
        return q_mmmin;
    case IntensityUnit::MmH:
        return q_mmh;
    }
    // Reached only for a value outside the enumeration; L/(s·ha) serves as the fallback.
    return q_lsha;
}

bool IntensityTable::HasAnyValue() const {
    for (const QList<IntensityCell>& row : cells)
        for (const IntensityCell& cell : row)
            if (cell.HasValue())
                return true;
    return false;
}

QList<double> DefaultReturnPeriods() {
    return {1, 2, 3, 5, 10, 20, 30, 50, 100};
}

QList<double> DefaultDurations() {
    // Must stay ascending and not empty: CityDurations compares against the last entry and appends
    // longer ones after it.
    return {5, 10, 15, 20, 30, 45, 60, 90, 120, 150, 180};
}

IntensityTable ComputeIntensityTable(const IntensityTableRequest& request,
                                     const CityRuleSource& store) {
    return TableBuilder(request, store).Build();
}
