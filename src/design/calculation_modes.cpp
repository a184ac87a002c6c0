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

void CalculationModel::RadioButton1Click(int mode) {
    MainWindowControls& c = controls_;
    c.RadioButton1.checked = mode == 1;
    c.RadioButton2.checked = mode == 2;
    c.RadioButton3.checked = mode == 3;
    c.RadioButton4.checked = mode == 4;

    // The base arrangement, then what differs in the mode.
    c.btn_HengGuanPoDuCaption = u"排出管坡度(‰)："_s;
    c.btn_StormTimeCaption = u"降雨历时t(分钟)："_s;
    c.btn_PipeCaption = u"管道材质："_s;
    c.btn_CalcAreaNumCaption = u"管道数量n："_s;
    c.EditBianPoXiShu.visible = false;
    c.chk_CalcByInner.visible = true;
    c.EditGouKuan.visible = false;
    c.EditGouCuCaoXiShu.visible = false;

    const bool roof = mode == 1 || mode == 2;
    c.EditXuanDiaoGuanPoDu.visible = mode == 2;
    c.EditFlowK.visible = roof;
    c.EditFlowArea.visible = mode != 4;
    c.EditRunoffCoefficient.visible = mode != 4;
    c.EditPipeNum.visible = mode != 4;
    c.Memo_ResultVisible = mode != 4;
    c.Panel_CalcDetailVisible = mode == 4;
    switch (mode) {
    case 3:
        c.btn_HengGuanPoDuCaption = u"坡度(‰)："_s;
        break;
    case 4:
        c.btn_HengGuanPoDuCaption = u"默认坡度(‰)："_s;
        c.btn_StormTimeCaption = u"地面集水t1(分钟)："_s;
        c.btn_PipeCaption = u"默认管道材质："_s;
        break;
    default:
        break;
    }

    c.EditRepeatYear.text = roof ? u"5"_s : u"3"_s;
    c.EditStormTime.text = roof ? u"5"_s : mode == 3 ? u"20"_s : u"10"_s;
    c.EditRunoffCoefficient.text = roof ? u"1.00"_s : u"0.65"_s;
    c.EditHengGuanPoDu.text = roof ? u"10.0"_s : mode == 3 ? u"5.0"_s : u"3.0"_s;
    if (mode == 2)
        c.EditXuanDiaoGuanPoDu.text = u"10.0"_s;
    if (mode != 4)
        c.EditPipeNum.text = u"1"_s;
    if (roof)
        c.EditFlowK.text = u"1.0"_s;
    else
        c.EditGouKuan.text = u"0.40"_s;
    if (mode == 3)
        c.EditGouCuCaoXiShu.text = u"0.013"_s;

    // The position is taken before the ditch kinds come or go, so it always names a pipe.
    SelectMaterialByPosition(c.cbb_Pipe, roof ? kRoofMaterialIndex : kOutdoorMaterialIndex);
    const int selected = c.cbb_Pipe.itemIndex;
    ToggleDitchItems(c.cbb_Pipe.items, roof);
    c.cbb_Pipe.Select(selected);

    cbb_PipeChange();
}

void CalculationModel::cbb_PipeChange() {
    MainWindowControls& c = controls_;
    const int mode = c.CalcMode();
    if (mode == 3 || mode == 4) {
        const QString material = c.cbb_Pipe.SelectedText();
        const bool ditch = IsDitch(material);
        c.EditGouKuan.visible = ditch;
        c.EditGouCuCaoXiShu.visible = ditch;
        c.EditBianPoXiShu.visible = ditch && IsTrapezoidDitch(material);
        c.chk_CalcByInner.visible = !ditch;
        if (mode == 3) {
            c.btn_HengGuanPoDuCaption = ditch ? u"沟渠坡度(‰)："_s : u"坡度(‰)："_s;
            c.btn_CalcAreaNumCaption = ditch ? u"沟渠数量n："_s : u"管道数量n："_s;
        } else {
            c.btn_HengGuanPoDuCaption = ditch ? u"沟渠坡度(‰)："_s : u"默认坡度(‰)："_s;
        }
    }
    MyCalcFuncMain();
}
