#include "cli/storm_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "engine/storm/chicago_storm.h"
#include "models/design_intensity.h"
#include "storage/books/sheet_book.h"
#include "storage/books/workbook_parts.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// The step's mean intensity in the other units, with the storm's q = 167·i.
StormIntensityUnits Units(const StormStep& step) {
    return StormUnits(step.intensity_mmmin);
}

QStringList Headers() {
    return {u"时段"_s,       u"起(min)"_s,        u"止(min)"_s, u"强度(mm/min)"_s,
            u"强度(mm/h)"_s, u"强度(L/(s·ha))"_s, u"雨量(mm)"_s};
}

// Each step as the table shows it: times as given, intensities and depths to their decimals.
QList<QStringList> Rows(const ChicagoStorm& storm) {
    QList<QStringList> rows;
    for (qsizetype k = 0; k < storm.steps.size(); ++k) {
        const StormStep& s = storm.steps[k];
        const StormIntensityUnits u = Units(s);
        rows.append({QString::number(k + 1), FormatG(s.start_min), FormatG(s.end_min),
                     FormatDecimals(4, s.intensity_mmmin), FormatDecimals(3, u.mmh),
                     FormatDecimals(3, u.lsha), FormatDecimals(3, s.depth_mm)});
    }
    return rows;
}

QString MethodText(StormStepMethod method) {
    return method == StormStepMethod::DepthConserving
               ? u"各时段雨量为累计雨量之差，总雨量等于公式在 T 内的雨量"_s
               : u"各时段雨量为时段末的瞬时强度乘以时段长（end-point），总雨量与公式略有出入"_s;
}

} // namespace

