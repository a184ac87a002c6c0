#include "models/intensity_curves_model.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/text_codec.h"
#include "engine/curves/intensity_table_text.h"
#include "models/design_intensity.h"
#include "storage/books/intensity_table_book.h"
#include "storage/formulas/formula_store.h"

using namespace Qt::StringLiterals;

void IntensityCurvesModel::SetChoice(const QString& province, const QString& city,
                                     const CityFormulaList& formulas, const TFormulaObject* picked,
                                     bool mainFormulaFirst, const FormulaStore& store) {
    province_ = province;
    city_ = city;
    formulas_.clear();
    pickedIndex_ = -1;
    mainFormulaFirst_ = mainFormulaFirst;
    IntensityTableRequest request;
    request.province = province;
    request.city = city;
    for (const auto& f : formulas) {
        formulas_.push_back(std::make_unique<TFormulaObject>(*f));
        if (f.get() == picked) {
            request.picked = formulas_.back().get();
            pickedIndex_ = int(formulas_.size() - 1);
        }
    }
    request.formulas = &formulas_;
    request.mainFormulaFirst = mainFormulaFirst;
    pickedTitle_ = request.picked ? request.picked->A_title : QString();
    error_.clear();
    table_ = IntensityTable{};
    table_.province = province;
    table_.city = city;
    try {
        const std::optional<AutoCityRule> rule = store.AutoCity(province, city);
        automatic_ = rule && !(mainFormulaFirst && HasGeneralFormula(*rule));
        table_ = ComputeIntensityTable(request, store);
    } catch (const RainError& e) {
        error_ = e.message();
    }
    if (error_.isEmpty() && !table_.HasAnyValue())
        error_ = province + u'-' + city + u"：没有对应的公式"_s;
}

bool IntensityCurvesModel::ShowsChoice(const QString& province, const QString& city,
                                       const CityFormulaList& formulas,
                                       const TFormulaObject* picked, bool mainFormulaFirst) const {
    if (province != province_ || city != city_ || mainFormulaFirst != mainFormulaFirst_ ||
        formulas.size() != formulas_.size())
        return false;
    int pickedIndex = -1;
    for (size_t i = 0; i < formulas.size(); ++i) {
        if (!(*formulas[i] == *formulas_[i]))
            return false;
        if (formulas[i].get() == picked)
            pickedIndex = int(i);
    }
    return pickedIndex == pickedIndex_;
}

QList<IntensityCurve> IntensityCurvesModel::Curves() const {
    QList<IntensityCurve> curves;
    for (qsizetype r = 0; r < table_.periods_y.size(); ++r) {
        IntensityCurve curve;
        curve.period_y = table_.periods_y[r];
        curve.name = u"P="_s + FormatG(curve.period_y) + u"年"_s;
        for (qsizetype c = 0; c < table_.durations_min.size(); ++c)
            if (const IntensityCell& cell = table_.cells[r][c]; cell.HasValue()) {
                curve.points.append({table_.durations_min[c], cell.Value(unit)});
                curve.extrapolated.append(cell.extrapolated);
            }
        if (!curve.points.isEmpty())
            curves.append(curve);
    }
    return curves;
}

QString IntensityCurvesModel::Caption() const {
    const QString place = province_ + u'-' + city_;
    if (automatic_)
        return place + u"  [按P-t自动选择]"_s;
    return pickedTitle_.isEmpty() ? place : place + u"  "_s + pickedTitle_;
}

QString IntensityCurvesModel::ChoiceText() const {
    return FormulaChoiceText(automatic_, pickedTitle_);
}

QString IntensityCurvesModel::AxisTitle() const {
    return u"q ("_s + UnitText(unit) + u')';
}

QString IntensityCurvesModel::ChartFileBaseName() const {
    return province_ + u'-' + city_ + u" 暴雨强度曲线"_s;
}

QString IntensityCurvesModel::TableFileBaseName() const {
    return province_ + u'-' + city_ + u" 暴雨强度查算表"_s;
}

std::optional<QString> IntensityCurvesModel::SaveTableCsv(const QString& path) const {
    if (!table_.HasAnyValue())
        return u"没有数据可以保存！"_s;
    const QByteArray bytes = "\xEF\xBB\xBF" + IntensityTableCsv(table_, unit, true).toUtf8();
    QString error;
    if (!WriteFileAtomically(path, bytes, &error))
        return u"创建文件不成功："_s + error;
    return std::nullopt;
}

std::optional<QString> IntensityCurvesModel::SaveTableBook(const QString& path) const {
    return SaveIntensityTableBook(table_, unit, ChoiceText(), path);
}

Result<ChicagoStorm>
IntensityCurvesModel::DesignStorm(const ChicagoStormInputs& inputs, double returnPeriod_y,
                                  const FormulaStore& store, QStringList* formulasUsed,
                                  bool allowExtrapolation, QString* notice) const {
    if (province_.isEmpty() || city_.isEmpty())
        return Error::Message(u"还没有选择城市"_s);
    if (!(returnPeriod_y > 0))
        return Error::Message(u"重现期P应为正数"_s);
    // The range the main calculation takes for the city: 1e308 would make a storm of 674 mm/h.
    if (const Status period = CheckStormReturnPeriod(returnPeriod_y, city_); !period)
        return period.error();
    const TFormulaObject* picked =
        pickedIndex_ >= 0 ? formulas_[size_t(pickedIndex_)].get() : nullptr;
    const std::unique_ptr<DesignIntensity> intensity = DesignIntensity::ForList(
        store, province_, city_, formulas_, picked, mainFormulaFirst_, returnPeriod_y);
    try {
        if (inputs.duration_min > 0)
            if (const Status pinned = intensity->PinFormulaAt(inputs.duration_min); !pinned)
                return pinned.error();
        const QString outside = intensity->PinnedRangeNotice();
        if (!outside.isEmpty() && !allowExtrapolation)
            return Error::Of(ErrorCode::StormOutsideFormulaRange, {}, {outside});
        if (notice)
            *notice = outside;
        Result<ChicagoStorm> storm =
            MakeChicagoStorm(inputs, [&intensity](double t) { return intensity->MmPerMinute(t); });
        if (formulasUsed)
            *formulasUsed = intensity->FormulasUsed();
        return storm;
    } catch (const RainError& e) {
        return Error::Message(e.message());
    }
}

QList<double> IntensityCurvesModel::StormIntensities(const ChicagoStorm& storm) const {
    QList<double> values;
    for (const StormStep& step : storm.steps) {
        const StormIntensityUnits u = StormUnits(step.intensity_mmmin);
        values << (unit == IntensityUnit::LSha  ? u.lsha
                   : unit == IntensityUnit::MmH ? u.mmh
                                                : u.mmmin);
    }
    return values;
}
