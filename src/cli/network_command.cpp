#include "cli/network_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/swmm_options.h"
#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/network/network_limits.h"
#include "engine/network/network_table.h"
#include "engine/swmm/swmm_input.h"
#include "models/design_intensity.h"
#include "models/network_swmm.h"
#include "storage/books/network_book.h"
#include "storage/drawings/profile_drawing.h"
#include "storage/files/network_file.h"
#include "storage/files/network_tables.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

// A design with flags under --strict: it was written, but it is not a design to hand in.
constexpr int kFlagged = 3;

// The two header lines in one, for the formats that have one line.
QStringList OneLineHeaders() {
    QStringList headers;
    for (const NetworkTableColumn& c : NetworkTableColumns())
        headers << c.group + c.header;
    return headers;
}

QString CsvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    return u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"';
}

void PrintText(const Network& network, const NetworkDesign& design,
               const DesignIntensity& intensity, const NetworkFile& file) {
    Out(file.province + u'-' + file.city + u" 雨水管道水力计算表\n"_s);
    for (const QString& formula : intensity.FormulasUsed())
        Out(u"暴雨强度公式："_s + formula + u"\n"_s);
    for (const QString& notice : intensity.RangeNotices())
        Out(notice + u"\n"_s);
    for (const QString& line : NetworkSettingsLines(network.settings))
        Out(line + u"\n"_s);
    Out(OneLineHeaders().join(u'\t') + u"\n"_s);
    for (const QStringList& row : NetworkTableRows(network, design))
        Out(row.join(u'\t') + u"\n"_s);
}

void PrintCsv(const Network& network, const NetworkDesign& design) {
    QStringList lines;
    const auto line = [](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields)
            quoted << CsvField(f);
        return quoted.join(u',');
    };
    lines << line(OneLineHeaders());
    for (const QStringList& row : NetworkTableRows(network, design))
        lines << line(row);
    Out(lines.join(u'\n') + u'\n');
}

QJsonObject PipeJson(const Network& network, const DesignedPipe& p) {
    const NetworkPipe& pipe = network.pipes[p.pipe];
    QJsonObject o{
        {u"id"_s, pipe.id},
        {u"from"_s, pipe.from},
        {u"to"_s, pipe.to},
        {u"length_m"_s, p.length_m},
        {u"ownArea_ha"_s, p.ownArea_ha},
        {u"upstreamArea_ha"_s, p.upstreamArea_ha},
        {u"totalArea_ha"_s, p.totalArea_ha},
        {u"runoff"_s, p.runoff},
        {u"t1_min"_s, p.t1_min},
        {u"upstreamTime_min"_s, p.upstreamTime_min},
        {u"flowTime_min"_s, p.flowTime_min},
        {u"intensity_lsha"_s, p.intensity_lsha},
        {u"flow_ls"_s, p.flow_ls},
        {u"size"_s, DesignedSizeText(p)},
        {u"slope_permille"_s, p.slope_permille},
        {u"velocity_ms"_s, p.velocity_ms},
        {u"capacity_ls"_s, p.capacity_ls},
        {u"fall_m"_s, p.fall_m},
        {u"groundUp_m"_s, p.groundUp_m},
        {u"groundDown_m"_s, p.groundDown_m},
        {u"invertUp_m"_s, p.invertUp_m},
        {u"invertDown_m"_s, p.invertDown_m},
        {u"crownUp_m"_s, p.crownUp_m},
        {u"crownDown_m"_s, p.crownDown_m},
        {u"coverUp_m"_s, p.coverUp_m},
        {u"coverDown_m"_s, p.coverDown_m},
        {u"depthUp_m"_s, p.depthUp_m},
        {u"depthDown_m"_s, p.depthDown_m},
        {u"sized"_s, p.sized},
        {u"flags"_s, QJsonArray::fromStringList(p.flags)},
    };
    if (p.ditch) {
        o[u"ditchWidth_m"_s] = p.ditchWidth_m;
        o[u"ditchDepth_m"_s] = p.ditchDepth_m;
        o[u"ditchSideSlope"_s] = p.ditchSideSlope;
    } else {
        o[u"nominal_mm"_s] = p.nominal_mm;
        o[u"inner_mm"_s] = p.inner_mm;
    }
    return o;
}

