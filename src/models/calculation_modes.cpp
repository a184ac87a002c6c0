#include "models/calculation_model.h"

#include "engine/hydraulics/ditch_kinds.h"

using namespace Qt::StringLiterals;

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

    // The texts the mode sets; F, and the ditch inputs the mode does not use, keep theirs.
    const CalcInputTexts t = ModeDefaultTexts(mode);
    c.EditRepeatYear.text = t.repeatYear;
    c.EditStormTime.text = t.stormTime;
    c.EditRunoffCoefficient.text = t.runoff;
    c.EditHengGuanPoDu.text = t.slope;
    if (mode == CalcMode::RoofMultiDrain)
        c.EditXuanDiaoGuanPoDu.text = t.suspendedSlope;
    if (!detailed)
        c.EditPipeNum.text = t.pipeCount;
    if (roof)
        c.EditFlowK.text = t.flowK;
    else
        c.EditGouKuan.text = t.ditchWidth;
    if (mode == CalcMode::OutdoorEstimate)
        c.EditGouCuCaoXiShu.text = t.roughness;

    // The position is taken before the ditch kinds come or go, so it always names a pipe.
    c.cbb_Pipe.Select(DefaultMaterialPosition(c.cbb_Pipe.items, mode));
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
