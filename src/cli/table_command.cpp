#include "cli/table_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/curves/intensity_table.h"
#include "engine/curves/intensity_table_text.h"
#include "storage/books/intensity_table_book.h"
#include "storage/formulas/city_formulas.h"

#include <QCommandLineParser>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// "1,2,5": positive numbers separated by commas; nullopt after saying what is wrong.
std::optional<QList<double>> NumberList(const QString& option, const QString& text) {
    QList<double> values;
    for (const QString& piece : text.split(u',')) {
        const std::optional<double> v = ParseNumber(piece);
        if (!v || !(*v > 0) || !std::isfinite(*v)) {
            Usage(u"-"_s + option, u"-"_s + option + u" 应是以逗号分隔的正数："_s + text);
            return std::nullopt;
        }
        if (!values.contains(*v))
            values.append(*v);
    }
    return values;
}

int Run(CliSession& session, const QCommandLineParser& args) {
    const QString province = args.value(u"province"_s).trimmed();
    const QString city = args.value(u"city"_s).trimmed();
    if (!LoadProvinceCatalogue(session.Database(), session.UserFormulas()).Contains(province))
        return Usage(u"未知的省/直辖市："_s + province);
    if (!LoadCityCatalogue(session.Database(), session.UserFormulas(), province).Contains(city))
        return Usage(province + u"没有城市："_s + city);

    IntensityTableRequest request;
    request.province = province;
    request.city = city;
    for (const auto& [name, target] :
         {std::pair{u"P"_s, &request.periods_y}, std::pair{u"t"_s, &request.durations_min}}) {
        if (!args.isSet(name))
            continue;
        const std::optional<QList<double>> values = NumberList(name, args.value(name));
        if (!values)
            return kUsage;
        *target = *values;
    }
    IntensityUnit unit = IntensityUnit::LSha;
    if (args.isSet(u"unit"_s)) {
        const std::optional<IntensityUnit> given = UnitFromText(args.value(u"unit"_s));
        if (!given)
            return Usage(u"--unit"_s, u"--unit 只能是 L/s.ha、mm/min 或 mm/h"_s);
        unit = *given;
    }
    if (int(args.isSet(u"csv"_s)) + int(args.isSet(u"json"_s)) + int(args.isSet(u"xlsx"_s)) > 1)
        return Usage(u"--csv、--json 和 --xlsx 只能选一个"_s);
    const QString xlsxPath = args.value(u"xlsx"_s);
    if (args.isSet(u"xlsx"_s) && xlsxPath.trimmed().isEmpty())
        return Usage(u"--xlsx"_s, u"--xlsx 需要文件名"_s);
    if (const Status writable = CheckOutputFiles(args, {{u"xlsx"_s, u" xlsx 文件"_s}}); !writable)
        return Refuse(writable.error(), false);

    // The formula list as the main window fills it, and the formula picked in it.
    const CityFormulaList formulas =
        LoadCityFormulas(session.Database(), session.UserFormulas(), province, city);
    const std::optional<AutoCityRule> autoCity = session.Store().AutoCity(province, city);
    FormulaItems items = MakeFormulaItems(formulas, autoCity.has_value());
    bool mainFormulaFirst = args.isSet(u"main-formula-first"_s);
    if (mainFormulaFirst && autoCity) {
        if (!HasGeneralFormula(*autoCity)) {
            Err(province + u'-' + city + u" 不包含总公式!\r\n总公式优先选项已取消！"_s);
            mainFormulaFirst = false;
        } else {
            KeepMainFormulasFirst(formulas, items);
        }
    }
    int picked = items.texts.isEmpty() ? -1 : 0;
    if (args.isSet(u"formula"_s)) {
        bool ok = false;
        const int number = args.value(u"formula"_s).trimmed().toInt(&ok);
        if (!ok || number < 1 || number > items.texts.size())
            return Usage(u"--formula"_s,
                         u"公式编号应在1到"_s + QString::number(items.texts.size()) + u"之间"_s);
        picked = number - 1;
        if (autoCity && !mainFormulaFirst)
            Err(u"提示："_s + province + u'-' + city +
                u"的公式按P和t自动选择，--formula 只在 --main-formula-first 时起作用"_s);
    }
    request.formulas = &formulas;
    request.picked = picked >= 0 && items.formulas[picked] >= 0
                         ? formulas[size_t(items.formulas[picked])].get()
                         : nullptr;
    request.mainFormulaFirst = mainFormulaFirst;

    const IntensityTable table = ComputeIntensityTable(request, session.Store());
    if (args.isSet(u"xlsx"_s)) {
        if (!table.HasAnyValue()) {
            Err(province + u'-' + city + u"：没有对应的公式，未写出文件"_s);
            return kNoResult;
        }
        const QString choice = FormulaChoiceText(
            autoCity && !mainFormulaFirst, request.picked ? request.picked->A_title : QString());
        if (const auto error = SaveIntensityTableBook(table, unit, choice, xlsxPath)) {
            Err(*error);
            return kNoResult;
        }
        return 0;
    }
    if (args.isSet(u"json"_s))
        OutJson(IntensityTableJson(table, unit));
    else if (args.isSet(u"csv"_s))
        Out(IntensityTableCsv(table, unit));
    else
        Out(IntensityTableText(table, unit));
    if (!table.HasAnyValue()) {
        Err(province + u'-' + city + u"：没有对应的公式"_s);
        return kNoResult;
    }
    return 0;
}

} // namespace

