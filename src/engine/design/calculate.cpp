#include "engine/design/calculate.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/design/city_rules.h"
#include "engine/formula/formula_range.h"
#include "engine/formula/formula_texts.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/formula/tformula.h"
#include "engine/hydraulics/ditch_depth.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/hydraulics/pipe_selection.h"
#include "engine/hydraulics/unit_conversion.h"

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Sets the three intensity fields from a value in the unit of a type's unit code.
// A value that does not say its unit is refused before anything is written: guessing could size
// a pipe for a rain sixty or 3600 times too small or too large.
void SetIntensity(TAllData& d, qint32 type, double value, ErrorCode noUnit) {
    double lsha = 0;
    double mmmin = 0;
    double mmh = 0;
    switch (type & FormulaBits::UnitMask) {
    case FormulaBits::UnitLSha:
        lsha = value;
        break;
    case FormulaBits::UnitMmMin:
        mmmin = value;
        break;
    case FormulaBits::UnitMmH:
        mmh = value;
        break;
    default:
        throw RainError(Error::Of(noUnit));
    }
    // A formula that divides by zero evaluates to 0, and a sign slip gives a negative rain: a
    // pipe sized for either is no design.
    if (!std::isfinite(value) || value <= 0)
        throw RainError(Error::Of(ErrorCode::IntensityNotPositive, QString(), {FormatG(value)}));
    ConvertIntensity(lsha, mmmin, mmh);
    d.A_暴雨强度_LSha = lsha;
    d.A_暴雨强度_MmMin = mmmin;
    d.A_暴雨强度_MmH = mmh;
}

// Results that overflowed the arithmetic are refused rather than shown or used for a size.
void RequireFinite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v))
            throw RainError(Error::Of(ErrorCode::ResultOutOfRange));
}

// The parameters a formula of its style cannot do without, and which of them is empty.
QString EmptyParameter(const TFormulaObject& f) {
    if (f.a1.trimmed() == u"@"_s)
        return f.c.trimmed().isEmpty() ? u"c"_s : f.a1c.trimmed().isEmpty() ? u"a1c"_s : QString();
    const std::pair<const QString*, const char16_t*> needed[] = {
        {&f.a1, u"a1"}, {&f.b, u"b"}, {&f.n, u"n"}};
    for (const auto& [text, name] : needed)
        if (text->trimmed().isEmpty())
            return QString::fromUtf16(name);
    return QString();
}

// The evaluator's own words ("Unbalanced stack or queue operation") do not say which formula
// failed; the user needs the formula, and what in it is missing where that is known.
Error FormulaFailure(const TFormulaObject& f, const QString& reason) {
    const QString name = f.A_title.trimmed().isEmpty() ? f.id : f.A_title.trimmed();
    const QString quoted = name.isEmpty() ? QString() : u"“"_s + name + u"”"_s;
    const QString shown = f.A_显示公式.trimmed();
    const QString empty = EmptyParameter(f);
    if (!empty.isEmpty())
        return Error::Of(ErrorCode::FormulaParameterEmpty, empty, {quoted, shown, empty});
    return Error::Of(ErrorCode::FormulaCannotCalculate, QString(), {quoted, shown, reason});
}

class Calculation {
public:
    Calculation(const CalcInputs& inputs, const CityRuleSource& store,
                const PipeSeriesSource& pipes)
        : in_(inputs), store_(store), pipes_(pipes) {
        r_.mode = inputs.mode;
        r_.data = inputs.record;
    }

    CalcResult Run() {
        try {
            if (const auto refusal =
                    RefusedReturnPeriod(r_.data.Province, r_.data.City, r_.data.A_重现期)) {
                r_.outcome = CalcOutcome::Refused;
                r_.failure = *refusal;
                r_.error = refusal->Text();
                return std::move(r_);
            }
            const std::optional<AutoCityRule> autoCity =
                store_.AutoCity(r_.data.Province, r_.data.City);
            if (!autoCity || in_.mainFormulaFirst) {
                if (!in_.picked) {
                    r_.outcome = CalcOutcome::NoFormulaPicked;
                    return std::move(r_);
                }
                UseFormula(*in_.picked, IndexOf(in_.picked));
                EvaluateIntervalVariables();
                BuildTexts();
                EvaluateStormIntensity();
            } else {
                RunProcedure(*autoCity);
            }
        } catch (const RainError& e) {
            Fail(e.error());
        } catch (const std::exception& e) {
            Fail(Error::Of(ErrorCode::FormulaFault, QString(), {QString::fromUtf8(e.what())}));
        }
        return std::move(r_);
    }

private:
    const CityFormulaList& Formulas() const {
        static const CityFormulaList none;
        return in_.formulas ? *in_.formulas : none;
    }