void PrintJson(const NetworkFile& file, const NetworkDesign& design,
               const DesignIntensity& intensity) {
    QJsonArray pipes;
    for (const DesignedPipe& p : design.pipes)
        pipes.append(PipeJson(file.network, p));
    const QJsonObject fileObject = QJsonDocument::fromJson(NetworkFileJson(file)).object();
    QJsonObject out{
        {u"province"_s, file.province},
        {u"city"_s, file.city},
        {u"formulaItem"_s, intensity.ItemText()},
        {u"formulas"_s, QJsonArray::fromStringList(intensity.FormulasUsed())},
        {u"design"_s, fileObject.value(u"design"_s)},
        {u"columns"_s, QJsonArray::fromStringList(OneLineHeaders())},
        {u"pipes"_s, pipes},
        {u"flagCount"_s, design.FlagCount()},
        {u"notices"_s,
         QJsonArray::fromStringList(intensity.PickNotices() + intensity.RangeNotices())},
    };
    OutJson(out);
}

// The flags once more on stderr, where a script or a terminal sees them apart from the table.
void ReportFlags(const Network& network, const NetworkDesign& design) {
    for (const DesignedPipe& p : design.pipes)
        for (const QString& flag : p.flags)
            Err(u"管段 "_s + network.pipes[p.pipe].id + u"："_s + flag);
}

// Applies a number option to a setting; false after printing why the value is refused. With a
// range, a number outside it is refused by naming the range.
bool NumberOption(const QCommandLineParser& args, const QString& name, double& target,
                  const QuantityRange* range = nullptr) {
    if (!args.isSet(name))
        return true;
    const QString option = OptionName(name);
    const std::optional<double> value = ParseNumber(args.value(name));
    if (value && range && !range->Holds(*value)) {
        Usage(Error::Of(ErrorCode::OptionOutOfRange, option,
                        {option, args.value(name), RangeText(*range)}));
        return false;
    }
    if (!value || !(*value > 0)) {
        Usage(Error::Of(ErrorCode::OptionNotPositive, option, {option, args.value(name)}));
        return false;
    }
    target = *value;
    return true;
}

int RunNetworkCommandUnguarded(const QStringList& arguments);

} // namespace

int RunNetworkCommand(const QStringList& arguments) {
    // The number checks keep the calculation within what it can do; should it still throw, the
    // command says why instead of ending with an uncaught exception.
    try {
        return RunNetworkCommandUnguarded(arguments);
    } catch (const RainError& e) {
        Err(Error::Of(ErrorCode::NetworkCalculationFault, QString(), {e.message()}).Text());
        return kNoResult;
    }
}

