#include "cli/swmm_options.h"

#include "cli/cli_output.h"
#include "common/number_text.h"
#include "engine/network/network_limits.h"
#include "models/network_swmm.h"
#include "storage/files/swmm_file.h"

using namespace Qt::StringLiterals;

namespace {

// Applies a number option to a setting; false after printing why the value is refused. A width
// of area/1e-320 would be written as "inf", which SWMM cannot read.
bool RangedOption(const QCommandLineParser& args, const QString& name, const QuantityRange& range,
                  double& target) {
    if (!args.isSet(name))
        return true;
    const std::optional<double> value = ParseNumber(args.value(name));
    const QString option = OptionName(name);
    if (!value || !(*value > 0)) {
        Usage(Error::Of(ErrorCode::OptionNotPositive, option, {option, args.value(name)}));
        return false;
    }
    if (!range.Holds(*value)) {
        Usage(Error::Of(ErrorCode::OptionOutOfRange, option,
                        {option, args.value(name), RangeText(range)}));
        return false;
    }
    target = *value;
    return true;
}

// "P,T,Δt,r" with any field left empty for its default; false after printing why not.
bool StormOption(const QString& text, double& returnPeriod, ChicagoStormInputs& storm,
                 StormInputTexts& texts, QString& periodText) {
    const QStringList fields = text.split(u',');
    double* targets[] = {&returnPeriod, &storm.duration_min, &storm.step_min, &storm.peak};
    if (fields.size() > 4) {
        Usage(u"--storm"_s,
              u"--storm 应为 P,T,Δt,r（重现期、总历时、时间步长、雨峰位置系数）：“"_s + text +
                  u"”"_s);
        return false;
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].trimmed().isEmpty())
            continue;
        const std::optional<double> value = ParseNumber(fields[i]);
        if (!value || !(*value > 0)) {
            Usage(u"--storm"_s, u"--storm 的第 %1 项应为正数：“%2”"_s.arg(i + 1).arg(fields[i]));
            return false;
        }
        *targets[i] = *value;
    }
    const auto typed = [&fields](qsizetype i) { return fields.value(i).trimmed(); };
    texts = {typed(1), typed(2), typed(3)};
    periodText = typed(0);
    return true;
}

// "ψ1,ψ2": the runoff coefficients taken as 0 % and 100 % impervious.
bool RunoffRangeOption(const QString& text, SwmmSettings& swmm) {
    const QStringList fields = text.split(u',');
    const std::optional<double> low = fields.size() == 2 ? ParseNumber(fields[0]) : std::nullopt;
    const std::optional<double> high = fields.size() == 2 ? ParseNumber(fields[1]) : std::nullopt;
    if (!low || !high || !(*low >= 0 && *low < *high && *high <= 1)) {
        Usage(u"--swmm-runoff"_s,
              u"--swmm-runoff 应为两个径流系数 ψ1,ψ2，0 ≤ ψ1 < ψ2 ≤ 1：“"_s + text + u"”"_s);
        return false;
    }
    swmm.runoffPervious = *low;
    swmm.runoffImpervious = *high;
    return true;
}

} // namespace

void AddSwmmOptions(QCommandLineParser& args, const QString& what) {
    args.addOption({u"swmm"_s, u"写出"_s + what + u"的 SWMM 5 输入文件（.inp），降雨为芝加哥雨型"_s,
                    u"file"_s});
    args.addOption({u"storm"_s,
                    u"SWMM 的设计降雨 P,T,Δt,r（默认：设计重现期,120,5,0.4；空项取默认）"_s,
                    u"P,T,dt,r"_s});
    args.addOption({u"extrapolate"_s, u"允许设计降雨超出公式的适用范围（文件标题注明外推）"_s});
    args.addOption({u"swmm-flow-length"_s,
                    u"SWMM 子汇水区的地面漫流长度(m)，宽度=面积/长度（默认40）"_s, u"m"_s});
    args.addOption({u"swmm-slope"_s, u"SWMM 子汇水区的地面坡度(%)（默认1）"_s, u"percent"_s});
    args.addOption({u"swmm-runoff"_s,
                    u"SWMM 不透水率 0% 与 100% 对应的径流系数 ψ1,ψ2（默认0.15,0.9）"_s,
                    u"psi1,psi2"_s});
}

std::optional<SwmmOptions> ReadSwmmOptions(const QCommandLineParser& args, double defaultPeriod_y) {
    const bool others = args.isSet(u"storm"_s) || args.isSet(u"swmm-flow-length"_s) ||
                        args.isSet(u"swmm-slope"_s) || args.isSet(u"swmm-runoff"_s) ||
                        args.isSet(u"extrapolate"_s);
    if (others && !args.isSet(u"swmm"_s)) {
        Usage(u"--swmm"_s, u"--storm、--extrapolate、--swmm-flow-length、--swmm-slope 与 "
                           u"--swmm-runoff 要和 --swmm 一起使用"_s);
        return std::nullopt;
    }
    SwmmOptions o;
    o.path = args.value(u"swmm"_s);
    o.stormPeriod_y = defaultPeriod_y;
    o.extrapolate = args.isSet(u"extrapolate"_s);
    if ((args.isSet(u"storm"_s) && !StormOption(args.value(u"storm"_s), o.stormPeriod_y, o.storm,
                                                o.stormTexts, o.stormPeriodText)) ||
        !RangedOption(args, u"swmm-flow-length"_s, network_limits::kOverlandFlowLength,
                      o.settings.overlandFlowLength_m) ||
        !RangedOption(args, u"swmm-slope"_s, network_limits::kSurfaceSlope,
                      o.settings.slope_percent) ||
        (args.isSet(u"swmm-runoff"_s) &&
         !RunoffRangeOption(args.value(u"swmm-runoff"_s), o.settings)))
        return std::nullopt;
    return o;
}

Status CheckSwmmStorm(const SwmmOptions& options, const QString& city) {
    if (options.path.isEmpty())
        return {};
    if (!options.stormPeriodText.isEmpty())
        if (const Status period =
                CheckStormReturnPeriod(options.stormPeriod_y, city, options.stormPeriodText);
            !period) {
            Error error = period.error();
            error.field = u"--storm"_s; // the storm's P, as typed in it
            return error;
        }
    Status checked = CheckChicagoStormInputs(options.storm, options.stormTexts);
    if (!checked) {
        Error error = checked.error();
        error.field = u"--storm"_s; // the storm's T, Δt or r, as typed in it
        return error;
    }
    return {};
}

bool WriteSwmmText(const Result<QString>& text, const QString& notice, const SwmmOptions& options,
                   bool json) {
    if (!text) {
        if (json)
            OutJsonError(text.error());
        Err(text.error().Text() + (text.error().code == ErrorCode::StormOutsideFormulaRange
                                       ? u"（--extrapolate）"_s
                                       : QString()));
        return false;
    }
    if (!notice.isEmpty())
        Err(notice);
    if (const Status written = WriteSwmmFile(options.path, *text); !written) {
        Err(written.error().Text()); // the results are out: stdout holds them alone
        return false;
    }
    return true;
}