    int IndexOf(const TFormulaObject* formula) const {
        const CityFormulaList& list = Formulas();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == formula)
                return int(i);
        return -1;
    }

    void Fail(const Error& failure) {
        r_.outcome = CalcOutcome::Failed;
        r_.failure = failure;
        r_.error = failure.Text();
    }

    void UseFormula(const TFormulaObject& formula, int index) {
        r_.formula = formula;
        r_.formulaIndex = index;
        r_.derivedFormula = false;
    }

    void RunProcedure(const AutoCityRule& rule) {
        switch (rule.Type()) {
        case CalcType::AutoOrInterpolate:
            AutoSelectOrInterpolate();
            return;
        case CalcType::AutoOrNone:
        case CalcType::AutoReturnPeriodList:
            AutoSelectOrNone();
            return;
        case CalcType::TableLookup:
            LookupStormTable(rule);
            return;
        case CalcType::AutoOnly:
            AutoSelectOnly();
            return;
        case CalcType::None:
            return; // nothing is evaluated; the report stays at its first line
        }
    }

    // The compiled form of the formula in use, where the caller compiled the city's list and this
    // formula is in it unchanged; a derived formula is never in it.
    const CompiledCityFormula* Compiled() const {
        if (!in_.compiled || !r_.formula || r_.derivedFormula)
            return nullptr;
        return in_.compiled->Find(r_.formulaIndex, *r_.formula);
    }

    // Parameters written as expressions of P and t ("(12.5+2LGP)") are evaluated into a
    // derived formula before the formula texts are built.
    void EvaluateIntervalVariables() {
        const TFormulaObject& f = *r_.formula;
        if (!HasParameterExpressions(f))
            return;
        const CompiledCityFormula* compiled = Compiled();

        TFormulaObject w;
        w.Formula_Type = f.Formula_Type;
        w.a1 = f.a1;
        w.c = f.c;
        w.a1c = f.a1c;
        w.b = f.b;
        w.n = f.n;
        w.A_title = f.A_title;
        w.A_source = f.A_source;
        w.A_Area = f.A_Area;
        w.A_condition = f.A_condition;
        w.A_range = f.A_range;
        r_.formula = std::move(w);
        r_.derivedFormula = true;
        r_.trace.parametersEvaluated = true;

        TFormulaObject& d = *r_.formula;
        const double p = r_.data.A_重现期;
        const double t = r_.data.A_降雨历时;
        static const std::array<QString, 5> labels = {u"      167A = "_s, u"      c = "_s,
                                                      u"      Ac = "_s, u"      b = "_s,
                                                      u"      n = "_s};
        for (size_t i = 0; i < FormulaParameters.size(); ++i) {
            if (!ParameterIsEvaluated(d, i))
                continue;
            QString& parameter = d.*FormulaParameters[i];
            r_.trace.parameters.append(ParameterValue{labels[i], parameter, std::nullopt});
            const auto* expression = compiled ? &compiled->Parameter(i) : nullptr;
            parameter = expression && *expression ? (*expression)->Evaluate(p, t)
                                                  : EvaluateParameterExpression(parameter, p, t);
            r_.trace.parameters.last().value = parameter;
        }
    }

    // The first formula of the city whose conditions all hold, with its expressions evaluated.
    void SelectFormulaByConditions() {
        r_.formula.reset();
        r_.formulaIndex = -1;
        r_.derivedFormula = false;
        const CityFormulaList& list = Formulas();
        for (size_t i = 0; i < list.size(); ++i) {
            const TFormulaObject& f = *list[i];
            if (!FormulaConditionsHold(f.A_condition, r_.data.A_重现期, r_.data.A_降雨历时))
                continue;
            r_.trace.chosenByConditions = int(i);
            UseFormula(f, int(i));
            EvaluateIntervalVariables();
            return;
        }
    }

    void InterpolateFormula(int lowerIndex, int upperIndex) {
        const TFormulaObject& lower = *Formulas()[size_t(lowerIndex)];
        const TFormulaObject& upper = *Formulas()[size_t(upperIndex)];
        const double p = r_.data.A_重现期;
        TFormulaObject w;
        w.Formula_Type = lower.Formula_Type;
        w.c = lower.c;
        w.A_title = u"P="_s + FormatG(p);
        w.A_source = lower.A_source;
        w.A_Area = lower.A_Area;
        w.A_condition = u"P="_s + FormatG(p);
        r_.trace.interpolationLower = lowerIndex;
        r_.trace.interpolationUpper = upperIndex;

        const double x1 = ConditionNumber(lower.A_condition);
        const double x2 = ConditionNumber(upper.A_condition);
        const auto interpolate = [&](const QString& y1, const QString& y2) {
            return InterpolateValue(ParseNumberOrThrow(y1), ParseNumberOrThrow(y2), p, x1, x2);
        };
        w.a1 = interpolate(lower.a1, upper.a1);
        w.b = interpolate(lower.b, upper.b);
        w.n = interpolate(lower.n, upper.n);
        r_.formula = std::move(w);
        r_.formulaIndex = lowerIndex;
        r_.derivedFormula = true;
    }

    // Builds and evaluates the current formula; where the search left none, says so.
    void EvaluateCurrentOrReportNone() {
        if (!r_.formula) {
            r_.outcome = CalcOutcome::NoFormulaFound;
            return;
        }
        BuildTexts();
        EvaluateStormIntensity();
    }

    void AutoSelectOnly() {
        SelectFormulaByConditions();
        EvaluateCurrentOrReportNone();
    }

    void AutoSelectOrNone() {
        SelectFormulaByConditions();
        if (r_.formula) {
            BuildTexts();
            EvaluateStormIntensity();
            return;
        }
        r_.outcome = CalcOutcome::NoFormulaForPeriod;
    }

    void AutoSelectOrInterpolate() {
        SelectFormulaByConditions();
        if (!r_.formula) {
            const double p = r_.data.A_重现期;
            r_.trace.interpolated = true;
            const CityFormulaList& list = Formulas();
            const int count = int(list.size());
            if (count < 2)
                throw RainError(Error::Of(ErrorCode::InterpolationNeedsTwo));

            // Each formula of such a city applies to exactly one return period, "P=" and a
            // number.
            const auto periodOf = [&](int i) {
                return ConditionNumber(list[size_t(i)]->A_condition);
            };
            bool found = false;
            for (int i = 0; i + 1 < count && !found; ++i) {
                if (periodOf(i) < p && p < periodOf(i + 1)) {
                    InterpolateFormula(i, i + 1);
                    found = true;
                }
            }
            if (!found) {
                // Below the first and above the last period the end pair is extended linearly.
                if (p < periodOf(0))
                    InterpolateFormula(0, 1);
                if (p > periodOf(count - 1))
                    InterpolateFormula(count - 2, count - 1);
                // Beyond the end pair the straight line is carried on: a guess the user is told of.
                if (r_.formula)
                    r_.formula->A_range =
                        u"P≥"_s + FormatG(periodOf(0)) + u"|P≤"_s + FormatG(periodOf(count - 1));
            }
        }
        EvaluateCurrentOrReportNone();
    }

    void LookupStormTable(const AutoCityRule& rule) {
        TAllData& d = r_.data;
        TableLookup lookup;
        lookup.P = d.A_重现期;
        lookup.t = d.A_降雨历时;
        const std::optional<TabulatedIntensity> row =
            store_.LookupTable(rule.autocityid, d.A_重现期, d.A_降雨历时);
        if (!row) {
            r_.trace.table = lookup;
            SelectFormulaByConditions();
            EvaluateCurrentOrReportNone();
            return;
        }

        SetIntensity(d, row->type, row->value, ErrorCode::TableIntensityNoUnit);
        lookup.found = true;
        lookup.q_lsha = d.A_暴雨强度_LSha;
        const CityFormulaList& list = Formulas();
        if (!list.empty()) {
            UseFormula(*list.front(), 0);
            lookup.source = list.front()->A_source;
            lookup.area = list.front()->A_Area;
        }
        r_.trace.table = lookup;
        FillFlowsFromIntensity();
    }

    // The texts of the formula in use and its computation compiled: the caller's where it
    // compiled them, else built and compiled here, once for this calculation.
    void BuildTexts() {
        TFormulaObject& f = *r_.formula;
        if (const CompiledCityFormula* compiled = Compiled()) {
            f.A_显示公式 = compiled->DisplayText();
            f.A_计算公式 = compiled->Intensity().Text();
            r_.panelTexts = compiled->PanelTexts();
            intensity_ = &compiled->Intensity();
            return;
        }
        r_.panelTexts = BuildFormulaTexts(f);
        ownIntensity_ = CompiledFormula(f.A_计算公式, CompiledFormula::Variables::TThenP);
        intensity_ = &ownIntensity_;
    }

    // k·ψ·q and the total flow from the intensity in L/(s·ha).
    void FillFlowsFromIntensity() {
        TAllData& d = r_.data;
        d.A_单位雨水流量_ls = d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha;
        d.A_总雨水流量_ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000;
        d.A_总雨水流量_m3s = 0;
        d.A_总雨水流量_m3h = 0;
        ConvertFlow(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);
    }

    void EvaluateStormIntensity() {
        TAllData& d = r_.data;
        const TFormulaObject& f = *r_.formula;
        double q = 0;
        try {
            q = intensity_->Evaluate(d.A_重现期, d.A_降雨历时);
        } catch (const RainError& e) {
            throw RainError(FormulaFailure(f, e.message()));
        }
        SetIntensity(d, f.Formula_Type, q, ErrorCode::IntensityNoUnit);
        r_.rangeNotice = FormulaRangeNotice(f, d.A_重现期, d.A_降雨历时);
        FillFlowsFromIntensity();
        RequireFinite(
            {d.A_单位雨水流量_ls, d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h});
        if (in_.mode == CalcMode::OutdoorDetailed)
            return;

        d.A_雨水流量_ls = d.A_总雨水流量_ls / d.A_管道数量;
        d.A_雨水流量_m3s = 0;
        d.A_雨水流量_m3h = 0;
        ConvertFlow(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);
        r_.trace.formulaHeader = true;
        SizePipesAndDitch();
        RequireFinite({d.A_横管排水能力_ls, d.A_横管流速_ms, d.A_悬吊管排水能力_ls,
                       d.A_悬吊管流速_ms, d.A_明沟水深_m, d.A_明沟流速_ms, d.A_明沟最大流量_ls});
        r_.sized = true;
    }

    void SizePipesAndDitch() {
        TAllData& d = r_.data;
        const QString& material = d.A_管道材质;

        // A broken definition would otherwise read as a flow too large for the material and send
        // the user to add pipes; say where it is broken instead.
        const bool ditch = IsDitch(material);
        const PipeDescriptor pipe =
            ditch ? PipeDescriptor() : pipes_.UsableSeries(material, d.A_按内径计算).ValueOrThrow();

        if (IsRoofMode(in_.mode)) {
            const QString type =
                ditch ? pipes_.Series(material).ValueOrThrow().PipeType : pipe.PipeType;
            const DownpipeChoice downpipe = pipes_.SmallestDownpipe(type, d.A_雨水流量_ls);
            d.A_立管管径 = downpipe.sizeText;
            d.A_立管排水能力_ls = downpipe.capacity_ls;
            if (!pipes_.ServesAsDownpipe(type))
                r_.noDownpipeOfType = type;
        }

        // A selection that finds nothing still leaves the last size it tried in the record, and
        // one that cannot even read its material leaves the record as it was.
        const auto selectPipe = [&](double fill, double slope_permille, bool& state, double& m3s,
                                    double& ls, double& m3h, double& velocity, double& nominal,
                                    double& computation, QString& prefix) {
            PipeSizeResult out{m3s, velocity, nominal, computation, slope_permille, prefix};
            state =
                SelectPipeSize(pipe, d.A_按内径计算, d.A_雨水流量_m3s, fill, slope_permille, out);
            m3s = out.capacity_m3s;
            velocity = out.velocity_ms;
            nominal = out.nominal_mm;
            computation = out.computation_mm;
            prefix = out.prefix;
            if (state) {
                ls = 0;
                m3h = 0;
                ConvertFlow(ls, m3s, m3h);
            }
        };

        if (ditch) {
            d.A_横管状态 =
                DitchDepthForFlow(d.A_雨水流量_ls, d.A_明沟宽_m, d.A_明沟粗糙系数,
                                  d.A_横管坡度 / 1000, d.A_明沟边坡系数, IsOpenDitch(material),
                                  d.A_明沟水深_m, d.A_明沟流速_ms, d.A_明沟最大流量_ls);
        } else {
            selectPipe(1.0, d.A_横管坡度, d.A_横管状态, d.A_横管排水能力_m3s, d.A_横管排水能力_ls,
                       d.A_横管排水能力_m3h, d.A_横管流速_ms, d.A_横管管径, d.A_横管计算管径,
                       d.A_横管管径前缀);
        }
        if (in_.mode == CalcMode::RoofMultiDrain)
            selectPipe(0.8, d.A_悬吊管坡度, d.A_悬吊管状态, d.A_悬吊管排水能力_m3s,
                       d.A_悬吊管排水能力_ls, d.A_悬吊管排水能力_m3h, d.A_悬吊管流速_ms,
                       d.A_悬吊管管径, d.A_悬吊管计算管径, d.A_悬吊管管径前缀);
    }

    const CalcInputs& in_;
    const CityRuleSource& store_;
    const PipeSeriesSource& pipes_;
    CalcResult r_;
    // The computation of the formula in use, set where its texts are built.
    const CompiledFormula* intensity_ = nullptr;
    CompiledFormula ownIntensity_;
};

} // namespace

CalcResult Calculate(const CalcInputs& inputs, const CityRuleSource& store,
                     const PipeSeriesSource& pipes) {
    return Calculation(inputs, store, pipes).Run();
}
