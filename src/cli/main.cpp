// raindesk-cli: the calculator for scripts and for machines without a display. It lists the
// provinces, cities and formulas and runs one calculation through Calculate, printing the very
// report the main window shows; the other commands have their own files.

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "cli/detail_command.h"
#include "cli/fit_command.h"
#include "cli/formula_table_command.h"
#include "cli/network_command.h"
#include "cli/self_test_command.h"
#include "cli/storm_command.h"
#include "cli/table_command.h"
#include "cli/tool_commands.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/text_metric.h"
#include "engine/design/calculate.h"
#include "engine/design/input_texts.h"
#include "engine/formula/formula_texts.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/report/all_data_json.h"
#include "engine/report/report_writer.h"
#include "models/calculation_model.h"
#include "storage/database/formula_database.h"
#include "storage/formulas/city_formulas.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct CalcOption {
    const char16_t* name;
    const char16_t* description;
    QString CalcInputTexts::*text;
};

// The inputs of a calculation, each given as the text typed into its edit box; the program's own
// checks judge them.
const CalcOption kCalcOptions[] = {
    {u"P", u"重现期P(年)", &CalcInputTexts::repeatYear},
    {u"t", u"降雨历时t(分钟)", &CalcInputTexts::stormTime},
    {u"F", u"汇水面积F(m²)", &CalcInputTexts::flowArea},
    {u"psi", u"综合径流系数ψ", &CalcInputTexts::runoff},
    {u"k", u"流量校正系数k", &CalcInputTexts::flowK},
    {u"n", u"管道(沟渠)数量n", &CalcInputTexts::pipeCount},
    {u"slope", u"排出管/室外管道/沟渠坡度(‰)", &CalcInputTexts::slope},
    {u"suspended-slope", u"悬吊管坡度(‰)", &CalcInputTexts::suspendedSlope},
    {u"ditch-width", u"沟渠底宽(m)", &CalcInputTexts::ditchWidth},
    {u"roughness", u"沟渠粗糙系数", &CalcInputTexts::roughness},
    {u"side-slope", u"边坡系数", &CalcInputTexts::sideSlope},
};

// A name given on the command line: the option's value, the default when the option is absent,
// and an error for an empty value, which would otherwise quietly mean the default.
std::optional<QString> NamedOption(const QCommandLineParser& args, const QString& option,
                                   const QString& fallback) {
    if (!args.isSet(option))
        return fallback;
    const QString value = args.value(option).trimmed();
    if (value.isEmpty()) {
        Usage(OptionName(option), OptionName(option) + u" 不能为空"_s);
        return std::nullopt;
    }
    return value;
}

// A whole number from 1 to count given as text, or nullopt.
std::optional<int> Position(const QString& text, qsizetype count) {
    bool ok = false;
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok || number < 1 || number > count)
        return std::nullopt;
    return int(number);
}

// The item the formula list shows after a calculation: the placeholder it renamed, the formula
// the automatic choice selected, or the one picked.
QString ItemShown(const CalcDisplay& shown, const FormulaItems& items, int picked) {
    if (!shown.placeholderItem.isEmpty())
        return shown.placeholderItem;
    if (shown.chosenFormula >= 0) {
        const qsizetype item = items.formulas.indexOf(shown.chosenFormula);
        if (item >= 0)
            return items.texts[item];
    }
    return items.texts.value(picked);
}

// Why an automatic-choice city has no formula for P and t: the conditions its formulas hold.
QString NoFormulaForPeriodReason(const QString& province, const QString& city,
                                 const CityFormulaList& formulas, const TAllData& record) {
    QStringList conditions;
    for (const auto& formula : formulas)
        if (!formula->A_condition.trimmed().isEmpty())
            conditions.append(formula->A_title + u"："_s + formula->A_condition);
    QString reason = province + u'-' + city + u"没有对应的公式：重现期P="_s +
                     FormatG(record.A_重现期) + u"年、降雨历时t="_s + FormatG(record.A_降雨历时) +
                     u"分钟不在任何公式的适用条件之内"_s;
    if (!conditions.isEmpty())
        reason += u"（"_s + conditions.join(u"；"_s) + u"）"_s;
    return reason;
}

class Commands {
public:
    explicit Commands(CliSession& session) : s_(session) {}

    int Provinces() {
        for (const QString& name : ProvinceCatalogue().Names())
            Out(name + u"\n"_s);
        return 0;
    }

