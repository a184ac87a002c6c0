// raindesk-cli: the calculator for scripts and for machines without a display. It runs the same
// main window model as the program and prints what the window would show.

#include "app/file_locations.h"
#include "app/main_window_model.h"
#include "cli/cli_prompts.h"
#include "cli/detail_command.h"
#include "cli/tool_commands.h"
#include "design/all_data_json.h"
#include "formula/embedded_database.h"
#include "formula/formula_texts.h"
#include "common/text_metric.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void Out(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stdout);
}

int Fail(const QString& message) {
    const QByteArray utf8 = message.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
    return 2;
}

struct CalcOption {
    const char16_t* name;
    const char16_t* description;
    EditState MainWindowControls::*edit;
};

// The inputs of a calculation, each given as the text typed into its edit box; the program's own
// checks judge them.
const CalcOption kCalcOptions[] = {
    {u"P", u"重现期P(年)", &MainWindowControls::EditRepeatYear},
    {u"t", u"降雨历时t(分钟)", &MainWindowControls::EditStormTime},
    {u"F", u"汇水面积F(m²)", &MainWindowControls::EditFlowArea},
    {u"psi", u"综合径流系数ψ", &MainWindowControls::EditRunoffCoefficient},
    {u"k", u"流量校正系数k", &MainWindowControls::EditFlowK},
    {u"n", u"管道(沟渠)数量n", &MainWindowControls::EditPipeNum},
    {u"slope", u"排出管/室外管道/沟渠坡度(‰)", &MainWindowControls::EditHengGuanPoDu},
    {u"suspended-slope", u"悬吊管坡度(‰)", &MainWindowControls::EditXuanDiaoGuanPoDu},
    {u"ditch-width", u"沟渠底宽(m)", &MainWindowControls::EditGouKuan},
    {u"roughness", u"沟渠粗糙系数", &MainWindowControls::EditGouCuCaoXiShu},
    {u"side-slope", u"边坡系数", &MainWindowControls::EditBianPoXiShu},
};

class Cli {
public:
    Cli(const FileLocations& locations)
        : model_(locations, {WriteEmbeddedDatabase, FormulaDbPassword()}, prompts_, metric_) {}

    bool Start() {
        prompts_.muted = true;
        model_.FormCreate();
        const bool started = model_.CompleteStartUp(false);
        prompts_.muted = false;
        if (!started)
            return false;
        for (const QString& problem : model_.Choice().UserFileProblems())
            Fail(problem);
        return true;
    }

    int Provinces() {
        for (const QString& name : model_.Choice().ProvinceCatalogue().Names())
            Out(name + u"\n"_s);
        return 0;
    }

    int Cities(const QString& province) {
        if (!SelectProvince(province))
            return Fail(u"未知的省/直辖市："_s + province);
        for (const QString& name : model_.Choice().CityCatalogue().Names())
            Out(name + u"\n"_s);
        return 0;
    }

    int Formulas(const QString& province, const QString& city) {
        if (!SelectProvince(province))
            return Fail(u"未知的省/直辖市："_s + province);
        if (!SelectCity(city))
            return Fail(province + u"没有城市："_s + city);
        const MainWindowControls& c = model_.Controls();
        Out(c.Label_Notice.caption + u"\n"_s);
        const FormulaComboState& box = c.ComboBoxFormulaInCity;
        for (int i = 0; i < box.items.size(); ++i) {
            Out(box.items[i] + u"\n"_s);
            const TFormulaObject* f = i < box.itemFormulas.size() ? box.itemFormulas[i] : nullptr;
            if (!f)
                continue;
            TFormulaObject copy = *f;
            BuildFormulaTexts(copy);
            Out(u"    "_s + copy.A_显示公式 + u"\n"_s);
            Out(u"    id="_s + f->id + u" type="_s + QString::number(f->Formula_Type) + u" a1="_s +
                f->a1 + u" c="_s + f->c + u" a1c="_s + f->a1c + u" b="_s + f->b + u" n="_s + f->n +
                u"\n"_s);
            if (!f->A_condition.trimmed().isEmpty())
                Out(u"    适用条件："_s + f->A_condition + u"\n"_s);
            if (!f->A_Area.trimmed().isEmpty())
                Out(u"    适用地区："_s + f->A_Area + u"\n"_s);
            if (!f->A_source.trimmed().isEmpty())
                Out(u"    公式出处："_s + f->A_source + u"\n"_s);
            if (!f->A_url.trimmed().isEmpty())
                Out(u"    网址："_s + f->A_url + u"\n"_s);
        }
        return 0;
    }

