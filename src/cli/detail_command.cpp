#include "cli/detail_command.h"

#include "cli/cli_output.h"

#include "cli/cli_session.h"
#include "cli/swmm_options.h"
#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/text_metric.h"
#include "common/user_prompts.h"
#include "engine/detail/detailed_calculation.h"
#include "models/main_window_model.h"
#include "models/network_swmm.h"
#include "models/segment_calculator.h"
#include "storage/books/calc_book.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/detail_data_file.h"
#include "storage/files/file_locations.h"
#include "storage/formulas/user_formula_entries.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Keeps the first error or refusal for one message on stderr; the start-up's other messages
// are not this command's business.
class FirstFailurePrompts : public UserPrompts {
public:
    QString TakeFailure() { return std::exchange(failure_, QString()); }
    void ShowMessage(const QString& text, const QString&, MessageIcon icon) override {
        if (icon == MessageIcon::Error)
            Keep(text);
    }
    bool Confirm(const QString&, const QString&) override { return true; }
    void ShowBalloon(const QString&, const QString& text, int) override { Keep(text); }
    void HideBalloon() override {}
    void FocusControl(const QString&) override {}

private:
    void Keep(const QString& text) {
        if (failure_.isEmpty())
            failure_ = text;
    }
    QString failure_;
};

// Picks a name of the whole catalogue as a user choosing from the list does; false if absent.
bool Choose(MainWindowModel& model, ComboBoxState& box, const PlaceCatalogue& catalogue,
            const QString& name, void (FormulaChoice::*changed)()) {
    if (name.isEmpty())
        return false;
    box.items = catalogue.Names();
    const int index = int(box.items.indexOf(name));
    if (index < 0)
        return false;
    box.Select(index);
    (model.Choice().*changed)();
    return true;
}

// The loaded settings go into the main window as the load of the program puts them there.
void ApplySettings(MainWindowModel& model, const DetailFileSettings& s) {
    MainWindowControls& c = model.Controls();
    if (!s.province.isEmpty() && !Choose(model, c.cbb_Province, model.Choice().ProvinceCatalogue(),
                                         s.province, &FormulaChoice::cbb_ProvinceChange))
        Err(u"提示：文件中的省“"_s + s.province + u"”不在列表中，仍用"_s +
            c.cbb_Province.SelectedText());
    if (!s.city.isEmpty() && !Choose(model, c.cbb_City, model.Choice().CityCatalogue(), s.city,
                                     &FormulaChoice::cbb_CityChange))
        Err(u"提示：文件中的市“"_s + s.city + u"”不在列表中，仍用"_s + c.cbb_City.SelectedText());
    c.EditRepeatYear.text = s.repeatYearText;
    c.EditStormTime.text = s.t1Text;
    const int material = int(c.cbb_Pipe.items.indexOf(s.defaultMaterial));
    if (material >= 0)
        c.cbb_Pipe.Select(material);
    c.chk_CalcByInner.checked = s.byInner;
    c.EditHengGuanPoDu.text = s.defaultSlopeText;
}

DetailFileSettings CurrentSettings(const MainWindowControls& c) {
    return {c.cbb_Province.SelectedText(), c.cbb_City.SelectedText(), c.EditRepeatYear.text,
            c.EditStormTime.text,          c.cbb_Pipe.SelectedText(), c.chk_CalcByInner.checked,
            c.EditHengGuanPoDu.text};
}

void PrintTable(const QList<QStringList>& rows, const DetailRunResult& result) {
    Out(SegmentColumnHeaders().join(u'\t') + u"\n"_s);
    for (const QStringList& row : rows)
        Out(row.join(u'\t') + u"\n"_s);
    Out(u"管(沟)总长度："_s + result.totalLength_m + u" m\n"_s);
    Out(u"区域总面积："_s + result.totalArea_ha + u" ha\n"_s);
}

