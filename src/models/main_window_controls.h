#pragma once

#include "models/control_state.h"
#include "engine/design/calc_inputs.h"
#include "engine/formula/formula_object.h"

#include <QList>

// The formula list: each item refers to a formula of the city, or to none (the "临时" item of a
// city whose formula is chosen by P and t).
struct FormulaComboState : ComboBoxState {
    QList<TFormulaObject*> itemFormulas; // parallel to items; nullptr for an item without formula

    TFormulaObject* SelectedFormula() const {
        return HasSelection() && itemIndex < itemFormulas.size() ? itemFormulas[itemIndex]
                                                                 : nullptr;
    }
};

// Everything the main window shows, by the names of its controls. The main window model owns one;
// the window renders it; the operations of the subsystems read and change it.
struct MainWindowControls {
    // Province, city and formula choice.
    // Disabled until the start-up has built the lists.
    ComboBoxState cbb_Province = ComboBoxState::Initially(false, true);
    ComboBoxState cbb_City = ComboBoxState::Initially(false, true);
    FormulaComboState ComboBoxFormulaInCity;
    CheckBoxState chk_ShowMainFOnly;
    LabelState Label_Notice;
    bool ButtonModifyEnabled = true;
    bool menu_DelEnabled = true;
    bool menu_modifyEnabled = true;
    bool Menu_DelCurrentFormulaEnabled = true; // the formula panel's context menu
    bool menu_ShowAreaDefineChecked = true;

    // The formula panel: the typeset labels, or one caption when they are hidden.
    LabelState PanelFormula;
    bool LabelFormulaLeftVisible = true;
    bool LabelFormulaRightVisible = true;
    bool PanelMidVisible = true;
    FormulaPanelTexts panelTexts;
    // Under the formula in the detailed mode of a city chosen by P and t: that the segments
    // choose their own formulas, and for which P and t the one on show was chosen. Empty: none.
    LabelState Label_DetailFormulaNote;

    // The calculation mode: the radio buttons RadioButton1 to RadioButton4, exactly one checked.
    ::CalcMode mode = ::CalcMode::RoofSingleDrain;

    // Inputs, with the texts of the window design.
    ComboBoxState ComboBoxRepeatYear = ComboBoxState::Initially(true, false);
    EditState EditRepeatYear{u"5"_qs};
    EditState EditStormTime{u"5"_qs};
    EditState EditFlowArea{u"500"_qs};
    EditState EditRunoffCoefficient{u"0.65"_qs};
    EditState EditPipeNum{u"1"_qs};
    EditState EditFlowK{u"1"_qs};
    EditState EditHengGuanPoDu{u"10"_qs};
    EditState EditXuanDiaoGuanPoDu{u"10"_qs};
    EditState EditGouKuan{u"0.40"_qs};
    EditState EditGouCuCaoXiShu{u"0.013"_qs};
    EditState EditBianPoXiShu{u"2.0"_qs};
    ComboBoxState cbb_Pipe;
    CheckBoxState chk_CalcByInner{true};

    // Captions of the input buttons; some name their edit in error messages.
    QString btn_StormTimeCaption = u"降雨历时t(分钟)："_qs;
    QString btn_HengGuanPoDuCaption = u"排出管坡度(‰)："_qs;
    QString btn_PipeCaption = u"管道材质："_qs;
    QString btn_CalcAreaNumCaption = u"管道数量n："_qs;

    QString Memo_Result;
    bool Memo_ResultVisible = true;
    bool Panel_CalcDetailVisible = false; // the segment table of the detailed calculation

    // Checks the radio button of a mode; the mode's arrangement is the model's RadioButton1Click.
    void SetMode(::CalcMode m) { mode = m; }
    // The number of the checked mode's radio button, 1 to 4.
    int CalcMode() const { return int(mode); }
};