    int Calc(const QCommandLineParser& args) {
        MainWindowControls& c = model_.Controls();
        CalculationModel& calc = model_.Calculation();
        bool ok = false;
        const int mode = args.isSet(u"mode"_s) ? args.value(u"mode"_s).toInt(&ok) : (ok = true, 1);
        if (!ok || mode < 1 || mode > 3)
            return Fail(u"计算类型只能是1（屋面单斗重力流）、2（屋面多斗重力流）或3（室外估算）"_s);

        prompts_.muted = true; // the intermediate calculations of the set-up stay quiet
        calc.RadioButton1Click(mode);

        const QString province = args.value(u"province"_s);
        const QString city = args.value(u"city"_s);
        if (!province.isEmpty() && !SelectProvince(province))
            return Fail(u"未知的省/直辖市："_s + province);
        if (!city.isEmpty() && !SelectCity(city))
            return Fail(c.cbb_Province.SelectedText() + u"没有城市："_s + city);

        if (args.isSet(u"main-formula-first"_s)) {
            // A city without a general formula unticks the option again and says so.
            prompts_.muted = false;
            c.chk_ShowMainFOnly.checked = true;
            model_.Choice().chk_ShowMainFOnlyClick();
            prompts_.muted = true;
        }
        for (const CalcOption& option : kCalcOptions) {
            const QString name = QString::fromUtf16(option.name);
            if (args.isSet(name))
                (c.*option.edit).text = args.value(name);
        }
        if (args.isSet(u"by-inner"_s)) {
            const QString v = args.value(u"by-inner"_s).toLower();
            if (v != u"yes"_s && v != u"no"_s)
                return Fail(u"--by-inner 只能是 yes 或 no"_s);
            c.chk_CalcByInner.checked = v == u"yes"_s;
        }
        if (args.isSet(u"material"_s)) {
            const QString material = args.value(u"material"_s);
            int index = int(c.cbb_Pipe.items.indexOf(material));
            bool numeric = false;
            const int number = material.toInt(&numeric);
            if (index < 0 && numeric)
                index = number - 1;
            if (index < 0 || index >= c.cbb_Pipe.items.size())
                return Fail(u"没有这种管材："_s + material + u"（可选："_s +
                            c.cbb_Pipe.items.join(u"、"_s) + u"）"_s);
            c.cbb_Pipe.Select(index);
        }
        calc.cbb_PipeChange();
        if (args.isSet(u"formula"_s)) {
            const int number = args.value(u"formula"_s).toInt(&ok);
            FormulaComboState& box = c.ComboBoxFormulaInCity;
            if (!ok || number < 1 || number > box.items.size())
                return Fail(u"公式编号应在1到"_s + QString::number(box.items.size()) + u"之间"_s);
            box.Select(number - 1);
        }

        prompts_.muted = false;
        prompts_.failed = false;
        calc.MyCalcFuncMain();
        if (args.isSet(u"json"_s)) {
            QJsonObject result;
            result[u"mode"_s] = mode;
            result[u"formula"_s] = c.ComboBoxFormulaInCity.SelectedText();
            result[u"report"_s] = c.Memo_Result;
            result[u"data"_s] = AllDataToJson(calc.AllData);
            Out(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Indented)));
        } else {
            Out(c.Memo_Result);
        }
        return prompts_.failed || c.Memo_Result.isEmpty() ? 1 : 0;
    }

