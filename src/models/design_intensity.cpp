#include "models/design_intensity.h"

#include "engine/formula/formula_range.h"

#include "common/error.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/design/calculate.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/storm/chicago_storm.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/formula_store.h"

using namespace Qt::StringLiterals;

DesignIntensity::~DesignIntensity() = default;

Result<std::unique_ptr<DesignIntensity>>
DesignIntensity::For(FormulaDatabase& db, const UserFormulaEntries& user, const FormulaStore& store,
                     const PipeCatalogue& pipes, const QString& province, const QString& city,
                     int formulaNumber, bool mainFormulaFirst, double returnPeriod_y,
                     double t1_min) {
    if (!LoadProvinceCatalogue(db, user).Contains(province))
        return Error::Message(u"未知的省/直辖市：%1"_s.arg(province));
    if (!LoadCityCatalogue(db, user, province).Contains(city))
        return Error::Message(u"%1没有城市：%2"_s.arg(province, city));
    std::unique_ptr<DesignIntensity> n(new DesignIntensity);
    n->store_ = &store;
    n->pipes_ = pipes.Current();
    n->province_ = province;
    n->city_ = city;
    n->formulas_ = LoadCityFormulas(db, user, province, city);
    n->compiled_ = std::make_unique<CompiledCityFormulas>(n->formulas_);
    n->returnPeriod_y_ = returnPeriod_y;
    n->t1_min_ = t1_min;
    if (n->formulas_.empty())
        return Error::Message(u"%1-%2 没有可以计算的公式"_s.arg(province, city));
    const Result<FormulaPick> pick = PickFormula(n->formulas_, store.AutoCity(province, city),
                                                 province, city, formulaNumber, mainFormulaFirst);
    if (!pick)
        return pick.error();
    if (pick->items.texts.isEmpty())
        return Error::Message(u"%1-%2 没有可以计算的公式"_s.arg(province, city));
    for (const Error& notice : pick->notices) {
        n->pickNotices_.append(notice.Text());
        n->pickNoticeErrors_.append(notice);
    }
    if (pick->automatic) {
        n->itemText_ = u"按P-t自动选择"_s;
    } else {
        n->itemText_ = pick->items.texts[pick->item];
        if (const int formula = pick->items.formulas[pick->item]; formula >= 0)
            n->picked_ = n->formulas_[size_t(formula)].get();
        // 总公式优先 on a city chosen by P and t: the picked formula holds for every duration.
        n->pinned_ = pick->mainFormulaFirst && n->picked_;
    }
    return n;
}

std::unique_ptr<DesignIntensity>
DesignIntensity::ForList(const FormulaStore& store, const QString& province, const QString& city,
                         const CityFormulaList& formulas, const TFormulaObject* picked,
                         bool mainFormulaFirst, double returnPeriod_y) {
    std::unique_ptr<DesignIntensity> n(new DesignIntensity);
    n->store_ = &store;
    n->pipes_ = std::make_shared<NoPipeSeries>(); // the intensity sizes nothing
    n->province_ = province;
    n->city_ = city;
    for (const auto& f : formulas) {
        n->formulas_.push_back(std::make_unique<TFormulaObject>(*f));
        if (f.get() == picked)
            n->picked_ = n->formulas_.back().get();
    }
    n->compiled_ = std::make_unique<CompiledCityFormulas>(n->formulas_);
    n->pinned_ = mainFormulaFirst && n->picked_;
    n->returnPeriod_y_ = returnPeriod_y;
    return n;
}

void DesignIntensity::NoteOutside(const TFormulaObject& formula, double duration_min) {
    for (Outside& o : outside_) {
        if (o.formula.A_显示公式 == formula.A_显示公式) {
            o.from_min = std::min(o.from_min, duration_min);
            o.to_min = std::max(o.to_min, duration_min);
            return;
        }
    }
    outside_.append({formula, duration_min, duration_min});
}

QStringList DesignIntensity::RangeNotices() const {
    QStringList notices;
    for (const Outside& o : outside_)
        notices << FormulaRangeNotice(o.formula, returnPeriod_y_, o.from_min, o.to_min);
    return notices;
}

IntensityAt DesignIntensity::Function() {
    return [this](double duration_min) { return At(duration_min); };
}

Result<double> DesignIntensity::At(double duration_min) {
    const Result<Value> v = Determine(duration_min);
    if (!v)
        return v.error();
    return v->lsha;
}

Result<double> DesignIntensity::MmPerMinute(double duration_min) {
    const Result<Value> v = Determine(duration_min);
    if (!v)
        return v.error();
    return v->mmmin;
}