void PrintJson(const QList<QStringList>& rows, const DetailRunResult& result,
               const MainWindowControls& c) {
    QJsonArray table;
    for (const QStringList& row : rows)
        table.append(QJsonArray::fromStringList(row));
    QJsonObject out;
    out[u"province"_s] = c.cbb_Province.SelectedText();
    out[u"city"_s] = c.cbb_City.SelectedText();
    out[u"headers"_s] = QJsonArray::fromStringList(SegmentColumnHeaders());
    out[u"rows"_s] = table;
    out[u"totalLength_m"_s] = result.totalLength_m;
    out[u"totalArea_ha"_s] = result.totalArea_ha;
    out[u"complete"_s] = result.status == DetailRunResult::Status::Done ||
                         result.status == DetailRunResult::Status::Empty;
    if (!result.message.isEmpty())
        out[u"message"_s] = result.message;
    Out(QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Indented)));
}

int RunDetailCommandUnguarded(const QStringList& arguments);

} // namespace

int RunDetailCommand(const QStringList& arguments) {
    // The file's checks keep the calculation within what it can do; should it still throw, the
    // command says why instead of ending with an uncaught exception.
    try {
        return RunDetailCommandUnguarded(arguments);
    } catch (const RainError& e) {
        Err(Error::Of(ErrorCode::DetailCalculationFault, QString(), {e.message()}).Text());
        return kNoResult;
    }
}