private:
    bool SelectProvince(const QString& name) {
        return Choose(model_.Controls().cbb_Province, model_.Choice().ProvinceCatalogue(), name,
                      &FormulaChoice::cbb_ProvinceChange);
    }

    bool SelectCity(const QString& name) {
        return Choose(model_.Controls().cbb_City, model_.Choice().CityCatalogue(), name,
                      &FormulaChoice::cbb_CityChange);
    }

    // Picks a name from the whole catalogue, as a user choosing from the full list does.
    bool Choose(ComboBoxState& box, const PlaceCatalogue& catalogue, const QString& name,
                void (FormulaChoice::*changed)()) {
        box.items = catalogue.Names();
        const int index = int(box.items.indexOf(name));
        if (index < 0)
            return false;
        box.Select(index);
        (model_.Choice().*changed)();
        return true;
    }

    CliPrompts prompts_;
    TerminalTextMetric metric_;
    MainWindowModel model_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"RainDesk"_s);
    QCoreApplication::setOrganizationName(u"tessaly"_s);
    QCoreApplication::setApplicationVersion(MainWindowModel::ProgramVersion());
    if (argc > 1 && qstrcmp(argv[1], "detail") == 0)
        return RunDetailCommand(QCoreApplication::arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "pipe-tool") == 0)
        return RunPipeToolCommand(app.arguments().mid(2));
    if (argc > 1 && qstrcmp(argv[1], "ditch-tool") == 0)
        return RunDitchToolCommand(app.arguments().mid(2));

    QCommandLineParser args;
    args.setApplicationDescription(
        u"澜衡雨强通 — 暴雨强度与雨水排水计算\n\n"
        u"commands:\n"
        u"  provinces                              list the provinces\n"
        u"  cities --province 北京                  list the cities of a province\n"
        u"  formulas --province 北京 --city 北京     list a city's formulas\n"
        u"  calc [--mode 1|2|3] --province .. --city .. [inputs]   one calculation\n"
        u"  detail FILE [--initial] [--xlsx OUT] [--save OUT] [--json]   detailed calculation\n"
        u"  pipe-tool --flow 10 [--material ..] [--slope ..|--diameter ..]   rain-pipe tool\n"
        u"  ditch-tool [--kind ..] [--depth ..|--flow ..]   open-ditch tool"_s);
    args.addHelpOption();
    args.addVersionOption();
    args.addPositionalArgument(u"command"_s, u"provinces, cities, formulas or calc"_s);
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
    args.process(app);

    const QStringList positional = args.positionalArguments();
    if (positional.size() != 1)
        return Fail(
            u"用法：raindesk-cli provinces | cities | formulas | calc（--help 查看选项）"_s);
    const QString command = positional.first();

    FileLocations locations = ResolveFileLocationsForThisProgram();
    if (args.isSet(u"user-formulas"_s))
        locations.UserFormulaFile = args.value(u"user-formulas"_s);
    if (args.isSet(u"pipes"_s))
        locations.CustomPipeFile = args.value(u"pipes"_s);

    Cli cli(locations);
    if (!cli.Start())
        return 1;
    if (command == u"provinces"_s)
        return cli.Provinces();
    if (command == u"cities"_s) {
        if (!args.isSet(u"province"_s))
            return Fail(u"cities 需要 --province"_s);
        return cli.Cities(args.value(u"province"_s));
    }
    if (command == u"formulas"_s) {
        if (!args.isSet(u"province"_s) || !args.isSet(u"city"_s))
            return Fail(u"formulas 需要 --province 和 --city"_s);
        return cli.Formulas(args.value(u"province"_s), args.value(u"city"_s));
    }
    if (command == u"calc"_s)
        return cli.Calc(args);
    return Fail(u"未知的命令："_s + command);
}