int RunStormCommand(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"芝加哥雨型：按城市的暴雨强度公式生成设计降雨过程（各时段强度与雨量）"_s);
    args.addHelpOption();
    args.addOption({u"province"_s, u"省/直辖市"_s, u"name"_s});
    args.addOption({u"city"_s, u"城市"_s, u"name"_s});
    args.addOption({u"formula"_s, u"公式编号（从1起，按公式列表）"_s, u"number"_s});
    args.addOption({u"main-formula-first"_s,
                    u"总公式优先：按P和t自动选择公式的城市也按 --formula 所选的公式生成"_s});
    args.addOption({u"P"_s, u"重现期P(年)"_s, u"years"_s, u"5"_s});
    args.addOption({u"duration"_s, u"降雨总历时T(min)"_s, u"minutes"_s, u"120"_s});
    args.addOption({u"step"_s, u"时间步长Δt(min)，须整除T"_s, u"minutes"_s, u"5"_s});
    args.addOption({u"peak"_s, u"雨峰位置系数r，0<r<1"_s, u"r"_s, u"0.4"_s});
    args.addOption({u"method"_s, u"depth（默认，雨量守恒）或 end-point（时段末瞬时强度×Δt）"_s,
                    u"method"_s, u"depth"_s});
    args.addOption(
        {u"extrapolate"_s, u"允许在公式的适用范围（重现期、历时）以外生成，输出注明外推"_s});
    args.addOption({u"csv"_s, u"以CSV输出"_s});
    args.addOption({u"json"_s, u"以JSON输出（全精度）"_s});
    args.addOption({u"xlsx"_s, u"写出xlsx表"_s, u"file"_s});
    args.addOption({u"user-formulas"_s, u"自定义暴雨强度公式文件"_s, u"file"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件"_s, u"file"_s});
    if (const auto exit = ParseCommandLine(args, QStringList{u"raindesk-cli storm"_s} + arguments))
        return *exit;
    if (!args.isSet(u"province"_s) || !args.isSet(u"city"_s))
        return Usage(u"用法：raindesk-cli storm --province 省 --city 城市 [-P 5] [--duration 120] "
                     u"[--step 5] [--peak 0.4]"_s);

    ChicagoStormInputs inputs;
    double returnPeriod = 0;
    const struct {
        const char16_t* option;
        double* target;
    } numbers[] = {{u"P", &returnPeriod},
                   {u"duration", &inputs.duration_min},
                   {u"step", &inputs.step_min},
                   {u"peak", &inputs.peak}};
    for (const auto& n : numbers) {
        const QString option = QString::fromUtf16(n.option);
        const std::optional<double> value = ParseNumber(args.value(option));
        if (!value)
            return Usage(OptionName(option),
                         OptionName(option) + u" 应为数：“"_s + args.value(option) + u"”"_s);
        *n.target = *value;
    }
    if (!(returnPeriod > 0))
        return Usage(u"-P"_s, u"重现期P应为正数"_s);
    const QString method = args.value(u"method"_s);
    if (method == u"end-point"_s)
        inputs.method = StormStepMethod::EndPoint;
    else if (method != u"depth"_s)
        return Usage(u"--method"_s, u"--method 只能是 depth 或 end-point"_s);
    int formula = 0;
    if (args.isSet(u"formula"_s)) {
        bool ok = false;
        formula = args.value(u"formula"_s).toInt(&ok);
        if (!ok || formula < 1)
            return Usage(u"--formula"_s, u"--formula 应为从1起的公式编号"_s);
    }
    const bool json = args.isSet(u"json"_s);
    const auto fail = [json](const Error& error) { return Refuse(error, json); };
    // Before any formula is looked at: the storm's own steps, named as typed.
    if (const Status steps = CheckChicagoStormInputs(inputs, {args.value(u"duration"_s).trimmed(),
                                                              args.value(u"step"_s).trimmed(),
                                                              args.value(u"peak"_s).trimmed()});
        !steps) {
        // The option at fault, as a script reads the field.
        Error error = steps.error();
        error.field = error.code == ErrorCode::StormPeakOutOfRange ? u"--peak"_s
                      : error.code == ErrorCode::StormDurationNotPositive ||
                              error.code == ErrorCode::StormDurationTooShort
                          ? u"--duration"_s
                          : u"--step"_s;
        return fail(error);
    }
    if (const Status writable = CheckOutputFiles(args, {{u"xlsx"_s, u" xlsx 文件"_s}}); !writable)
        return fail(writable.error());

    const QString province = args.value(u"province"_s).trimmed();
    const QString city = args.value(u"city"_s).trimmed();
    // P as the main calculation takes it for the city: 1e308 would make a storm of 674 mm/h.
    if (const Status period =
            CheckStormReturnPeriod(returnPeriod, city, args.value(u"P"_s).trimmed());
        !period)
        return fail(period.error());

    CliSession session(LocationsFromOptions(args));
    if (!session.Start())
        return kNoResult;
    Result<std::unique_ptr<DesignIntensity>> made = DesignIntensity::For(
        session.Database(), session.UserFormulas(), session.Store(), session.Pipes(), province,
        city, formula, args.isSet(u"main-formula-first"_s), returnPeriod, 0);
    if (!made)
        return fail(made.error());
    DesignIntensity& intensity = **made;
    // A pick set aside is told with this command's own option for 总公式优先.
    QStringList pickNotices;
    for (const Error& notice : intensity.PickNoticeErrors())
        pickNotices << (notice.code == ErrorCode::FormulaPickSetAside
                            ? Error::Of(ErrorCode::FormulaPickSetAsideInStorm, notice.field,
                                        notice.args)
                                  .Text()
                            : notice.Text());
    for (const QString& notice : pickNotices)
        Err(notice);
    if (const Status pinned = intensity.PinFormulaAt(inputs.duration_min); !pinned)
        return fail(pinned.error());
    const QString notice = intensity.PinnedRangeNotice();
    if (!notice.isEmpty() && !args.isSet(u"extrapolate"_s)) {
        const Error outside = Error::Of(ErrorCode::StormOutsideFormulaRange, {}, {notice});
        if (json)
            OutJsonError(outside);
        Err(outside.Text() + u"（--extrapolate）"_s);
        return kNoResult;
    }
    const Result<ChicagoStorm> storm =
        MakeChicagoStorm(inputs, [&intensity](double t) { return intensity.MmPerMinute(t); });
    if (!storm)
        return fail(storm.error());

    const QString title = province + u'-' + city + u" 芝加哥雨型"_s;
    const QStringList lines{
        u"暴雨强度公式："_s + intensity.FormulasUsed().join(u"；"_s),
        u"重现期P：%1 年；降雨总历时T：%2 min；时间步长Δt：%3 min；雨峰位置系数r：%4；雨峰时刻：%5 min"_s
            .arg(FormatG(returnPeriod), FormatG(inputs.duration_min), FormatG(inputs.step_min),
                 FormatG(inputs.peak), FormatG(storm->peakTime_min)),
        u"方法："_s + MethodText(inputs.method)};
    QStringList headLines = lines;
    if (!notice.isEmpty())
        headLines << notice;
    const QString totals = u"合计雨量：%1 mm；公式在 T 内的雨量 T·i(T)：%2 mm"_s.arg(
        FormatDecimals(3, storm->totalDepth_mm), FormatDecimals(3, storm->formulaDepth_mm));
    const QList<QStringList> rows = Rows(*storm);

    if (json) {
        QJsonArray steps;
        for (const StormStep& s : storm->steps) {
            const StormIntensityUnits u = Units(s);
            steps.append(QJsonObject{{u"start_min"_s, s.start_min},
                                     {u"end_min"_s, s.end_min},
                                     {u"intensity_mmmin"_s, s.intensity_mmmin},
                                     {u"intensity_mmh"_s, u.mmh},
                                     {u"intensity_lsha"_s, u.lsha},
                                     {u"depth_mm"_s, s.depth_mm}});
        }
        OutJson(QJsonObject{
            {u"province"_s, province},
            {u"city"_s, city},
            {u"formulas"_s, QJsonArray::fromStringList(intensity.FormulasUsed())},
            {u"returnPeriod_y"_s, returnPeriod},
            {u"duration_min"_s, inputs.duration_min},
            {u"step_min"_s, inputs.step_min},
            {u"peak"_s, inputs.peak},
            {u"method"_s, method},
            {u"peakTime_min"_s, storm->peakTime_min},
            {u"totalDepth_mm"_s, storm->totalDepth_mm},
            {u"formulaDepth_mm"_s, storm->formulaDepth_mm},
            {u"notice"_s, notice},
            {u"notices"_s,
             QJsonArray::fromStringList(pickNotices +
                                        (notice.isEmpty() ? QStringList() : QStringList{notice}))},
            {u"steps"_s, steps}});
    } else if (args.isSet(u"csv"_s)) {
        if (!notice.isEmpty())
            Err(notice); // the table itself stays data only
        Out(Headers().join(u',') + u'\n');
        for (const QStringList& row : rows)
            Out(row.join(u',') + u'\n');
    } else if (!args.isSet(u"xlsx"_s)) {
        Out(title + u'\n' + headLines.join(u'\n') + u'\n' + Headers().join(u'\t') + u'\n');
        for (const QStringList& row : rows)
            Out(row.join(u'\t') + u'\n');
        Out(totals + u'\n');
    }

    if (args.isSet(u"xlsx"_s)) {
        SheetBook book;
        book.sheetName = u"芝加哥雨型"_s;
        book.title = title;
        const SheetCellStyle header{.bold = true, .boxed = true, .centered = true};
        book.rows.append({SheetCell::Text(title, {.bold = true})});
        for (const QString& line : headLines)
            book.rows.append({SheetCell::Text(line)});
        QList<SheetCell> head;
        for (const QString& h : Headers())
            head.append(SheetCell::Text(h, header));
        book.rows.append(head);
        book.frozenRows = int(book.rows.size());
        const int decimals[] = {0, -1, -1, 4, 3, 3, 3};
        for (const QStringList& row : rows) {
            QList<SheetCell> cells;
            for (int c = 0; c < row.size(); ++c)
                cells.append(SheetCell::Number(ParseNumber(row[c]).value_or(0),
                                               {.boxed = true, .decimals = decimals[c]}));
            book.rows.append(cells);
        }
        book.rows.append({SheetCell::Text(totals)});
        book.columnWidths = {6, 9, 9, 14, 13, 15, 11};
        const std::optional<QByteArray> zip = ZipParts(BuildSheetBook(book));
        if (!zip)
            return fail(Error::Message(u"雨型表打包不成功"_s));
        if (const auto error = WriteWorkbookFile(*zip, args.value(u"xlsx"_s)))
            return fail(Error::Message(*error));
    }
    return 0;
}