namespace {

int RunNetworkCommandUnguarded(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"雨水管网设计：按管网文件（或检查井表与管段表）逐段计算流量、管径、坡度与标高，"
        u"输出水力计算表、计算书与纵断面图"_s);
    args.addHelpOption();
    args.addPositionalArgument(u"FILE"_s, u"管网文件（JSON）；--import 时为检查井表与管段表"_s);
    args.addOption({u"import"_s, u"从检查井表和管段表（CSV或xlsx）导入管网"_s});
    args.addOption({u"province"_s, u"省/直辖市（代替文件中的）"_s, u"name"_s});
    args.addOption({u"city"_s, u"城市（代替文件中的）"_s, u"name"_s});
    args.addOption({u"formula"_s, u"公式编号（从1起，按公式列表）"_s, u"number"_s});
    args.addOption({u"main-formula-first"_s,
                    u"总公式优先：按P和t自动选择公式的城市也按 --formula 所选的公式设计"_s});
    args.addOption({u"P"_s, u"重现期P(年)"_s, u"years"_s});
    args.addOption({u"t1"_s, u"地面集水时间t1(min)"_s, u"minutes"_s});
    args.addOption({u"json"_s, u"以JSON输出（全精度）"_s});
    args.addOption({u"csv"_s, u"以CSV输出水力计算表"_s});
    args.addOption({u"xlsx"_s, u"输出计算书（xlsx）"_s, u"file"_s});
    args.addOption({u"save"_s, u"保存管网文件"_s, u"file"_s});
    args.addOption({u"profile"_s, u"纵断面图的起点检查井"_s, u"node"_s});
    args.addOption({u"svg"_s, u"纵断面图（SVG）"_s, u"file"_s});
    args.addOption({u"pdf"_s, u"纵断面图（PDF）"_s, u"file"_s});
    args.addOption({u"dxf"_s, u"纵断面图（DXF）"_s, u"file"_s});
    args.addOption({u"horizontal-scale"_s, u"纵断面图横向比例 1:N（默认1000）"_s, u"N"_s});
    args.addOption({u"vertical-scale"_s, u"纵断面图竖向比例 1:N（默认100）"_s, u"N"_s});
    AddSwmmOptions(args, u"设计管网"_s);
    args.addOption({u"strict"_s, u"有需要注意的问题时以退出码3结束"_s});
    args.addOption({u"user-formulas"_s, u"自定义暴雨强度公式文件"_s, u"file"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件"_s, u"file"_s});
    if (const auto exit =
            ParseCommandLine(args, QStringList{u"raindesk-cli network"_s} + arguments))
        return *exit;
    const QStringList files = args.positionalArguments();
    const bool importing = args.isSet(u"import"_s);
    if (importing ? (files.size() < 1 || files.size() > 2) : files.size() != 1)
        return Usage(u"用法：raindesk-cli network FILE [选项]，或 raindesk-cli network --import "
                     u"检查井表 管段表 --save FILE"_s);

    const bool drawing = args.isSet(u"svg"_s) || args.isSet(u"pdf"_s) || args.isSet(u"dxf"_s);
    if (drawing != args.isSet(u"profile"_s))
        return Usage(u"--profile"_s,
                     u"纵断面图要同时给出 --profile 起点检查井 和 --svg、--pdf 或 --dxf"_s);
    ProfileSettings profileSettings;
    if (!NumberOption(args, u"horizontal-scale"_s, profileSettings.horizontalScale,
                      &network_limits::kDrawingScale) ||
        !NumberOption(args, u"vertical-scale"_s, profileSettings.verticalScale,
                      &network_limits::kDrawingScale))
        return kUsage;

    const bool json = args.isSet(u"json"_s);
    const auto fail = [json](const Error& error) { return Refuse(error, json); };
    NetworkFile file;
    if (importing) {
        const Result<Network> network = files.size() == 1 ? ImportNetworkWorkbook(files.first())
                                                          : ImportNetworkTables(files[0], files[1]);
        if (!network)
            return fail(network.error());
        file.network = *network;
    } else {
        const Result<NetworkFile> read = ReadNetworkFile(files.first());
        if (!read)
            return fail(read.error());
        file = *read;
    }
    if (args.isSet(u"province"_s))
        file.province = args.value(u"province"_s).trimmed();
    if (args.isSet(u"city"_s))
        file.city = args.value(u"city"_s).trimmed();
    if (args.isSet(u"formula"_s)) {
        bool ok = false;
        file.formula = args.value(u"formula"_s).toInt(&ok);
        if (!ok || file.formula < 1)
            return Usage(u"--formula"_s, u"--formula 应为从1起的公式编号"_s);
    }
    if (args.isSet(u"main-formula-first"_s))
        file.mainFormulaFirst = true;
    NetworkDesignSettings& settings = file.network.settings;
    if (!NumberOption(args, u"P"_s, settings.returnPeriod_y, &network_limits::kReturnPeriod) ||
        !NumberOption(args, u"t1"_s, settings.t1_min, &network_limits::kT1))
        return kUsage;
    const std::optional<SwmmOptions> swmm = ReadSwmmOptions(args, settings.returnPeriod_y);
    if (!swmm)
        return kUsage;
    if (const Status storm = CheckSwmmStorm(*swmm, file.city); !storm)
        return fail(storm.error());
    // The network file is read in full before --save writes it back; the tables are not.
    QList<InputFile> inputs;
    if (importing)
        for (const QString& table : files)
            inputs.append({u"导入的表格"_s, table, {}});
    else
        inputs.append({u"读入的管网文件"_s, files.first(), u"save"_s});
    if (const Status writable = CheckOutputFiles(args,
                                                 {{u"save"_s, u"管网文件"_s},
                                                  {u"xlsx"_s, u" xlsx 文件"_s},
                                                  {u"swmm"_s, u" SWMM 输入文件"_s},
                                                  {u"svg"_s, u"纵断面图"_s},
                                                  {u"pdf"_s, u"纵断面图"_s},
                                                  {u"dxf"_s, u"纵断面图"_s}},
                                                 inputs);
        !writable)
        return fail(writable.error());

    const bool wantsDesign = !importing || json || args.isSet(u"csv"_s) || args.isSet(u"xlsx"_s) ||
                             args.isSet(u"swmm"_s) || drawing || !file.city.isEmpty();
    if (!wantsDesign) {
        if (args.isSet(u"save"_s)) {
            if (const Status saved = WriteNetworkFile(args.value(u"save"_s), file); !saved)
                return fail(saved.error());
        }
        return 0;
    }
    if (file.province.isEmpty() || file.city.isEmpty())
        return fail(
            Error::Message(u"管网设计需要省和城市：在管网文件中给出，或用 --province 与 --city"_s));

    if (auto refused = ReturnPeriodFault(file.city, settings.returnPeriod_y))
        return fail(*refused);
    // Everything is designed and made before anything is printed or written, so that a refusal
    // found late (a storm beyond its formula's range, a profile's start) leaves no file and no
    // table behind.
    CliSession session(LocationsFromOptions(args));
    if (!session.Start())
        return kNoResult;
    Result<std::unique_ptr<DesignIntensity>> intensity = DesignIntensity::For(
        session.Database(), session.UserFormulas(), session.Store(), session.Pipes(), file.province,
        file.city, file.formula, file.mainFormulaFirst, settings.returnPeriod_y, settings.t1_min);
    if (!intensity)
        return fail(intensity.error());
    for (const QString& notice : (*intensity)->PickNotices())
        Err(notice);
    const Result<NetworkDesign> design =
        DesignNetwork(file.network, (*intensity)->Function(), *session.Pipes().Current());
    if (!design)
        return fail(design.error());

    std::optional<NetworkProfile> profile;
    if (drawing) {
        const Result<NetworkProfile> path =
            ProfileFrom(file.network, *design, args.value(u"profile"_s).trimmed());
        if (!path)
            return fail(path.error());
        // So is a drawing too large for any paper, before the table is printed.
        if (const Result<ProfileDrawing> laidOut = LayOutProfile(*path, profileSettings); !laidOut)
            return fail(laidOut.error());
        profile = *path;
    }

    QString swmmNotice;
    const Result<QString> swmmText =
        swmm->path.isEmpty()
            ? Result<QString>(QString())
            : NetworkSwmmText(session.Database(), session.UserFormulas(), session.Store(),
                              session.Pipes(), file, *design, swmm->stormPeriod_y, swmm->storm,
                              swmm->settings, swmm->extrapolate, &swmmNotice);
    if (!swmmText) {
        WriteSwmmText(swmmText, swmmNotice, *swmm, json); // says why
        return kNoResult;
    }

    if (args.isSet(u"save"_s)) {
        if (const Status saved = WriteNetworkFile(args.value(u"save"_s), file); !saved)
            return fail(saved.error());
    }
    if (json)
        PrintJson(file, *design, **intensity);
    else if (args.isSet(u"csv"_s)) {
        PrintCsv(file.network, *design);
        for (const QString& notice : (*intensity)->RangeNotices())
            Err(notice); // the table itself stays data only
    } else
        PrintText(file.network, *design, **intensity, file);
    ReportFlags(file.network, *design);

    if (args.isSet(u"xlsx"_s)) {
        const NetworkBookHeading heading{file.province, file.city, (*intensity)->FormulasUsed(),
                                         (*intensity)->RangeNotices()};
        if (const auto error =
                SaveNetworkBook(file.network, *design, heading, args.value(u"xlsx"_s))) {
            Err(*error); // the results are out: stdout holds them alone
            return kNoResult;
        }
    }
    if (!swmm->path.isEmpty() && !WriteSwmmText(swmmText, swmmNotice, *swmm))
        return kNoResult;
    if (profile) {
        const struct {
            const char16_t* option;
            Status (*write)(const QString&, const NetworkProfile&, const ProfileSettings&);
        } writers[] = {
            {u"svg", WriteProfileSvg}, {u"pdf", WriteProfilePdf}, {u"dxf", WriteProfileDxf}};
        for (const auto& w : writers) {
            const QString option = QString::fromUtf16(w.option);
            if (!args.isSet(option))
                continue;
            if (const Status written = w.write(args.value(option), *profile, profileSettings);
                !written) {
                Err(written.error().Text());
                return kNoResult;
            }
        }
    }
    return args.isSet(u"strict"_s) && design->FlagCount() > 0 ? kFlagged : 0;
}

} // namespace
