#pragma once

#include "models/control_state.h"
#include "models/tool_inputs.h"

class UserPrompts;

// What the open-ditch tool found, for the command line's JSON; the window shows lbl_Result.
struct DitchToolResult {
    bool calculated = false; // false after a refused input, the last values stay
    bool byDepth = true;     // known depth; else known flow
    bool found = true;       // known flow: a depth within 1000 m
    double depth_m = 0;
    double flow_ls = 0;
    double flow_m3h = 0;
    double velocity_ms = 0;
};

// The open-ditch tool window (TFormRectDitchCalc) without the window: one rectangular or
// trapezoidal ditch, open or covered, by Manning's formula. Either the flow and velocity at a
// water depth, or the depth on a 1 mm grid at which the ditch first carries a flow.
class RectDitchCalcModel {
public:
    explicit RectDitchCalcModel(UserPrompts& prompts);

    // Creation: the four ditch kinds with the first selected, the side slope shown or hidden,
    // and one calculation with the defaults.
    void FormCreate();
    void cbb_GouStyleListChange();
    void rb_ByShuiShenClick();
    void btn_CalcClick();

    const DitchToolResult& Result() const { return result_; }

    QString Caption = QStringLiteral("矩形(梯形)明沟计算");
    ComboBoxState cbb_GouStyleList;
    EditState edt_GouKuan{QStringLiteral("0.40")};
    EditState edt_CuCaoXiShu{QStringLiteral("0.013")};
    EditState edt_ShuiLiPoJiang{QStringLiteral("0.005")};
    CaptionState btn_BianPoXiShu{QStringLiteral("边坡系数：")};
    EditState edt_BianPoXiShu{QStringLiteral("2.00")};
    QString edt_BianPoXiShuTooltip = QStringLiteral("边坡系数m=B/H");
    CheckBoxState rb_ByShuiShen{true};
    CheckBoxState rb_ByLiuLiang;
    CaptionState btn_ShuiShen{QStringLiteral("水深：")};
    EditState edt_ShuiShen{QStringLiteral("0.20")};
    CaptionState lbl_ShuiShen{QStringLiteral("m")};
    CaptionState btn_LiuLiang{QStringLiteral("流量："), true, false};
    EditState edt_LiuLiang{QStringLiteral("10"), true, false};
    ComboBoxState cbb_LiuLiang;
    LabelState lbl_Result;

private:
    // The number of an edit, or nullopt after the balloon has pointed at it.
    std::optional<double> ReadNumber(const EditState& edit, const QString& controlName,
                                     const QString& fieldName);
    void Refuse(const QString& controlName, const QString& text);
    void Calculate();

    UserPrompts& prompts_;
    bool IsCalcing = false;
    DitchToolResult result_;
};
