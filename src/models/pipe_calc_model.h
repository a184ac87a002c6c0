#pragma once

#include "models/control_state.h"
#include "common/user_prompts.h"
#include "storage/files/pipe_catalogue.h"
#include "models/tool_inputs.h"

#include <QList>

// What the rain-pipe tool found, for the command line's JSON; the window shows lbl_RealFlow.
struct PipeToolResult {
    bool calculated = false;
    bool bySlope = true;  // known slope: the size was sought; else the slope
    QString diameterText; // prefix and nominal diameter, e.g. "dn160"
    double slope_permille = 0;
    double flow_ls = 0; // the required flow
    double capacity_ls = 0;
    double capacity_m3h = 0;
    double velocity_ms = 0;
};

// The rain-pipe tool window (TFormPipeCalc) without the window: one gravity rain pipe running
// full. Either the smallest size of a material that carries a flow at a slope, or the least whole
// slope at which a chosen size carries it within the velocity limit of its pipe type.
class PipeCalcModel {
public:
    PipeCalcModel(PipeSources sources, UserPrompts& prompts);

    // Opening from the main window: its materials without the ditch kinds, its selected position
    // (the first material when that was a ditch kind), its slope text and its flow per pipe. The
    // first calculation runs before the window shows, so a refused input there stays silent.
    void Open(QStringList mainMaterials, int mainSelected, const QString& slopeText,
              double flowPerPipe_ls);
    // The window is on screen; refused inputs are pointed at from now on.
    void FormShow() { windowVisible_ = true; }

    void btn_CalcClick();
    // Lists the sizes of the chosen material (none selected) and calculates.
    void cbb_PipeChange();
    void rb_ByPoDuClick();

    const PipeToolResult& Result() const { return result_; }

    QString Caption = QStringLiteral("雨水管优化计算");
    ComboBoxState cbb_Pipe;
    EditState edt_Flow;
    QString edt_FlowHint = QStringLiteral("雨水流量");
    ComboBoxState cbb_Flow;
    CheckBoxState chk_CalcByInner{true};
    CheckBoxState rb_ByPoDu{true};
    CheckBoxState rb_ByDiameter;
    CaptionState btn_PoDu{QStringLiteral("管道坡度：")};
    EditState edt_PoDu{QStringLiteral("10")};
    QString edt_PoDuHint = QStringLiteral("管道坡度");
    CaptionState btn_Diameter{QStringLiteral("雨水管径："), true, false};
    ComboBoxState cbb_Diameter;
    // Empty until a calculation has a result: a line standing there before would read as one.
    LabelState lbl_RealFlow;

private:
    std::optional<double> ReadNumber(const EditState& edit, const QString& controlName,
                                     const QString& fieldName);
    void Calculate();
    // The selected material checked for sizing; a fault is shown and answers none.
    std::optional<PipeDescriptor> UsablePipe();
    void CalculateBySlope(double flow_m3s);
    void CalculateByDiameter(double flow_m3s);
    void Fail(const QString& text, const QString& caption, MessageIcon icon);

    PipeCatalogue catalogue_;
    UserPrompts& prompts_;
    bool windowVisible_ = false;
    bool IsCalcing = false;
    QList<double> diameterValues_; // nominal mm of each cbb_Diameter entry; NaN if unreadable
    PipeToolResult result_;
};