    int Cities(const QString& province) {
        if (!ProvinceCatalogue().Contains(province))
            return Usage(u"未知的省/直辖市："_s + province);
        for (const QString& name : CityCatalogue(province).Names())
            Out(name + u"\n"_s);
        return 0;
    }

    int Formulas(const QString& province, const QString& city) {
        if (!ProvinceCatalogue().Contains(province))
            return Usage(u"未知的省/直辖市："_s + province);
        if (!CityCatalogue(province).Contains(city))
            return Usage(province + u"没有城市："_s + city);
        const CityFormulaList formulas = CityFormulas(province, city);
        const bool automatic = s_.Store().AutoCity(province, city).has_value();
        Out(FormulaListNotice(province, city, formulas.size(), automatic) + u"\n"_s);
        const FormulaItems items = MakeFormulaItems(formulas, automatic);
        for (qsizetype i = 0; i < items.texts.size(); ++i) {
            Out(items.texts[i] + u"\n"_s);
            if (items.formulas[i] >= 0)
                PrintFormula(*formulas[size_t(items.formulas[i])]);
        }
        return 0;
    }

    int Calc(const QCommandLineParser& args);

private:
    PlaceCatalogue ProvinceCatalogue() {
        return LoadProvinceCatalogue(s_.Database(), s_.UserFormulas());
    }
    PlaceCatalogue CityCatalogue(const QString& province) {
        return LoadCityCatalogue(s_.Database(), s_.UserFormulas(), province);
    }
    CityFormulaList CityFormulas(const QString& province, const QString& city) {
        return LoadCityFormulas(s_.Database(), s_.UserFormulas(), province, city);
    }

    static void PrintFormula(const TFormulaObject& f) {
        TFormulaObject copy = f;
        BuildFormulaTexts(copy);
        Out(u"    "_s + copy.A_显示公式 + u"\n"_s);
        Out(u"    id="_s + f.id + u" type="_s + QString::number(f.Formula_Type) + u" a1="_s + f.a1 +
            u" c="_s + f.c + u" a1c="_s + f.a1c + u" b="_s + f.b + u" n="_s + f.n + u"\n"_s);
        if (!f.A_condition.trimmed().isEmpty())
            Out(u"    适用条件："_s + f.A_condition + u"\n"_s);
        if (!f.A_range.trimmed().isEmpty())
            Out(u"    资料范围："_s + f.A_range + u"\n"_s);
        if (!f.A_Area.trimmed().isEmpty())
            Out(u"    适用地区："_s + f.A_Area + u"\n"_s);
        if (!f.A_source.trimmed().isEmpty())
            Out(u"    公式出处："_s + f.A_source + u"\n"_s);
        if (!f.A_url.trimmed().isEmpty())
            Out(u"    网址："_s + f.A_url + u"\n"_s);
    }

    CliSession& s_;
};

