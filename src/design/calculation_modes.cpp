#include "design/calculation_model.h"

#include "hydraulics/ditch_kinds.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Default materials by position in the pipe list: a roof pipe for the roof modes, a large
// outdoor pipe for the outdoor modes.
constexpr int kRoofMaterialIndex = 3;
constexpr int kOutdoorMaterialIndex = 7;

// Selects the pipe material at a position of the list. The ditch kinds at the end do not count:
// a catalogue with fewer pipes than the position takes its last pipe rather than a ditch.
void SelectMaterialByPosition(ComboBoxState& box, int position) {
    int pipeCount = int(box.items.size());
    if (pipeCount > 0 && IsDitch(box.items.last()))
        pipeCount -= int(DitchKinds().size());
    box.Select(pipeCount > 0 ? std::min(position, pipeCount - 1) : -1);
}

} // namespace

// The four mode buttons share this handler and tell themselves apart by their tag, 1 to 4.
void CalculationModel::RadioButton1Click(int tag) {
    MainWindowControls& c = controls_;
    const CalcMode mode = CalcMode(tag);
    c.SetMode(mode);

    // The base arrangement, then what differs in the mode.
    c.EditBianPoXiShu.visible = false;
    c.chk_CalcByInner.visible = true;
    c.EditGouKuan.visible = false;
    c.EditGouCuCaoXiShu.visible = false;

    const bool roof = IsRoofMode(mode);
    const bool detailed = mode == CalcMode::OutdoorDetailed;
    c.EditXuanDiaoGuanPoDu.visible = mode == CalcMode::RoofMultiDrain;
    c.EditFlowK.visible = roof;
    c.EditFlowArea.visible = !detailed;
    c.EditRunoffCoefficient.visible = !detailed;
    c.EditPipeNum.visible = !detailed;
    c.Memo_ResultVisible = !detailed;
    c.Panel_CalcDetailVisible = detailed;

    switch (mode) {
    case CalcMode::RoofSingleDrain:
    case CalcMode::RoofMultiDrain:
        c.EditRepeatYear.text = u"5"_s;
        c.EditStormTime.text = u"5"_s;
        c.EditRunoffCoefficient.text = u"1.00"_s;
        c.EditHengGuanPoDu.text = u"10.0"_s;
        c.EditFlowK.text = u"1.0"_s;
        c.EditPipeNum.text = u"1"_s;
        if (mode == CalcMode::RoofMultiDrain)
            c.EditXuanDiaoGuanPoDu.text = u"10.0"_s;
        break;
    case CalcMode::OutdoorEstimate:
        c.EditRepeatYear.text = u"3"_s;
        c.EditStormTime.text = u"20"_s;
        c.EditRunoffCoefficient.text = u"0.65"_s;
        c.EditHengGuanPoDu.text = u"5.0"_s;
        c.EditPipeNum.text = u"1"_s;
        c.EditGouKuan.text = u"0.40"_s;
        c.EditGouCuCaoXiShu.text = u"0.013"_s;
        break;
    case CalcMode::OutdoorDetailed:
        c.EditRepeatYear.text = u"3"_s;
        c.EditStormTime.text = u"10"_s;
        c.EditRunoffCoefficient.text = u"0.65"_s;
        c.EditHengGuanPoDu.text = u"3.0"_s;
        c.EditGouKuan.text = u"0.40"_s;
        break;
    }

    // The position is taken before the ditch kinds come or go, so it always names a pipe.
    SelectMaterialByPosition(c.cbb_Pipe, roof ? kRoofMaterialIndex : kOutdoorMaterialIndex);
    const int selected = c.cbb_Pipe.itemIndex;
    ToggleDitchItems(c.cbb_Pipe.items, roof);
    c.cbb_Pipe.Select(selected);

    cbb_PipeChange();
}

void CalculationModel::cbb_PipeChange() {
    MainWindowControls& c = controls_;
    const QString material = c.cbb_Pipe.SelectedText();
    const InputCaptions captions = CaptionsFor(c.mode, material);
    c.btn_StormTimeCaption = captions.stormTime;
    c.btn_HengGuanPoDuCaption = captions.slope;
    c.btn_PipeCaption = captions.material;
    c.btn_CalcAreaNumCaption = captions.count;
    if (!IsRoofMode(c.mode)) {
        const bool ditch = IsDitch(material);
        c.EditGouKuan.visible = ditch;
        c.EditGouCuCaoXiShu.visible = ditch;
        c.EditBianPoXiShu.visible = ditch && IsTrapezoidDitch(material);
        c.chk_CalcByInner.visible = !ditch;
    }
    MyCalcFuncMain();
}