namespace {

CalcInputs InputsAt(const QString& province, const QString& city, double returnPeriod_y,
                    double duration_min, double t1_min) {
    CalcInputs inputs;
    inputs.mode = CalcMode::OutdoorDetailed;
    TAllData& r = inputs.record;
    r.Province = province;
    r.City = city;
    r.A_重现期 = returnPeriod_y;
    r.A_降雨历时 = duration_min;
    r.A_地面集水时间t1 = t1_min;
    r.A_汇水面积 = 10000; // one hectare, so that the flow is q itself
    r.A_综合径流系数 = 1;
    r.A_管道数量 = 1;
    r.A_流量校正系数 = 1;
    return inputs;
}

Error Failure(const CalcResult& result, double returnPeriod_y, double duration_min) {
    switch (result.outcome) {
    case CalcOutcome::NoFormulaPicked:
        return Error::Of(ErrorCode::NoFormulaPicked);
    case CalcOutcome::NoFormulaFound:
    case CalcOutcome::NoFormulaForPeriod:
        return Error::Of(ErrorCode::NoFormulaForPeriodAndDuration, QString(),
                         {FormatG(returnPeriod_y), FormatG(duration_min)});
    default:
        return Error::Message(u"出错："_s + result.error);
    }
}

} // namespace

Status DesignIntensity::PinFormulaAt(double duration_min) {
    CalcInputs inputs = InputsAt(province_, city_, returnPeriod_y_, duration_min, t1_min_);
    inputs.formulas = &formulas_;
    inputs.compiled = compiled_.get();
    inputs.picked = picked_;
    // A formula picked under 总公式优先 is the storm's, not the one the automatic choice takes.
    inputs.mainFormulaFirst = pinned_;
    const CalcResult result = Calculate(inputs, *store_, *pipes_);
    if (result.outcome != CalcOutcome::Completed)
        return Failure(result, returnPeriod_y_, duration_min);
    if (result.trace.table && result.trace.table->found) {
        // A table gives no curve; a city that publishes formulas beside it gives the storm the
        // one its choice by P and t takes where the table is silent: the first whose conditions
        // hold at P and T.
        const TFormulaObject* formula = nullptr;
        for (size_t i = 0; !formula && i < formulas_.size(); ++i) {
            try {
                if (FormulaConditionsHold(formulas_[i]->A_condition, returnPeriod_y_, duration_min))
                    formula = formulas_[i].get();
            } catch (const RainError&) {
            }
        }
        if (formula) {
            picked_ = formula;
            pinned_ = true;
            pinnedNotice_ =
                FormulaRangeNotice(*formula, returnPeriod_y_, duration_min, u"降雨总历时 T"_s);
            known_.clear();
            used_.clear();
            outside_.clear();
            return {};
        }
        return Error::Message(
            u"%1-%2 在 P=%3 年、t=%4 min 取暴雨强度查算表中的数值，不是公式，不能由它生成设计雨型"_s
                .arg(province_, city_, FormatG(returnPeriod_y_), FormatG(duration_min)));
    }
    if (!result.trace.interpolated && result.formulaIndex >= 0) {
        picked_ = formulas_[size_t(result.formulaIndex)].get();
        pinned_ = true;
    }
    pinnedNotice_ = result.formula ? FormulaRangeNotice(*result.formula, returnPeriod_y_,
                                                        duration_min, u"降雨总历时 T"_s)
                                   : QString();
    known_.clear();
    used_.clear();
    outside_.clear();
    return {};
}

Result<DesignIntensity::Value> DesignIntensity::Determine(double duration_min) {
    if (const auto known = known_.constFind(duration_min); known != known_.cend())
        return *known;
    CalcInputs inputs = InputsAt(province_, city_, returnPeriod_y_, duration_min, t1_min_);
    inputs.formulas = &formulas_;
    inputs.compiled = compiled_.get();
    inputs.picked = picked_;
    inputs.mainFormulaFirst = pinned_;
    const CalcResult result = Calculate(inputs, *store_, *pipes_);
    if (result.outcome != CalcOutcome::Completed)
        return Failure(result, returnPeriod_y_, duration_min);
    if (result.formula && !used_.contains(result.formula->A_显示公式))
        used_ << result.formula->A_显示公式;
    if (!result.rangeNotice.isEmpty() && result.formula)
        NoteOutside(*result.formula, duration_min);
    Value value{result.data.A_暴雨强度_LSha, result.data.A_暴雨强度_MmMin};
    // A storm of an L/(s·ha) formula takes i = q/167, as the published storm tables do.
    if (result.formula &&
        (result.formula->Formula_Type & FormulaBits::UnitMask) == FormulaBits::UnitLSha)
        value.mmmin = value.lsha / kStormLShaPerMmMin;
    known_.insert(duration_min, value);
    return value;
}
