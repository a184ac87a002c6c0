#include "models/segment_window_model.h"

#include "common/error.h"
#include "common/number_text.h"
#include "common/user_prompts.h"
#include "engine/detail/segment_limits.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "storage/files/pipe_catalogue.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kBalloonTimeoutMs = 5000;

// The 1-based position of a ditch kind in DitchKinds (letter case ignored), 0 for a pipe.
int DitchKindNumber(const QString& material) {
    const QStringList kinds = DitchKinds();
    for (int i = 0; i < kinds.size(); ++i)
        if (material.compare(kinds[i], Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

ComboBoxState Units(const QStringList& items, int selected) {
    ComboBoxState box;
    box.items = items;
    box.Select(selected);
    return box;
}

} // namespace

void SegmentWindowModel::Reset(SegmentWindowMode openMode, const SegmentWindowDefaults& defaults,
                               const PipeCatalogue& pipes) {
    // Every opening starts from the window's defaults, as a fresh window would.
    *this = SegmentWindowModel(*prompts_);
    pipes_ = pipes.Current();
    mode = openMode;
    static const QString captions[] = {u"添加数据"_s, u"插入数据"_s, u"修改数据"_s};
    static const QString buttons[] = {u"添加"_s, u"插入"_s, u"修改"_s};
    caption = captions[int(openMode)];
    buttonCaption = buttons[int(openMode)];
    cbb_PipeLengthUnit = Units({u"m"_s, u"km"_s}, 0);
    cbb_WaterAreaUnit = Units({u"ha"_s, u"m2"_s}, 1);
    cbb_Pipe.items = defaults.materials;
    cbb_Pipe.Select(defaults.selectedMaterial);
}

void SegmentWindowModel::Open(SegmentWindowMode openMode, const SegmentWindowDefaults& defaults,
                              const PipeCatalogue& pipes) {
    Reset(openMode, defaults, pipes);
    slopeOfDitch_ = IsDitch(cbb_Pipe.SelectedText());
    pipeSlopeText_ = slopeOfDitch_ ? defaults.otherKindSlopeText : defaults.slopeText;
    ditchSlopeText_ = slopeOfDitch_ ? defaults.slopeText : defaults.otherKindSlopeText;
    edt_HengGuanPoDu.text = defaults.slopeText;
    edt_RepeatYear.text = defaults.repeatYearText;
    EditGouKuan.text = defaults.ditchWidthText;
    EditGouCuCaoXiShu.text = defaults.roughnessText;
    edt_ZhuanFlow.text = u"0"_s;
    cbb_PipeChange();
}

void SegmentWindowModel::OpenForModify(const TDetailCalcData& d,
                                       const SegmentWindowDefaults& defaults,
                                       const PipeCatalogue& pipes) {
    Reset(SegmentWindowMode::Modify, defaults, pipes);
    edt_PipeLength.text = FormatG(d.D_管段长度_m);
    edt_WaterArea.text = FormatG(d.D_本段汇水面积_ha * 10000);
    edt_JingLiuXiShu.text = FormatG(d.D_径流系数);
    int material = int(cbb_Pipe.items.indexOf(d.D_管道材质));
    if (material < 0) {
        if (const int kind = DitchKindNumber(d.D_管道材质.trimmed()); kind > 0)
            material = int(cbb_Pipe.items.indexOf(DitchKinds()[kind - 1]));
    }
    cbb_Pipe.Select(material >= 0 ? material : defaults.selectedMaterial);
    cbb_PipeChange();
    if (IsDitch(d.D_管道材质)) {
        EditGouCuCaoXiShu.text = FormatG(d.D_粗糙系数);
        EditBianPoXiShu.text = FormatG(d.D_沟边坡系数);
        EditGouKuan.text = FormatG(d.D_沟底宽_m);
        EditGouShen.text = FormatG(d.D_沟深度_m);
    } else {
        cbb_Diameter.Select(int(nominal_mm_.indexOf(d.D_管径mm)));
    }
    edt_RepeatYear.text = FormatG(d.D_重现期_y);
    edt_HengGuanPoDu.text = FormatG(d.D_坡度千分之);
    edt_ZhuanFlow.text = FormatG(d.D_附加流量_ls);
}

void SegmentWindowModel::cbb_PipeChange() {
    const QString material = cbb_Pipe.SelectedText();
    cbb_Pipe.hint = material;
    const bool ditch = IsDitch(material);
    slopeLabel = ditch ? u"明沟坡度"_s : u"管道坡度:"_s;
    // A segment being modified keeps its own slope whatever it becomes.
    if (mode != SegmentWindowMode::Modify && ditch != slopeOfDitch_)
        edt_HengGuanPoDu.text = ditch ? ditchSlopeText_ : pipeSlopeText_;
    slopeOfDitch_ = ditch;
    cbb_Diameter = ComboBoxState{};
    nominal_mm_.clear();
    inner_mm_.clear();
    if (material.isEmpty() || IsDitch(material))
        return;
    const PipeDescriptor pipe = pipes_->Series(material).ValueOrThrow();
    for (qsizetype i = 0; i < pipe.NominalDiameters.size(); ++i) {
        const std::optional<double> nominal = pipe.NominalAt(i);
        if (!nominal)
            continue; // a size the file spoils cannot be chosen
        cbb_Diameter.items.append(pipe.Prefix + pipe.NominalDiameters[i].trimmed());
        nominal_mm_.append(*nominal);
        inner_mm_.append(pipe.InnerAt(i).value_or(*nominal));
    }
    cbb_Diameter.Select(0);
}

QList<SegmentWindowRow> SegmentWindowModel::VisibleRows() const {
    using R = SegmentWindowRow;
    const QString material = cbb_Pipe.SelectedText();
    const bool adding = mode != SegmentWindowMode::Modify;
    QList<R> rows;
    if (!IsDitch(material)) {
        if (!adding)
            rows << R::Diameter;
    } else {
        if (!adding)
            rows << R::Depth;
        rows << R::Width;
        if (IsTrapezoidDitch(material))
            rows << R::SideSlope;
        rows << R::Roughness;
    }
    rows << R::Slope << R::AddedFlow;
    return rows;
}

bool SegmentWindowModel::ReadSegmentField(EditState& edit, const QString& editName,
                                          const QString& label, double& value) {
    if (const std::optional<double> v = ParseNumber(edit.text)) {
        value = *v;
        edit.text = FormatG(value);
        return true;
    }
    prompts_->FocusControl(editName);
    prompts_->ShowBalloon(editName, Error::Of(ErrorCode::InvalidInput, label).Shown(),
                          kBalloonTimeoutMs);
    return false;
}

std::optional<SegmentInput> SegmentWindowModel::btn_AddClick() {
    SegmentInput in;
    in.material = cbb_Pipe.SelectedText();
    const bool ditch = IsDitch(in.material);
    const bool modify = mode == SegmentWindowMode::Modify;
    if (!ReadSegmentField(edt_PipeLength, u"edt_PipeLength"_s, u"[管段长度]"_s, in.length_m) ||
        !ReadSegmentField(edt_WaterArea, u"edt_WaterArea"_s, u"[汇水面积]"_s, in.area_ha) ||
        !ReadSegmentField(edt_JingLiuXiShu, u"edt_JingLiuXiShu"_s, u"[径流系数]"_s, in.runoff) ||
        !ReadSegmentField(edt_HengGuanPoDu, u"edt_HengGuanPoDu"_s, u"[管段坡度]"_s,
                          in.slope_permille) ||
        !ReadSegmentField(edt_ZhuanFlow, u"edt_ZhuanFlow"_s, u"[附加流量]"_s, in.addedFlow_ls))
        return std::nullopt;
    if (ditch && (!ReadSegmentField(EditGouKuan, u"EditGouKuan"_s, u"[明沟底宽]"_s, in.width_m) ||
                  !ReadSegmentField(EditGouCuCaoXiShu, u"EditGouCuCaoXiShu"_s, u"[粗糙系数]"_s,
                                    in.roughness)))
        return std::nullopt;
    if (IsTrapezoidDitch(in.material) &&
        !ReadSegmentField(EditBianPoXiShu, u"EditBianPoXiShu"_s, u"[边坡系数]"_s, in.sideSlope))
        return std::nullopt;
    if (!ReadSegmentField(edt_RepeatYear, u"edt_RepeatYear"_s, u"[重现期]"_s, in.returnPeriod_y))
        return std::nullopt;
    if (ditch && modify &&
        !ReadSegmentField(EditGouShen, u"EditGouShen"_s, u"[有效水深]"_s, in.depth_m))
        return std::nullopt;
    if (in.material.isEmpty()) {
        prompts_->ShowMessage(u"请选择管道材质！"_s, u"提示"_s, MessageIcon::Information);
        return std::nullopt;
    }

    if (cbb_PipeLengthUnit.SelectedText() == u"km"_s)
        in.length_m *= 1000;
    if (cbb_WaterAreaUnit.SelectedText() == u"m2"_s)
        in.area_ha /= 10000;
    // The ranges the data file and the network take for the same quantities, checked once the
    // units are the file's: a length of 1e308 or an added flow of -200 stops here.
    using namespace segment_limits;
    const struct {
        const char16_t* editName;
        const char16_t* label;
        double value;
        const QuantityRange& range;
        bool asked;
    } ranged[] = {
        {u"edt_PipeLength", u"[管段长度]", in.length_m, kSegmentLength, true},
        {u"edt_WaterArea", u"[汇水面积]", in.area_ha, kArea, true},
        {u"edt_JingLiuXiShu", u"[径流系数]", in.runoff, kRunoff, true},
        {u"edt_HengGuanPoDu", u"[管段坡度]", in.slope_permille, kSegmentSlope, true},
        {u"edt_ZhuanFlow", u"[附加流量]", in.addedFlow_ls, kAddedFlow, true},
        {u"EditGouKuan", u"[明沟底宽]", in.width_m, kDitchWidth, ditch},
        {u"EditGouCuCaoXiShu", u"[粗糙系数]", in.roughness, kRoughness, ditch},
        {u"EditBianPoXiShu", u"[边坡系数]", in.sideSlope, kDitchSideSlope,
         IsTrapezoidDitch(in.material)},
        {u"edt_RepeatYear", u"[重现期]", in.returnPeriod_y, kSegmentReturnPeriod, true},
        {u"EditGouShen", u"[有效水深]", in.depth_m, kDitchDepth, ditch && modify},
    };
    for (const auto& r : ranged) {
        if (!r.asked || r.range.Holds(r.value))
            continue;
        const QString editName = QString::fromUtf16(r.editName);
        prompts_->FocusControl(editName);
        prompts_->ShowBalloon(
            editName,
            Error::Of(ErrorCode::InputOutOfRange, QString::fromUtf16(r.label), {RangeText(r.range)})
                .Shown(),
            kBalloonTimeoutMs);
        return std::nullopt;
    }
    if (modify && !ditch && cbb_Diameter.HasSelection()) {
        const int i = cbb_Diameter.itemIndex;
        in.size = SegmentInput::PipeSize{nominal_mm_[i], inner_mm_[i]};
    }
    return in;
}
