/*
 * Writes the text of a calculation report from a finished CalcResult; it sizes nothing itself. The
 * blocks are appended to one string in the order of the calculation: table lookup, formula, input,
 * flow, then the pipes or ditch. The trace and the outcome decide which blocks appear, so a
 * calculation that stopped early gives a shorter report. An error thrown while a number is
 * formatted ends the text there, and what was written before it is still returned along with the
 * error.
 */
#include "engine/report/report_writer.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/text_padding.h"
#include "engine/hydraulics/ditch_kinds.h"

using namespace Qt::StringLiterals;

namespace {

const QString kCrLf = u"\r\n"_s;
// Widths in the units of the TextMetric, not in characters, since Chinese and Latin letters differ
// in width.
constexpr int kColumnPx = 145;
constexpr int kTableColumnPx = 220;

const QString kTooMuchForPipe = u"  × 雨水流量超出该管材最大管径排水能力！！"_s;
const QString kAddPipes = u"  × 请增加管道数量或减少汇水面积"_s;

bool IsBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

QString G(double x) {
    return FormatG(x);
}

// RoundDecimals can throw, so a call of R0, R2 or R3 may end the report where it stands.
QString R0(double x) {
    return FormatG(RoundDecimals(0, x));
}

QString R2(double x) {
    return FormatG(RoundDecimals(2, x));
}

QString R3(double x) {
    return FormatG(RoundDecimals(3, x));
}

QString Spaces(int n) {
    return QString(n, u' ');
}

// Appends one block after another. A number that has no text (RoundDecimals refuses an infinity)
// ends the report after the last whole piece, as the error shown beside it says.
class ReportWriter {
public:
    // Keeps references, so the result and the metric must outlive the writer.
    ReportWriter(const CalcResult& result, const TextMetric& metric)
        : res_(result), d_(result.data), metric_(metric) {}

    CalcReport Write() {
        CalcReport report;
        if (res_.outcome == CalcOutcome::NoFormulaForPeriod)
            return report; // the memo is emptied and the panel says why
        try {
            // Each append builds its whole right side first, so a throw adds nothing of that
            // statement. With an infinite intensity, for instance, the flow block stops after its
            // heading.
            WriteAll();
        } catch (const RainError& e) {
            report.error = e.message();
            report.failure = e.error();
        }
        report.text = r_;
        // Set after the catch, so the calculation's own error replaces one met while writing; the
        // text written so far is kept.
        if (res_.outcome == CalcOutcome::Failed) {
            report.error = res_.error;
            report.failure = res_.failure;
        }
        return report;
    }

private:
    // A column followed by another on its line: a text wider than the column (a very long
    // number) still keeps one space before the next. One that fills it exactly stays as it was.
    QString Pad(const QString& text, int widthPx) const {
        if (metric_.TextWidth(text) > widthPx)
            return text + u' ';
        return PadToTextWidth(text, widthPx, u' ', metric_);
    }

    void WriteAll() {
        r_ = u"计算过程："_s + kCrLf;
        const IntensityTrace& trace = res_.trace;
        if (trace.table)
            WriteTable(*trace.table);
        if (trace.interpolated)
            r_ += u"公式重现期没有符合要求的，用插值法确定公式"_s + kCrLf;
        if (trace.parametersEvaluated)
            WriteParameters();
        if (res_.outcome == CalcOutcome::NoFormulaFound)
            r_ += u"[按P-t自动选择]，没有找到合适的公式"_s + kCrLf;
        if (trace.formulaHeader)
            WriteFormulaHeader();
        // The blocks below read sizes from the record, which are filled in only once sizing has
        // run. They follow the water: suspended pipe, downpipe, then outlet.
        if (res_.sized) {
            WriteInputBlock();
            WriteFlowBlock();
            if (res_.mode == CalcMode::RoofMultiDrain)
                WriteSuspendedPipeBlock();
            if (IsRoofMode(res_.mode))
                WriteVerticalPipeBlock();
            WriteLastBlock();
        }
    }