int Commands::Calc(const QCommandLineParser& args) {
    const std::optional<int> modeNumber =
        args.isSet(u"mode"_s) ? Position(args.value(u"mode"_s), 3) : std::optional<int>(1);
    if (!modeNumber)
        return Usage(u"--mode"_s,
                     u"计算类型只能是1（屋面单斗重力流）、2（屋面多斗重力流）或3（室外估算）"_s);
    const CalcMode mode = CalcMode(*modeNumber);

    const PlaceCatalogue provinces = ProvinceCatalogue();
    const std::optional<QString> province =
        NamedOption(args, u"province"_s, provinces.Names().value(0));
    if (!province)
        return kUsage;
    if (!provinces.Contains(*province))
        return Usage(u"--province"_s, u"未知的省/直辖市："_s + *province);
    const PlaceCatalogue cities = CityCatalogue(*province);
    const std::optional<QString> city = NamedOption(args, u"city"_s, cities.Names().value(0));
    if (!city)
        return kUsage;
    if (!cities.Contains(*city))
        return Usage(u"--city"_s, *province + u"没有城市："_s + *city);

    // The formula list as the window fills it for this city, and the one picked in it.
    const CityFormulaList formulas = CityFormulas(*province, *city);
    const std::optional<AutoCityRule> autoCity = s_.Store().AutoCity(*province, *city);
    FormulaItems items = MakeFormulaItems(formulas, autoCity.has_value());
    bool mainFormulaFirst = args.isSet(u"main-formula-first"_s);
    if (mainFormulaFirst && autoCity) {
        if (!HasGeneralFormula(*autoCity)) {
            Err(*province + u'-' + *city + u" 不包含总公式!\r\n总公式优先选项已取消！"_s);
            mainFormulaFirst = false;
        } else {
            KeepMainFormulasFirst(formulas, items);
            if (items.texts.isEmpty())
                Err(FormulaListNotice(*province, *city, formulas.size(), true));
        }
    }
    int picked = items.texts.isEmpty() ? -1 : 0;
    if (args.isSet(u"formula"_s)) {
        const std::optional<int> number = Position(args.value(u"formula"_s), items.texts.size());
        if (!number)
            return Usage(u"--formula"_s,
                         u"公式编号应在1到"_s + QString::number(items.texts.size()) + u"之间"_s);
        picked = *number - 1;
        if (autoCity && !mainFormulaFirst)
            Err(u"提示："_s + *province + u'-' + *city +
                u"的公式按P和t自动选择，--formula 只在 --main-formula-first 时起作用"_s);
    }

    // The inputs, as typed into the window's edits; what is not given keeps the mode's default.
    const QStringList materials = s_.Pipes().MaterialList();
    QStringList materialItems = materials;
    ToggleDitchItems(materialItems, IsRoofMode(mode));
    const int defaultPosition = DefaultMaterialPosition(materials, mode);
    QString material = defaultPosition >= 0 ? materialItems[defaultPosition] : QString();
    if (args.isSet(u"material"_s)) {
        const QString wanted = args.value(u"material"_s);
        qsizetype index = materialItems.indexOf(wanted);
        if (index < 0)
            if (const auto number = Position(wanted, materialItems.size()))
                index = *number - 1;
        if (index < 0)
            return Usage(u"--material"_s, u"没有这种管材："_s + wanted + u"（可选："_s +
                                              materialItems.join(u"、"_s) + u"）"_s);
        material = materialItems[index];
    }
    CalcInputTexts texts = ModeDefaultTexts(mode);
    if (autoCity && autoCity->Type() == CalcType::AutoReturnPeriodList && !formulas.empty())
        texts.repeatYear = ReturnPeriodText(*formulas.front());
    for (const CalcOption& option : kCalcOptions) {
        const QString name = QString::fromUtf16(option.name);
        if (args.isSet(name))
            texts.*option.text = args.value(name);
    }
    bool byInner = true;
    if (args.isSet(u"by-inner"_s)) {
        const QString v = args.value(u"by-inner"_s).toLower();
        if (v != u"yes"_s && v != u"no"_s)
            return Usage(u"--by-inner"_s, u"--by-inner 只能是 yes 或 no"_s);
        byInner = v == u"yes"_s;
    }

    CalcInputs inputs;
    inputs.mode = mode;
    inputs.record.Province = *province;
    inputs.record.City = *city;
    inputs.record.A_按内径计算 = byInner;
    const bool json = args.isSet(u"json"_s);
    if (const auto refusal = ReadCalcInputTexts(texts, mode, material, *city,
                                                CaptionsFor(mode, material), inputs.record)) {
        Err(refusal->Message());
        if (json)
            OutJsonError(refusal->ToError());
        return kNoResult;
    }
    inputs.formulas = &formulas;
    inputs.picked = picked >= 0 && items.formulas[picked] >= 0
                        ? formulas[size_t(items.formulas[picked])].get()
                        : nullptr;
    inputs.mainFormulaFirst = mainFormulaFirst;

    const CalcResult result = Calculate(inputs, s_.Store(), *s_.Pipes().Current());
    if (result.outcome == CalcOutcome::Refused) {
        Err(u"出错："_s + result.error);
        if (json)
            OutJsonError(result.failure);
        return kNoResult;
    }
    if (result.outcome == CalcOutcome::NoFormulaPicked)
        Err(u"出错："_s + *province + u'-' + *city + u" 没有可以计算的公式"_s);
    if (result.outcome == CalcOutcome::NoFormulaForPeriod)
        Err(u"出错："_s + NoFormulaForPeriodReason(*province, *city, formulas, result.data));
    const CalcReport report = WriteCalcReport(result, TerminalTextMetric());
    const CalcDisplay display = DisplayAfter(result);
    // The window empties its report then and shows the reason's short form in the formula list
    // and panel, which is what the text output shows too.
    const QString shown = result.outcome == CalcOutcome::NoFormulaPicked ? QString()
                          : result.outcome == CalcOutcome::NoFormulaForPeriod
                              ? display.panelCaption + u"\n"_s
                              : report.text;
    if (json && !report.error.isEmpty()) {
        // A script reads why there is no answer instead of a report that stops half-way.
        OutJsonError(report.failure);
    } else if (json) {
        QJsonObject object;
        object[KeyText(kCalcJsonMode)] = *modeNumber;
        object[KeyText(kCalcJsonFormula)] = ItemShown(display, items, picked);
        object[KeyText(kCalcJsonReport)] =
            result.outcome == CalcOutcome::NoFormulaPicked ? QString() : report.text;
        object[KeyText(kCalcJsonData)] = AllDataToJson(result.data);
        if (!result.rangeNotice.isEmpty())
            object[u"notice"_s] = result.rangeNotice;
        OutJson(object);
    } else {
        Out(shown);
    }
    if (!report.error.isEmpty())
        Err(u"出错："_s + report.error);
    return report.error.isEmpty() && HasAnswer(result) ? 0 : kNoResult;
}

