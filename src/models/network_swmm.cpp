#include "models/network_swmm.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "engine/storm/chicago_storm.h"
#include "engine/swmm/chain_network.h"
#include "models/design_intensity.h"
#include "models/main_window_controls.h"
#include "storage/files/pipe_catalogue.h"

using namespace Qt::StringLiterals;

Result<QString> NetworkSwmmText(FormulaDatabase& db, const UserFormulaEntries& user,
                                const FormulaStore& store, const PipeCatalogue& pipes,
                                const NetworkFile& file, const NetworkDesign& design,
                                double stormPeriod_y, const ChicagoStormInputs& inputs,
                                SwmmSettings settings, bool allowExtrapolation, QString* notice) {
    if (const Status period = CheckStormReturnPeriod(stormPeriod_y, file.city); !period)
        return period.error();
    Result<std::unique_ptr<DesignIntensity>> made =
        DesignIntensity::For(db, user, store, pipes, file.province, file.city, file.formula,
                             file.mainFormulaFirst, stormPeriod_y, file.network.settings.t1_min);
    if (!made)
        return made.error();
    DesignIntensity& intensity = **made;
    if (const Status pinned = intensity.PinFormulaAt(inputs.duration_min); !pinned)
        return pinned.error();
    const QString outside = intensity.PinnedRangeNotice();
    if (!outside.isEmpty() && !allowExtrapolation)
        return Error::Of(ErrorCode::StormOutsideFormulaRange, {}, {outside});
    if (notice)
        *notice = outside;
    const Result<ChicagoStorm> storm =
        MakeChicagoStorm(inputs, [&intensity](double t) { return intensity.MmPerMinute(t); });
    if (!storm)
        return storm.error();
    const Result<QList<double>> roughness = SwmmRoughness(file.network, *pipes.Current());
    if (!roughness)
        return roughness.error();
    // SWMM shows only the first three title lines: what the results must be read with comes
    // first, the extrapolation and then the settings' own notes (the chain's relative levels).
    QStringList title;
    if (!outside.isEmpty())
        title << outside;
    title << settings.titleLines
          << file.province + u'-' + file.city + u" 雨水管网设计（澜衡雨强通）"_s
          << u"暴雨强度公式："_s + intensity.FormulasUsed().join(u"；"_s)
          << u"芝加哥雨型：P=%1 年，T=%2 min，Δt=%3 min，r=%4，总雨量 %5 mm"_s.arg(
                 FormatG(stormPeriod_y), FormatG(inputs.duration_min), FormatG(inputs.step_min),
                 FormatG(inputs.peak), FormatDecimals(3, storm->totalDepth_mm));
    settings.titleLines = title;
    return SwmmInputText(file.network, design, *storm, settings, *roughness);
}

Result<QString> ChainSwmmText(FormulaDatabase& db, const UserFormulaEntries& user,
                              const FormulaStore& store, const PipeCatalogue& pipes,
                              const ChainSwmmPlace& place, const SegmentList& segments,
                              double stormPeriod_y, const ChicagoStormInputs& storm,
                              SwmmSettings settings, bool allowExtrapolation, QString* notice) {
    if (segments.empty())
        return Error::Message(u"没有管段，不能写出 SWMM 文件"_s);
    const ChainElevations datum;
    settings.titleLines << u"室外详细计算的管段链：地面取水平的假定地面 "_s +
                               FormatDecimals(3, datum.ground_m) + u" m，标高均为相对标高"_s;
    const ChainNetwork chain = ChainAsNetwork(segments, datum);
    NetworkFile file{place.province, place.city, place.formula, chain.network,
                     place.mainFormulaFirst};
    file.network.settings.t1_min = place.t1_min;
    return NetworkSwmmText(db, user, store, pipes, file, chain.design, stormPeriod_y, storm,
                           settings, allowExtrapolation, notice);
}

ChainSwmmPlace MainWindowPlace(const MainWindowControls& c, double t1_min) {
    const FormulaComboState& box = c.ComboBoxFormulaInCity;
    return ChainSwmmPlace{c.cbb_Province.SelectedText(), c.cbb_City.SelectedText(),
                          box.enabled && box.HasSelection() ? box.itemIndex + 1 : 0, t1_min,
                          c.chk_ShowMainFOnly.checked};
}
