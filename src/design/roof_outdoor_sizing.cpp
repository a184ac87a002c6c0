/*
 * Sizes the pipes or the ditch for the flow held in AllData and appends the matching blocks to
 * ReportText. SizeRoofAndOutdoor sizes first, because the Append methods just format what the
 * record holds, and then adds the blocks in reading order, the suspended and vertical pipe ones
 * depending on the mode. The flow per pipe must already be in the record in both L/s and m³/s, as
 * EvaluateStormIntensity leaves it.
 */
#include "design/calculation_model.h"

#include "common/number_text.h"
#include "hydraulics/decimal_rounding.h"
#include "hydraulics/ditch_depth.h"
#include "hydraulics/ditch_kinds.h"
#include "hydraulics/pipe_catalogue.h"
#include "hydraulics/pipe_selection.h"
#include "hydraulics/text_padding.h"
#include "hydraulics/unit_conversion.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
// A width in pixels, not characters: Pad measures the text, so columns line up although Chinese
// and Latin characters differ in width.
constexpr int kColumnPx = 145;

QString G(double x) {
    return FormatG(x);
}

QString R0(double x) {
    return FormatG(RoundDecimals(0, x));
}

// Rounds for display alone, 12.3456 becoming 12.35; the record keeps its full precision.
QString R2(double x) {
    return FormatG(RoundDecimals(2, x));
}

QString R3(double x) {
    return FormatG(RoundDecimals(3, x));
}

QString Spaces(int n) {
    return QString(n, u' ');
}

const QString kTooMuchForPipe = u"  × 雨水流量超出该管材最大管径排水能力！！"_s;
const QString kAddPipes = u"  × 请增加管道数量或减少汇水面积"_s;

} // namespace

void CalculationModel::SizeRoofAndOutdoor() {
    SizePipesAndDitch();
    AppendInputBlock();
    AppendFlowBlock();
    const int mode = controls_.CalcMode();
    if (mode == 2)
        AppendSuspendedPipeBlock();
    if (mode == 1 || mode == 2)
        AppendVerticalPipeBlock();
    AppendLastBlock();
}

// The vertical pipe and the ditch are sized from the flow in L/s, the other pipes from the same
// flow in m³/s, so the two fields must agree.
void CalculationModel::SizePipesAndDitch() {
    TAllData& d = AllData;
    const int mode = controls_.CalcMode();
    const QString& material = d.A_管道材质;

    // No flag comes back from this selection; AppendVerticalPipeBlock tells failure by a blank
    // A_立管管径.
    if (mode == 1 || mode == 2)
        SelectVerticalPipe(db_, PipeTypeOf(pipes_, material), d.A_雨水流量_ls, d.A_立管管径,
                           d.A_立管排水能力_ls);

    // A selection that finds nothing still leaves the last size it tried in the record, and
    // one that cannot even read its material leaves the record as it was.
    const auto selectPipe = [&](double fill, double slope_permille, bool& state, double& m3s,
                                double& ls, double& m3h, double& velocity, double& nominal,
                                double& computation, QString& prefix) {
        // Seeded with the present fields, so that whatever the selection leaves untouched is
        // written back unchanged.
        PipeSizeResult out{m3s, velocity, nominal, computation, slope_permille, prefix};
        state = SelectPipeSize(pipes_, material, d.A_按内径计算, d.A_雨水流量_m3s, fill,
                               slope_permille, out);
        m3s = out.capacity_m3s;
        velocity = out.velocity_ms;
        nominal = out.nominal_mm;
        computation = out.computation_mm;
        prefix = out.prefix;
        // After a failure the L/s and m³/h fields keep older values that do not belong to m3s, so
        // a reader must test the state before using them.
        if (state) {
            // Zero marks the units still to be filled in from m3s: 0.05 m³/s gives 50 L/s and 180
            // m³/h.
            ls = 0;
            m3h = 0;
            ConvertFlow(ls, m3s, m3h);
        }
    };

    // The ditch reports success in the same A_横管状态 as the horizontal pipe, which lets
    // AppendLastBlock test one flag for both. The slope goes in as a ratio, 5‰ as 0.005, whereas
    // selectPipe takes it in permille.
    if (IsDitch(material)) {
        d.A_横管状态 = DitchDepthForFlow(
            d.A_雨水流量_ls, d.A_明沟宽_m, d.A_明沟粗糙系数, d.A_横管坡度 / 1000, d.A_明沟边坡系数,
            IsOpenDitch(material), d.A_明沟水深_m, d.A_明沟流速_ms, d.A_明沟最大流量_ls);
    } else {
        selectPipe(1.0, d.A_横管坡度, d.A_横管状态, d.A_横管排水能力_m3s, d.A_横管排水能力_ls,
                   d.A_横管排水能力_m3h, d.A_横管流速_ms, d.A_横管管径, d.A_横管计算管径,
                   d.A_横管管径前缀);
    }
    // Same material and flow as the horizontal pipe, but with its own slope and a fill of 0.8, so
    // the two sizes can differ.
    if (mode == 2)
        selectPipe(0.8, d.A_悬吊管坡度, d.A_悬吊管状态, d.A_悬吊管排水能力_m3s,
                   d.A_悬吊管排水能力_ls, d.A_悬吊管排水能力_m3h, d.A_悬吊管流速_ms, d.A_悬吊管管径,
                   d.A_悬吊管计算管径, d.A_悬吊管管径前缀);
}