    void WriteTable(const TableLookup& table) {
        r_ += u"依据重现期P="_s + G(table.P) + u"年，降雨历时t="_s + G(table.t) +
              u"分钟进行数据库查询……"_s + kCrLf;
        // A miss does not end the report: WriteAll goes on to the formula that is used instead.
        if (!table.found) {
            r_ += u"没有在数据库中查询到"_s + d_.Province + u"-"_s + d_.City +
                  u"对应暴雨强度,按公式计算"_s + kCrLf;
            return;
        }
        r_ += u"在数据库中查询到"_s + d_.Province + u"-"_s + d_.City + u"暴雨强度："_s +
              G(table.q_lsha) + u" (L/s.ha)"_s + kCrLf;
        if (!IsBlank(table.source))
            r_ += u"数据出处："_s + table.source + kCrLf;
        if (!IsBlank(table.area))
            r_ += u"适用地区："_s + table.area + kCrLf;
        WriteTableLookupReport(table.q_lsha);
    }

    void WriteTableLookupReport(double q_lsha) {
        const double k = d_.A_流量校正系数;
        const double psi = d_.A_综合径流系数;
        const double area = d_.A_汇水面积;
        // The rounded intensity is both printed and multiplied, so the sum can be checked by hand.
        // With k = ψ = 1, q = 300.1234 and F = 1000000 m2, it shows 300.123 and gives 30012.3, not
        // 30012.34. The division by 10000 turns square metres into hectares.
        const double q3 = RoundDecimals(3, q_lsha);
        QString& r = r_;
        r += u"其中："_s + kCrLf;
        r += Pad(u"      重现期         P = "_s + G(d_.A_重现期) + u"年"_s, kTableColumnPx);
        r += u"  降雨历时 t = "_s + G(d_.A_降雨历时) + u"分钟"_s + kCrLf;
        r += Pad(u"      流量校正系数k = "_s + G(k), kTableColumnPx);
        r += u"汇水面积 F = "_s + G(area) + u"m2 "_s + kCrLf;
        r += u"      综合径流系数ψ = "_s + G(psi) + u" "_s + kCrLf;
        r += u"计算 ： "_s + kCrLf;
        r += u"      暴雨强度q = "_s + G(q3) + u"(L/S.ha)"_s + kCrLf;
        r += u"      雨水流量Q = K*ψ*q*F/10000"_s + kCrLf;
        r += u"      ="_s + G(k) + u"*"_s + G(psi) + u"*"_s + G(q3) + u"*"_s + G(area) +
             u"/10000"_s + kCrLf;
        r += u"      ="_s + G(RoundDecimals(2, k * psi * q3 * area / 10000)) + u"(L/s)"_s + kCrLf;
    }

    void WriteParameters() {
        r_ += u"区间变量计算："_s + kCrLf;
        for (const ParameterValue& p : res_.trace.parameters) {
            r_ += p.label + p.expression + u" = "_s;
            // A parameter without a value ends the list just after its equals sign, with no line
            // break, so the text shows which expression was reached.
            if (!p.value)
                return;
            r_ += *p.value + kCrLf;
        }
    }

    void WriteFormulaHeader() {
        // Dereferenced without a check: formulaHeader may be set only when the result also holds a
        // formula.
        const TFormulaObject& f = *res_.formula;
        r_ += u"暴雨强度公式："_s + kCrLf;
        r_ += u"      "_s + f.A_显示公式 + kCrLf;
        if (!IsBlank(f.A_source))
            r_ += u"      公式出处："_s + f.A_source + kCrLf;
        if (!IsBlank(f.A_Area))
            r_ += u"      适用地区："_s + f.A_Area + kCrLf;
        // The readable title is shown, but whether there are conditions is told by the machine
        // form.
        if (!IsBlank(f.A_condition))
            r_ += u"      适用条件："_s + f.A_title + kCrLf;
    }