// Qt's own warnings (XDG_RUNTIME_DIR not set, a font it cannot find) are in English and about
// Qt, not about the user's input: the program's messages go through Out and Err, and a fatal
// message still ends the program.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(DropQtMessages);
    // A network's profile drawings set their texts in a system font, which takes the GUI side
    // of Qt; the offscreen platform serves it without a display.
    bool drawsText = false;
    for (int i = 2; i < argc; ++i)
        drawsText =
            drawsText || qstrncmp(argv[i], "--svg", 5) == 0 || qstrncmp(argv[i], "--pdf", 5) == 0;
    if (argc > 1 && qstrcmp(argv[1], "network") == 0 && drawsText) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"RainDesk"_s);
        QCoreApplication::setOrganizationName(u"tessaly"_s);
        QCoreApplication::setApplicationVersion(
            QString::fromLatin1(FormulaDatabase::ProgramVersion));
        return RunNetworkCommand(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"RainDesk"_s);
    QCoreApplication::setOrganizationName(u"tessaly"_s);
    QCoreApplication::setApplicationVersion(QString::fromLatin1(FormulaDatabase::ProgramVersion));
    if (argc > 1 && qstrcmp(argv[1], "network") == 0)
        return RunNetworkCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "storm") == 0)
        return RunStormCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "fit") == 0)
        return RunFitCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "detail") == 0)
        return RunDetailCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "pipe-tool") == 0)
        return RunPipeToolCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "ditch-tool") == 0)
        return RunDitchToolCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "table") == 0)
        return RunTableCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "self-test") == 0)
        return RunSelfTestCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "user-formulas") == 0)
        return RunUserFormulasCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "formulas") == 0 && IsFormulaExport(app.arguments().mid(2)))
        return RunFormulaExportCommand(app.arguments().mid(2));

    QCommandLineParser args;
    args.setApplicationDescription(
        u"澜衡雨强通 — 暴雨强度与雨水排水计算\n\n"
        u"commands:\n"
        u"  provinces                              list the provinces\n"
        u"  cities --province 北京                  list the cities of a province\n"
        u"  formulas --province 北京 --city 北京[I区]   list a city's formulas\n"
        u"  formulas --export OUT.csv|OUT.xlsx [--province .. --city ..] [--user]\n"
        u"        formulas as a table\n"
        u"  user-formulas --import IN.csv|IN.xlsx [--dry-run] [--yes]\n"
        u"        a table of formulas into the user formula file\n"
        u"  calc [--mode 1|2|3] --province .. --city .. [inputs]   one calculation\n"
        u"  detail FILE [--initial] [--xlsx OUT] [--save OUT] [--json]   detailed calculation\n"
        u"        [--swmm OUT.inp [--storm P,T,dt,r] [--extrapolate]]   the chain for SWMM\n"
        u"  network FILE [--json|--csv] [--xlsx OUT] [--save OUT] [--strict]\n"
        u"        [--profile NODE --svg OUT --pdf OUT --dxf OUT]   storm-sewer network design\n"
        u"        [--swmm OUT.inp [--storm P,T,dt,r] [--extrapolate]]   the network for SWMM\n"
        u"  network --import NODES PIPES --save FILE   network from node and pipe tables\n"
        u"  storm --province .. --city .. [-P 5] [--duration 120] [--step 5] [--peak 0.4]\n"
        u"        [--method depth|end-point] [--extrapolate] [--csv|--json|--xlsx OUT]\n"
        u"        Chicago design storm\n"
        u"  fit TABLE [--unit L/(s·ha)|mm/min|mm/h] [--sheet NAME] [--per-period]\n"
        u"        [--json|--csv]   formula fitted to an intensity table\n"
        u"  pipe-tool --flow 10 [--material ..] [--slope ..|--diameter ..]   rain-pipe tool\n"
        u"  ditch-tool [--kind ..] [--depth ..|--flow ..]   open-ditch tool\n"
        u"  table --province .. --city .. [-P ..] [-t ..] [--unit ..]\n"
        u"        [--csv|--json|--xlsx OUT]   intensity table\n"
        u"  self-test [--province ..] [--city ..]   calculate every city, formula, P and t\n\n"
        u"exit codes: 0 a result; 1 a refused input, an error, or no intensity or size found;\n"
        u"2 a usage error or an unknown province, city, material or formula;\n"
        u"3 (network --strict) a design with flags"_s);
    args.addHelpOption();
    args.addVersionOption();
    args.addPositionalArgument(
        u"command"_s,
        u"provinces, cities, formulas or calc; detail, pipe-tool, ditch-tool and table "
        u"take their own options (raindesk-cli table --help; man raindesk-cli)"_s);
    args.addOption({u"province"_s, u"省/直辖市"_s, u"name"_s});
    args.addOption({u"city"_s, u"市/地"_s, u"name"_s});
    args.addOption(
        {u"mode"_s, u"计算类型：1 屋面单斗重力流，2 屋面多斗重力流，3 室外估算"_s, u"1-3"_s});
    args.addOption({u"formula"_s, u"公式编号（从1起，如公式列表所示）"_s, u"number"_s});
    for (const CalcOption& option : kCalcOptions)
        args.addOption(
            {QString::fromUtf16(option.name), QString::fromUtf16(option.description), u"value"_s});
    args.addOption({u"material"_s, u"管道材质或沟渠类型（名称，或从1起的序号）"_s, u"name"_s});
    args.addOption({u"by-inner"_s, u"按内径计算"_s, u"yes|no"_s});
    args.addOption({u"main-formula-first"_s, u"总公式优先，取消自动选择"_s});
    args.addOption({u"json"_s, u"以JSON输出输入和全部计算结果"_s});
    args.addOption({u"user-formulas"_s, u"自定义暴雨强度公式文件"_s, u"file"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件"_s, u"file"_s});
    if (const auto exit = ParseCommandLine(args, app.arguments()))
        return *exit;
    if (args.isSet(u"version"_s)) {
        Out(QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion() +
            u'\n');
        return 0;
    }

    const QStringList positional = args.positionalArguments();
    if (positional.size() != 1)
        return Usage(
            u"用法：raindesk-cli provinces | cities | formulas | user-formulas | calc | detail | "
            u"network | storm | fit | pipe-tool | ditch-tool | table | self-test（--help 查看选项）"_s);
    const QString command = positional.first();
    const QStringList known = {u"provinces"_s, u"cities"_s, u"formulas"_s, u"calc"_s};
    if (!known.contains(command))
        return Usage(u"未知的命令："_s + command);
    if (command == u"cities"_s && !args.isSet(u"province"_s))
        return Usage(u"cities 需要 --province"_s);
    if (command == u"formulas"_s && (!args.isSet(u"province"_s) || !args.isSet(u"city"_s)))
        return Usage(u"formulas 需要 --province 和 --city"_s);
    // A design for a place nobody named would quietly be the first province's first city.
    if (command == u"calc"_s && (!args.isSet(u"province"_s) || !args.isSet(u"city"_s)))
        return Usage(u"calc 需要 --province 和 --city"_s);

    const FileLocations locations = LocationsFromOptions(args);

    CliSession session(locations);
    if (!session.Start())
        return kNoResult;
    Commands commands(session);
    try {
        if (command == u"provinces"_s)
            return commands.Provinces();
        if (command == u"cities"_s)
            return commands.Cities(args.value(u"province"_s));
        if (command == u"formulas"_s)
            return commands.Formulas(args.value(u"province"_s), args.value(u"city"_s));
        return commands.Calc(args);
    } catch (const RainError& e) {
        Err(u"出错："_s + e.message());
        return kNoResult;
    }
}