// Pipes and ditches have separate layouts, and the pipe branch returns early. The ditch layout
// leaves out the inner-diameter choice and k, and adds the width and the roughness.
void CalculationModel::AppendInputBlock() {
    const TAllData& d = AllData;
    QString& r = ReportText;
    const QString indent = Spaces(8);
    r += u"其中："_s + kCrLf;
    if (!IsDitch(d.A_管道材质)) {
        r += indent + u"重现期 P = "_s + G(d.A_重现期) + u"年"_s + Spaces(12) + u"降雨历时 t = "_s +
             G(d.A_降雨历时) + u"分钟"_s + kCrLf;
        r += indent + u"汇水面积 F = "_s + G(d.A_汇水面积) + u"m2"_s + Spaces(4) +
             u"综合径流系数ψ = "_s + G(d.A_综合径流系数) + u" "_s + kCrLf;
        r += indent + u"坡度 = "_s + G(d.A_横管坡度) + u"‰"_s + Spaces(10) + u"管道数量 n = "_s +
             G(d.A_管道数量) + kCrLf;
        r += indent + u"按内径计算 = "_s + (d.A_按内径计算 ? u"是"_s : u"否"_s) + kCrLf;
        r += indent + u"管道材质 = "_s + d.A_管道材质 + kCrLf;
        r += indent + u"流量校正系数 k = "_s + G(d.A_流量校正系数) + kCrLf;
        if (controls_.CalcMode() == 2)
            r += u"      悬吊管坡度 = "_s + G(d.A_悬吊管坡度) + u"‰"_s + kCrLf;
        return;
    }
    r += indent + u"重现期 P = "_s + G(d.A_重现期) + u"年"_s + Spaces(18) + u"降雨历时 t = "_s +
         G(d.A_降雨历时) + u"分钟"_s + kCrLf;
    r += indent + u"汇水面积 F = "_s + G(d.A_汇水面积) + u"m2"_s + Spaces(10) +
         u"综合径流系数ψ = "_s + G(d.A_综合径流系数) + u" "_s + kCrLf;
    r += indent + u"沟渠坡度 = "_s + G(d.A_横管坡度) + u"‰"_s + Spaces(16) + u"沟渠数量 n = "_s +
         G(d.A_管道数量) + kCrLf;
    r += indent + u"管道材质 = "_s + d.A_管道材质 + Spaces(10) + u"沟渠宽度 = "_s +
         G(d.A_明沟宽_m) + u"m"_s + kCrLf;
    r += indent + u"粗糙系数 = "_s + G(d.A_明沟粗糙系数);
    // ReadInputs sets the side slope of a rectangular section to 0, so the line is kept for
    // trapezoids.
    if (IsTrapezoidDitch(d.A_管道材质))
        r += Spaces(14) + u"边坡系数 = "_s + G(d.A_明沟边坡系数);
    r += kCrLf;
}

