/*
 * Runs the calculation self-test from the command line, over everything or a chosen province and
 * city. Names are checked against the catalogues before the run, so a mistyped one ends as a usage
 * error. RunSelfTest then works on pointers into the started session and reports back through a
 * callback that redraws a single progress line. That line is cleared before the error log and
 * totals are printed, and the exit code follows from whether the error list is empty.
 */
#include "cli/self_test_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "common/rain_error.h"
#include "common/text_metric.h"
#include "models/self_test.h"
#include "storage/formulas/city_formulas.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Also returned when the session does not start or a catalogue cannot be loaded, not just for
// failed calculations.
constexpr int kErrors = 1;
// The progress line is redrawn at most this often, so that drawing it costs nothing measurable.
constexpr qint64 kProgressInterval_ms = 200;

// The progress line goes to a terminal only: a log redirected to a file stays clean.
class ProgressLine {
public:
    ProgressLine() : enabled_(isatty(fileno(stderr)) != 0) {}

    // Returns true whether or not it drew, so a skipped redraw looks the same to the caller as a
    // drawn one.
    bool Show(const SelfTestProgress& p) {
        // After a draw at 0 ms, a call at 150 ms is skipped and one at 210 ms draws again.
        if (!enabled_ || p.elapsed_ms - shown_ms_ < kProgressInterval_ms)
            return true;
        shown_ms_ = p.elapsed_ms;
        // The carriage return goes back to the line start and the escape sequence erases to its
        // end, so a shorter caption leaves no tail of a longer one.
        const QString line = u"\r\x1b[K"_s + p.Caption() + u" 重现期="_s + QString::number(p.P) +
                             u" "_s + p.province + u"--"_s + p.city + u" 出错:"_s +
                             QString::number(p.errors);
        const QByteArray utf8 = line.toUtf8();
        std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stderr);
        std::fflush(stderr);
        drawn_ = true;
        return true;
    }

    void Clear() {
        // Without this check a redirected stderr would receive the escape sequence although no
        // line was ever drawn.
        if (drawn_)
            std::fputs("\r\x1b[K", stderr);
    }

private:
    bool enabled_;
    bool drawn_ = false;
    // Starts one interval in the past so that a first call at 0 ms draws: 0 - (-200) is 200, which
    // is not below the interval.
    qint64 shown_ms_ = -kProgressInterval_ms;
};

} // namespace

int RunSelfTestCommand(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"全部测试：对每个省、城市和公式，重现期1–20、25–50年，降雨历时1–120分钟逐一计算，"
        u"列出每个出错的计算，最后给出计算次数、用时和每秒计算次数。"_s);
    args.addHelpOption();
    args.addOption({u"province"_s, u"只测试这个省/直辖市"_s, u"name"_s});
    args.addOption({u"city"_s, u"只测试这个市/地（需要 --province）"_s, u"name"_s});
    args.addOption({u"mode"_s,
                    u"计算类型：1 屋面单斗重力流（默认），2 屋面多斗重力流，3 室外估算"_s,
                    u"1-3"_s});
    args.addOption({u"user-formulas"_s, u"自定义暴雨强度公式文件"_s, u"file"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件"_s, u"file"_s});
    if (const auto exit =
            ParseCommandLine(args, QStringList{u"raindesk-cli self-test"_s} + arguments))
        return *exit;
    if (!args.positionalArguments().isEmpty()) {
        Err(u"self-test 不需要参数："_s + args.positionalArguments().join(u' '));
        return kUsage;
    }

    SelfTestOptions options;
    options.province = args.value(u"province"_s).trimmed();
    options.city = args.value(u"city"_s).trimmed();
    // Cities are looked up within a province, so a city alone cannot be checked.
    if (args.isSet(u"city"_s) && options.province.isEmpty()) {
        Err(u"--city 需要 --province"_s);
        return kUsage;
    }
    if (args.isSet(u"mode"_s)) {
        const QString mode = args.value(u"mode"_s).trimmed();
        // Compared as text before the cast, so CalcMode receives 1, 2 or 3 and nothing else.
        if (mode != u"1"_s && mode != u"2"_s && mode != u"3"_s) {
            Err(u"计算类型只能是1（屋面单斗重力流）、2（屋面多斗重力流）或3（室外估算）"_s);
            return kUsage;
        }
        options.mode = CalcMode(mode.toInt());
    }

    const FileLocations locations = LocationsFromOptions(args);
    CliSession session(locations);
    if (!session.Start())
        return kErrors;

    try {
        // The city check relies on this one having accepted the province. An unknown name returns
        // kUsage, a RainError during loading kErrors.
        if (!options.province.isEmpty() &&
            !LoadProvinceCatalogue(session.Database(), session.UserFormulas())
                 .Contains(options.province)) {
            Err(u"未知的省/直辖市："_s + options.province);
            return kUsage;
        }
        if (!options.city.isEmpty() &&
            !LoadCityCatalogue(session.Database(), session.UserFormulas(), options.province)
                 .Contains(options.city)) {
            Err(options.province + u"没有城市："_s + options.city);
            return kUsage;
        }
    } catch (const RainError& e) {
        Err(u"出错："_s + e.message());
        return kErrors;
    }

    const TerminalTextMetric metric;
    // Holds plain pointers, so the session and metric must outlive the run.
    const SelfTestData data{&session.Database(), &session.UserFormulas(), &session.Store(),
                            &session.Pipes(), &metric};
    ProgressLine line;
    const SelfTestSummary summary =
        RunSelfTest(data, options, [&](const SelfTestProgress& p) { return line.Show(p); });
    line.Clear();

    // Entries are appended as LogText gives them, with no separator added; without errors the line
    // is the bare heading.
    QString log = u"MemoError"_s;
    for (const SelfTestError& error : summary.errors)
        log += error.LogText();
    Out(log + u"\r\n"_s);
    // Reuses the progress caption for the final totals, with period 0 and empty names because no
    // single calculation is meant.
    const SelfTestProgress last{
        summary.calculations, summary.elapsed_ms, summary.errors.size(), 0, {}, {}};
    Out(last.Caption() + u"\r\n"_s);
    for (const QString& summaryLine : summary.SummaryLines())
        Out(summaryLine + u"\r\n"_s);
    return summary.errors.isEmpty() ? 0 : kErrors;
}