namespace {

int RunDetailCommandUnguarded(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"载入室外详算数据文件，复算（或 --initial 初算），按表格显示的样子输出各管段"_s);
    args.addHelpOption();
    args.addPositionalArgument(u"FILE"_s, u"室外详细计算数据文件（版本1.00、1.10或1.20）"_s);
    args.addOption({u"initial"_s, u"初算：按流量选管径、沟深（默认复算：管径、坡度不变）"_s});
    args.addOption({u"xlsx"_s, u"输出计算书（xlsx）"_s, u"file"_s});
    args.addOption({u"save"_s, u"保存计算后的数据文件（版本1.20）"_s, u"file"_s});
    args.addOption({u"json"_s, u"以JSON输出表格"_s});
    AddSwmmOptions(args, u"管段链（地面取水平的假定标高）"_s);
    args.addOption({u"user-formulas"_s, u"自定义暴雨强度公式文件"_s, u"file"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件"_s, u"file"_s});
    if (const auto exit = ParseCommandLine(args, QStringList{u"raindesk-cli detail"_s} + arguments))
        return *exit;
    if (args.positionalArguments().size() != 1)
        return Usage(
            u"用法：raindesk-cli detail FILE [--initial] [--xlsx OUT] [--save OUT] [--json]"_s);

    // The storm's P defaults to the first segment's, read once the file is loaded.
    const std::optional<SwmmOptions> swmmOptions = ReadSwmmOptions(args, 0);
    if (!swmmOptions)
        return kUsage;
    if (const Status storm = CheckSwmmStorm(*swmmOptions); !storm)
        return Refuse(storm.error(), false);

    DetailFile file;
    if (const auto error = LoadDetailedData(args.positionalArguments().first(), file))
        return Refuse(Error::Message(*error), false);
    // The data file is read in full before --save writes it back.
    if (const Status writable = CheckOutputFiles(
            args,
            {{u"xlsx"_s, u" xlsx 文件"_s},
             {u"swmm"_s, u" SWMM 输入文件"_s},
             {u"save"_s, u"数据文件"_s}},
            {{u"读入的数据文件"_s, args.positionalArguments().first(), u"save"_s}});
        !writable)
        return Refuse(writable.error(), false);

    const FileLocations locations = LocationsFromOptions(args);
    // A segment's refusal comes back as the table's own message, printed once below.
    FirstFailurePrompts tap;
    TerminalTextMetric metric;
    MainWindowModel model(locations, {EmbeddedDatabasePath, FormulaDbPassword()}, tap, metric);
    model.FormCreate();
    if (!model.CompleteStartUp(false)) {
        const QString why = tap.TakeFailure();
        Err(why.isEmpty() ? u"公式数据库无法使用"_s : why);
        return 1;
    }
    MainWindowControls& c = model.Controls();
    CalculationModel& calc = model.Calculation();
    calc.RadioButton1Click(int(CalcMode::OutdoorDetailed));
    ApplySettings(model, file.settings);
    tap.TakeFailure();

    calc.AllData.A_是复算 = !args.isSet(u"initial"_s);
    DetailRunSettings settings;
    settings.t1_min = ParseNumber(c.EditStormTime.text).value_or(0);
    settings.defaultSlopeText = c.EditHengGuanPoDu.text;
    settings.byInner = c.chk_CalcByInner.checked;
    SegmentCalculator calculator(c, model.Choice().CityFormulas(), calc.Store(), calc.Pipes());
    const SegmentList loaded = file.segments;
    const DetailRunResult result = RunDetailedCalculation(
        file.segments, calc.AllData, settings, calculator.Driver(), *model.Pipes().Current());
    // An error outside the segment checks leaves the window's grid as it was before the run, so
    // the values of the run's unfinished records are never shown.
    const bool failed = result.status == DetailRunResult::Status::Error;
    const QList<QStringList> rows =
        RefreshSegmentRows(failed ? loaded : file.segments, c.chk_CalcByInner.checked);
    const bool json = args.isSet(u"json"_s);
    const bool complete = result.status == DetailRunResult::Status::Done ||
                          result.status == DetailRunResult::Status::Empty;
    // Whatever can still be refused is, before the table is printed and the first file written:
    // a refusal prints its error alone.
    std::optional<SwmmOptions> swmm;
    Result<QString> swmmText{QString()};
    QString swmmNotice;
    if (complete && (args.isSet(u"swmm"_s) || args.isSet(u"save"_s)) && file.segments.empty())
        return Refuse(Error::Message(args.isSet(u"swmm"_s) ? u"没有管段，不能写出 SWMM 文件"_s
                                                           : u"没有数据可以保存！"_s),
                      json);
    if (complete && args.isSet(u"swmm"_s)) {
        swmm = ReadSwmmOptions(args, file.segments[0].D_重现期_y);
        const ChainSwmmPlace place = MainWindowPlace(c, settings.t1_min);
        swmmText = ChainSwmmText(
            model.Database(), ReadUserFormulaEntries(model.Choice().UserFormulaLines()),
            calc.Store(), calc.Pipes(), place, file.segments, swmm->stormPeriod_y, swmm->storm,
            swmm->settings, swmm->extrapolate, &swmmNotice);
        if (!swmmText) {
            WriteSwmmText(swmmText, swmmNotice, *swmm, json); // says why
            return 1;
        }
    }
    if (json)
        PrintJson(rows, result, c);
    else
        PrintTable(rows, result);
    if (!complete) {
        Err(result.message); // the table shows how far the run came
        return 1;
    }
    if (args.isSet(u"xlsx"_s)) {
        CalcBookInputs book;
        book.rows = rows;
        book.segments = file.segments;
        book.returnPeriod_y = calc.AllData.A_重现期;
        book.formulaText = calculator.FormulaText();
        book.province = c.cbb_Province.SelectedText();
        book.city = c.cbb_City.SelectedText();
        book.defaultMaterial = c.cbb_Pipe.SelectedText();
        if (const auto error = ExportCalcBook(book, args.value(u"xlsx"_s))) {
            Err(*error); // after the table: stdout holds the table alone
            return kNoResult;
        }
    }
    if (swmm && !WriteSwmmText(swmmText, swmmNotice, *swmm))
        return 1;
    if (args.isSet(u"save"_s)) {
        const DetailFile saved{CurrentSettings(c), file.segments};
        if (const auto error = SaveDetailedData(args.value(u"save"_s), saved)) {
            Err(*error);
            return kNoResult;
        }
    }
    return 0;
}

} // namespace