// Dividing by 10000 turns m² into the hectares that q refers to: k = 1, ψ = 0.65, q = 300 and F =
// 5000 give 97.5 L/s, and with n = 2 each pipe takes 48.75. The text shows q rounded, while the
// total comes from the unrounded value, so the last digit may differ from a check by hand.
void CalculationModel::AppendFlowBlock() {
    const TAllData& d = AllData;
    QString& r = ReportText;
    r += kCrLf + u"[流量计算]"_s + kCrLf;
    r += u"      暴雨强度 q = "_s + R3(d.A_暴雨强度_LSha) + u"(L/S.ha) = "_s +
         R0(d.A_暴雨强度_MmH) + u"(mm/H)"_s + kCrLf;
    r += u"      总雨水流量Q = K*ψ*q*F/10000"_s + kCrLf;
    r += u"      = "_s + G(d.A_流量校正系数) + u"*"_s + G(d.A_综合径流系数) + u"*"_s +
         R3(d.A_暴雨强度_LSha) + u"*"_s + G(d.A_汇水面积) + u"/10000"_s + u" = "_s +
         R2(d.A_总雨水流量_ls) + u"(L/s)"_s + kCrLf;
    r += u"      单雨水管(沟)流量 = Q/n"_s + u" = "_s + R2(d.A_总雨水流量_ls) + u"/"_s +
         G(d.A_管道数量) + u" = "_s + R2(d.A_雨水流量_ls) + u"(L/s)"_s + kCrLf + kCrLf;
}

void CalculationModel::AppendSuspendedPipeBlock() {
    const TAllData& d = AllData;
    QString& r = ReportText;
    r += u"[悬吊管计算(充满度0.8)]"_s + kCrLf;
    // Must be tested before any size is printed, since a failed selection still leaves the last
    // size it tried in the record.
    if (!d.A_悬吊管状态) {
        r += u"  × 雨水流量超出该管材最大管径排水能力！"_s + kCrLf + kAddPipes + kCrLf + kCrLf;
        return;
    }
    r += Pad(u"  最小管径 = "_s + d.A_悬吊管管径前缀 + G(d.A_悬吊管管径), kColumnPx);
    r += Pad(u"排水能力 = "_s + R2(d.A_悬吊管排水能力_ls) + u"(L/s)"_s, kColumnPx);
    r += u"流速 = "_s + R2(d.A_悬吊管流速_ms) + u"(m/s)"_s + kCrLf + kCrLf;
}

void CalculationModel::AppendVerticalPipeBlock() {
    const TAllData& d = AllData;
    QString& r = ReportText;
    r += u"[立管计算]"_s + kCrLf;
    if (d.A_立管管径.trimmed().isEmpty()) {
        r += u"  × 雨水流量超出立管最大管径排水能力！！"_s + kCrLf + kAddPipes + kCrLf + kCrLf;
        return;
    }
    // This diameter is already text, so it is printed as it stands, without number formatting or a
    // separate prefix.
    r += Pad(u"  最小管径 = "_s + d.A_立管管径, kColumnPx);
    r += u"排水能力 = "_s + R2(d.A_立管排水能力_ls) + u"(L/s)"_s + kCrLf + kCrLf;
}

// The heading depends on the material in mode 3 alone; the other modes that get here call it the
// outlet pipe, whatever the material.
void CalculationModel::AppendLastBlock() {
    const TAllData& d = AllData;
    QString& r = ReportText;
    const bool ditch = IsDitch(d.A_管道材质);
    const bool open = IsOpenDitch(d.A_管道材质);
    if (controls_.CalcMode() != 3)
        r += u"[排出管计算(充满度1.0)]"_s;
    else if (!ditch)
        r += u"[管道计算(充满度1.0)]"_s;
    else
        r += open ? u"[明沟计算]"_s : u"[暗沟计算(充满度1.0)]"_s;
    r += kCrLf;

    // One message serves pipes and ditches alike, because both sizings set this flag.
    if (!d.A_横管状态) {
        r += kTooMuchForPipe + kCrLf + kAddPipes + kCrLf + kCrLf;
    } else if (!ditch) {
        r += Pad(u"  最小管径 = "_s + d.A_横管管径前缀 + G(d.A_横管管径), kColumnPx);
        r += Pad(u"排水能力 = "_s + R2(d.A_横管排水能力_ls) + u"(L/s)"_s, kColumnPx);
        r += u"流速 = "_s + R2(d.A_横管流速_ms) + u"(m/s)"_s + kCrLf + kCrLf;
    } else {
        // Open and covered ditches differ in the label; the depth comes from the same field, shown
        // to the millimetre.
        r += Pad((open ? u"    明沟水深 = "_s : u"    暗沟深度 = "_s) + R3(d.A_明沟水深_m) +
                     u"(m)"_s,
                 kColumnPx);
        r += Pad(u"    排水能力 = "_s + R2(d.A_明沟最大流量_ls) + u"(L/s)"_s, kColumnPx) + kCrLf;
        r += u"    流速 = "_s + R2(d.A_明沟流速_ms) + u"(m/s)"_s + kCrLf + kCrLf;
    }
}