    void WriteInputBlock() {
        QString& r = r_;
        const QString indent = Spaces(8);
        r += u"其中："_s + kCrLf;
        // Pipes and ditches have separate layouts with their own gaps; the pipe branch returns,
        // and the rest of the method is for ditches.
        if (!IsDitch(d_.A_管道材质)) {
            r += indent + u"重现期 P = "_s + G(d_.A_重现期) + u"年"_s + Spaces(12) +
                 u"降雨历时 t = "_s + G(d_.A_降雨历时) + u"分钟"_s + kCrLf;
            r += indent + u"汇水面积 F = "_s + G(d_.A_汇水面积) + u"m2"_s + Spaces(4) +
                 u"综合径流系数ψ = "_s + G(d_.A_综合径流系数) + u" "_s + kCrLf;
            r += indent + u"坡度 = "_s + G(d_.A_横管坡度) + u"‰"_s + Spaces(10) +
                 u"管道数量 n = "_s + G(d_.A_管道数量) + kCrLf;
            r += indent + u"按内径计算 = "_s + (d_.A_按内径计算 ? u"是"_s : u"否"_s) + kCrLf;
            r += indent + u"管道材质 = "_s + d_.A_管道材质 + kCrLf;
            r += indent + u"流量校正系数 k = "_s + G(d_.A_流量校正系数) + kCrLf;
            if (res_.mode == CalcMode::RoofMultiDrain)
                r += u"      悬吊管坡度 = "_s + G(d_.A_悬吊管坡度) + u"‰"_s + kCrLf;
            return;
        }
        r += indent + u"重现期 P = "_s + G(d_.A_重现期) + u"年"_s + Spaces(18) +
             u"降雨历时 t = "_s + G(d_.A_降雨历时) + u"分钟"_s + kCrLf;
        r += indent + u"汇水面积 F = "_s + G(d_.A_汇水面积) + u"m2"_s + Spaces(10) +
             u"综合径流系数ψ = "_s + G(d_.A_综合径流系数) + u" "_s + kCrLf;
        // A ditch has no slope field of its own and shares A_横管坡度 with the outlet and outdoor
        // pipes.
        r += indent + u"沟渠坡度 = "_s + G(d_.A_横管坡度) + u"‰"_s + Spaces(16) +
             u"沟渠数量 n = "_s + G(d_.A_管道数量) + kCrLf;
        r += indent + u"管道材质 = "_s + d_.A_管道材质 + Spaces(10) + u"沟渠宽度 = "_s +
             G(d_.A_明沟宽_m) + u"m"_s + kCrLf;
        r += indent + u"粗糙系数 = "_s + G(d_.A_明沟粗糙系数);
        // The side slope joins the roughness line for a trapezoid; the line end below is outside
        // the condition because both shapes need it.
        if (IsTrapezoidDitch(d_.A_管道材质))
            r += Spaces(14) + u"边坡系数 = "_s + G(d_.A_明沟边坡系数);
        r += kCrLf;
    }

    void WriteFlowBlock() {
        QString& r = r_;
        r += kCrLf + u"[流量计算]"_s + kCrLf;
        // The same intensity in two units, each read from the record: 360 L/(s·ha) is 129.6 mm/h
        // and shows as 130.
        r += u"      暴雨强度 q = "_s + R3(d_.A_暴雨强度_LSha) + u"(L/S.ha) = "_s +
             R0(d_.A_暴雨强度_MmH) + u"(mm/H)"_s + kCrLf;
        if (!res_.rangeNotice.isEmpty())
            r += u"      "_s + res_.rangeNotice + kCrLf;
        r += u"      总雨水流量Q = K*ψ*q*F/10000"_s + kCrLf;
        // Unlike the table lookup, Q here is the stored result, rounded only for display, so
        // multiplying the printed factors can differ from it in the last digits.
        r += u"      = "_s + G(d_.A_流量校正系数) + u"*"_s + G(d_.A_综合径流系数) + u"*"_s +
             R3(d_.A_暴雨强度_LSha) + u"*"_s + G(d_.A_汇水面积) + u"/10000"_s + u" = "_s +
             R2(d_.A_总雨水流量_ls) + u"(L/s)"_s + kCrLf;
        r += u"      单雨水管(沟)流量 = Q/n"_s + u" = "_s + R2(d_.A_总雨水流量_ls) + u"/"_s +
             G(d_.A_管道数量) + u" = "_s + R2(d_.A_雨水流量_ls) + u"(L/s)"_s + kCrLf + kCrLf;
    }