int RunTableCommand(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"暴雨强度查算表：按与计算相同的公式选择（区间公式、按P-t自动选择、插值、查表），"
        u"列出各重现期、各降雨历时的暴雨强度；没有对应公式的格子为空（-）"_s);
    args.addHelpOption();
    args.addOption({u"province"_s, u"省/直辖市"_s, u"name"_s});
    args.addOption({u"city"_s, u"市/地"_s, u"name"_s});
    args.addOption({u"P"_s,
                    u"重现期P(年)，以逗号分隔；默认1,2,3,5,10,20,30,50,100中该城市公式适用的"_s,
                    u"list"_s});
    args.addOption({u"t"_s, u"降雨历时t(分钟)，以逗号分隔；默认5至180，公式适用更长时加240至1440"_s,
                    u"list"_s});
    args.addOption({u"unit"_s, u"单位：L/s.ha（默认）、mm/min、mm/h"_s, u"unit"_s});
    args.addOption({u"csv"_s, u"以CSV输出"_s});
    args.addOption({u"json"_s, u"以JSON输出（全精度，并注明每格的来源）"_s});
    args.addOption({u"xlsx"_s, u"写成Excel工作簿（附所用公式的出处），不在屏幕输出"_s, u"file"_s});
    args.addOption({u"formula"_s, u"公式编号（从1起，如公式列表所示）"_s, u"number"_s});
    args.addOption({u"main-formula-first"_s, u"总公式优先，取消自动选择"_s});
    args.addOption({u"user-formulas"_s, u"自定义暴雨强度公式文件"_s, u"file"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件"_s, u"file"_s});
    if (const auto exit = ParseCommandLine(args, QStringList{u"raindesk-cli table"_s} + arguments))
        return *exit;
    if (!args.positionalArguments().isEmpty())
        return Usage(u"未知的参数："_s + args.positionalArguments().join(u' '));
    if (!args.isSet(u"province"_s) || !args.isSet(u"city"_s))
        return Usage(u"用法：raindesk-cli table --province .. --city .. [-P 列表] [-t 列表] "
                     u"[--unit L/s.ha|mm/min|mm/h] [--csv|--json|--xlsx 文件]"_s);

    const FileLocations locations = LocationsFromOptions(args);
    CliSession session(locations);
    if (!session.Start())
        return kNoResult;
    try {
        return Run(session, args);
    } catch (const RainError& e) {
        Err(u"出错："_s + e.message());
        return kNoResult;
    }
}