    void WriteSuspendedPipeBlock() {
        QString& r = r_;
        r += u"[悬吊管计算(充满度0.8)]"_s + kCrLf;
        // Without a fitting size the diameter, capacity and velocity are left out. The return
        // leaves just this block, and the downpipe and outlet are still reported.
        if (!d_.A_悬吊管状态) {
            r += u"  × 雨水流量超出该管材最大管径排水能力！"_s + kCrLf + kAddPipes + kCrLf + kCrLf;
            return;
        }
        r += Pad(u"  最小管径 = "_s + d_.A_悬吊管管径前缀 + G(d_.A_悬吊管管径), kColumnPx);
        r += Pad(u"排水能力 = "_s + R2(d_.A_悬吊管排水能力_ls) + u"(L/s)"_s, kColumnPx);
        r += u"流速 = "_s + R2(d_.A_悬吊管流速_ms) + u"(m/s)"_s + kCrLf + kCrLf;
    }

    void WriteVerticalPipeBlock() {
        QString& r = r_;
        r += u"[立管计算]"_s + kCrLf;
        // Tested before the empty size, so that an unsuitable material is named as the cause and
        // not an excessive flow.
        if (!res_.noDownpipeOfType.isEmpty()) {
            r += u"  × "_s + res_.noDownpipeOfType +
                 u"不能用作立管，请选用塑料管、铸铁管或钢管！"_s + kCrLf + kCrLf;
            return;
        }
        if (d_.A_立管管径.trimmed().isEmpty()) {
            r += u"  × 雨水流量超出立管最大管径排水能力！！"_s + kCrLf + kAddPipes + kCrLf + kCrLf;
            return;
        }
        // A_立管管径 already holds prefix and diameter in one text, so no prefix is added as for the
        // other pipes.
        r += Pad(u"  最小管径 = "_s + d_.A_立管管径, kColumnPx);
        r += u"排水能力 = "_s + R2(d_.A_立管排水能力_ls) + u"(L/s)"_s + kCrLf + kCrLf;
    }

    void WriteLastBlock() {
        QString& r = r_;
        const bool ditch = IsDitch(d_.A_管道材质);
        const bool open = IsOpenDitch(d_.A_管道材质);
        // In the roof modes the heading is that of the outlet pipe even when a ditch was chosen;
        // the body below still follows the kind of conduit.
        if (res_.mode != CalcMode::OutdoorEstimate)
            r += u"[排出管计算(充满度1.0)]"_s;
        else if (!ditch)
            r += u"[管道计算(充满度1.0)]"_s;
        else
            r += open ? u"[明沟计算]"_s : u"[暗沟计算(充满度1.0)]"_s;
        r += kCrLf;

        // One flag serves pipe and ditch alike, so it is tested before the two are told apart.
        if (!d_.A_横管状态) {
            r += kTooMuchForPipe + kCrLf + kAddPipes + kCrLf + kCrLf;
        } else if (!ditch) {
            r += Pad(u"  最小管径 = "_s + d_.A_横管管径前缀 + G(d_.A_横管管径), kColumnPx);
            r += Pad(u"排水能力 = "_s + R2(d_.A_横管排水能力_ls) + u"(L/s)"_s, kColumnPx);
            r += u"流速 = "_s + R2(d_.A_横管流速_ms) + u"(m/s)"_s + kCrLf + kCrLf;
        } else {
            // Open and covered ditches both keep their depth in A_明沟水深_m; only the label differs.
            r += Pad((open ? u"    明沟水深 = "_s : u"    暗沟深度 = "_s) + R3(d_.A_明沟水深_m) +
                         u"(m)"_s,
                     kColumnPx);
            // The last column of its line: padded as always, no gap after it.
            r += PadToTextWidth(u"    排水能力 = "_s + R2(d_.A_明沟最大流量_ls) + u"(L/s)"_s,
                                kColumnPx, u' ', metric_) +
                 kCrLf;
            r += u"    流速 = "_s + R2(d_.A_明沟流速_ms) + u"(m/s)"_s + kCrLf + kCrLf;
        }
    }

    const CalcResult& res_;
    const TAllData& d_;
    const TextMetric& metric_;
    // A member and not a local of WriteAll, so that the text survives a throw and Write can return
    // it.
    QString r_;
};

} // namespace

// A new writer for each report, since the text is only ever appended to and a second Write would
// start with the first one's text if its table or formula parts came before the reset in WriteAll.
CalcReport WriteCalcReport(const CalcResult& result, const TextMetric& metric) {
    return ReportWriter(result, metric).Write();
}
