/*
 * Calculates a storm pipe or a ditch from command line options by driving the calculator models as
 * their forms would be driven. Each command checks its options, opens its model with the prompts
 * muted, writes the inputs into the model's edits, lists and radio buttons, calls the handlers and
 * reads the answer from a label and from Result(). The order matters: inputs are written after the
 * opening step and after the handlers that could change them, and before the calculation. The
 * answer goes out as a line or as JSON.
 */
#include "cli/tool_commands.h"

#include "cli/cli_output.h"

#include "cli/cli_prompts.h"
#include "common/rain_error.h"
#include "models/pipe_calc_model.h"
#include "models/rect_ditch_calc_model.h"
#include "storage/database/formula_database.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/file_locations.h"
#include "storage/files/pipe_catalogue.h"

#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// An item chosen by its text or by its number from 1; -1 when neither fits.
int ChooseItem(const QStringList& items, const QString& wanted) {
    // The text wins over the number, so an item whose text is itself a number is found by that
    // text. Otherwise, with four items, "3" gives index 2 and "5" gives -1.
    int index = int(items.indexOf(wanted));
    bool numeric = false;
    const int number = wanted.toInt(&numeric);
    if (index < 0 && numeric && number >= 1 && number <= items.size())
        index = number - 1;
    return index;
}

// The index is also the row selected in the models' flow unit lists, so this order must match
// theirs. The comparison is case-sensitive, and an unknown unit gives -1.
int FlowUnitIndex(const QString& unit) {
    const QStringList units{u"L/s"_s, u"m3/s"_s, u"m3/h"_s};
    return int(units.indexOf(unit));
}

// The formula database the pipe tool reads its materials from.
class ToolDatabase {
public:
    // The pointer returned is to the member, so it is valid only as long as this object lives. On
    // failure it is null; the message is set here when opening fails, and is left to
    // EmbeddedDatabasePath when there is no path.
    FormulaDatabase* Open(QString* error) {
        const QString path = EmbeddedDatabasePath(error);
        if (path.isEmpty())
            return nullptr;
        if (auto failure = database_.Open(path, FormulaDbPassword())) {
            *error = failure->UserText();
            return nullptr;
        }
        return &database_;
    }

private:
    FormulaDatabase database_;
};

} // namespace

// Only --flow is required. With --slope, or its default of 10, the model looks for a diameter;
// --diameter turns the question round and asks for the slope.
int RunPipeToolCommand(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"雨水管优化计算：已知管道坡度求管径，或（给出 --diameter）已知雨水管径求坡度"_s);
    args.addHelpOption();
    args.addOption({u"material"_s, u"管道材质（名称，或从1起的序号；默认第一种）"_s, u"name"_s});
    args.addOption({u"flow"_s, u"雨水流量"_s, u"value"_s});
    args.addOption({u"unit"_s, u"流量单位：L/s（默认）、m3/s 或 m3/h"_s, u"unit"_s});
    args.addOption({u"slope"_s, u"管道坡度(‰)，默认10"_s, u"value"_s});
    args.addOption({u"diameter"_s, u"雨水管径（如 dn110 或 110），求坡度"_s, u"size"_s});
    args.addOption({u"by-inner"_s, u"按内径计算（默认 yes）"_s, u"yes|no"_s});
    args.addOption({u"json"_s, u"以JSON输出"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件"_s, u"file"_s});
    if (const auto exit =
            ParseCommandLine(args, QStringList{u"raindesk-cli pipe-tool"_s} + arguments))
        return *exit;
    if (!args.positionalArguments().isEmpty())
        return Usage(u"未知的参数："_s + args.positionalArguments().join(u' '));
    if (!args.isSet(u"flow"_s))
        return Usage(u"pipe-tool 需要 --flow（雨水流量）"_s);

    // An empty --unit counts as not given and means L/s.
    const int unit =
        FlowUnitIndex(args.value(u"unit"_s).isEmpty() ? u"L/s"_s : args.value(u"unit"_s));
    if (unit < 0)
        return Usage(u"--unit 只能是 L/s、m3/s 或 m3/h"_s);
    // Lower-cased first, so "YES" is accepted as well; an empty value later counts as yes.
    const QString byInner = args.value(u"by-inner"_s).toLower();
    if (!byInner.isEmpty() && byInner != u"yes"_s && byInner != u"no"_s)
        return Usage(u"--by-inner 只能是 yes 或 no"_s);

    // Declared before the sources and the model, which use its database through a pointer, so that
    // it is destroyed after them.
    ToolDatabase database;
    QString error;
    PipeSources sources;
    sources.db = database.Open(&error);
    if (!sources.db)
        return Usage(u"无法打开公式数据库："_s + error);
    // A file given with --pipes replaces the usual custom pipe file; the two are not combined.
    sources.customPipeFile = args.isSet(u"pipes"_s)
                                 ? args.value(u"pipes"_s)
                                 : ResolveFileLocationsForThisProgram().CustomPipeFile;

    CliPrompts prompts;
    PipeCalcModel model(sources, prompts);
    try {
        const QStringList materials = PipeCatalogue(sources).MaterialList();
        int material = 0;
        if (args.isSet(u"material"_s)) {
            material = ChooseItem(materials, args.value(u"material"_s));
            if (material < 0)
                return Usage(u"没有这种管材："_s + args.value(u"material"_s) + u"（可选："_s +
                             materials.join(u"、"_s) + u"）"_s);
        }
        // Muted only while the model opens, since the messages of the calculation itself must
        // reach the user. If Open throws, the command returns, so nothing has to be unmuted.
        prompts.muted = true;
        model.Open(materials, material, args.isSet(u"slope"_s) ? args.value(u"slope"_s) : u"10"_s,
                   0);
        prompts.muted = false;
    } catch (const RainError& e) {
        return Usage(u"出错："_s + e.message());
    }

    // Written after Open, so these values stand whatever Open put into the controls.
    model.edt_Flow.text = args.value(u"flow"_s);
    model.cbb_Flow.Select(unit);
    model.chk_CalcByInner.checked = byInner != u"no"_s;
    const bool bySize = args.isSet(u"diameter"_s);
    if (bySize) {
        const QString wanted = args.value(u"diameter"_s);
        const QStringList& sizes = model.cbb_Diameter.items;
        // "dn110" or just "110", but "10" is not "dn110".
        const auto sameSize = [&wanted](const QString& entry) {
            if (entry == wanted)
                return true;
            // The position just before the matched ending. For "dn110", "110" gives 5-3-1 = 1, the
            // "n", and fits; "10" gives 2, a digit, and does not. The test for a point keeps "5"
            // from matching a size that ends in "12.5". An entry no longer than the wanted text
            // gives a negative position and is refused before it is used as an index.
            const qsizetype before = entry.size() - wanted.size() - 1;
            return !wanted.isEmpty() && before >= 0 && entry.endsWith(wanted) &&
                   !entry[before].isDigit() && entry[before] != u'.';
        };
        // Stops at the first entry that fits, in list order.
        int index = -1;
        for (int i = 0; index < 0 && i < sizes.size(); ++i) {
            if (sameSize(sizes[i]))
                index = i;
        }
        if (index < 0)
            return Usage(u"没有这个管径："_s + wanted + u"（可选："_s + sizes.join(u"、"_s) +
                         u"）"_s);
        // Setting one button does not clear the other here, so both are set by hand before the
        // handler runs. The size is selected after the handler, so that the choice stands.
        model.rb_ByPoDu.checked = false;
        model.rb_ByDiameter.checked = true;
        model.rb_ByPoDuClick();
        model.cbb_Diameter.Select(index);
    }
    model.FormShow();
    model.btn_CalcClick();

    const QString line = model.lbl_RealFlow.caption;
    // JSON needs a finished calculation. Without one, a line left in the label is still printed as
    // plain text.
    if (args.isSet(u"json"_s) && model.Result().calculated) {
        const PipeToolResult& r = model.Result();
        QJsonObject json;
        json[u"material"_s] = model.cbb_Pipe.SelectedText();
        json[u"mode"_s] = bySize ? u"slope-for-diameter"_s : u"diameter-for-slope"_s;
        json[u"result"_s] = line;
        json[u"diameter"_s] = r.diameterText;
        json[u"slope_permille"_s] = r.slope_permille;
        json[u"flow_ls"_s] = r.flow_ls;
        json[u"capacity_ls"_s] = r.capacity_ls;
        json[u"capacity_m3h"_s] = r.capacity_m3h;
        json[u"velocity_ms"_s] = r.velocity_ms;
        OutJson(json);
    } else if (!line.isEmpty()) {
        Out(line + u"\n"_s);
    }
    // A failed prompt gives exit code 1 even when a result was calculated.
    return prompts.failed || !model.Result().calculated ? 1 : 0;
}

// No option is required: without --flow the model works out the flow at the given or default
// depth.
int RunDitchToolCommand(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"矩形(梯形)明沟计算：已知水深求流量，或（给出 --flow）已知流量求有效水深"_s);
    args.addHelpOption();
    args.addOption({u"kind"_s, u"明沟样式：矩形明沟（默认）、梯形明沟、矩形暗沟、梯形暗沟，或1-4"_s,
                    u"name"_s});
    args.addOption({u"width"_s, u"沟底宽(m)，默认0.40"_s, u"value"_s});
    args.addOption({u"roughness"_s, u"粗糙系数，默认0.013"_s, u"value"_s});
    args.addOption({u"gradient"_s, u"水力坡降（小数，非‰），默认0.005"_s, u"value"_s});
    args.addOption({u"side-slope"_s, u"边坡系数m=B/H（梯形），默认2.00"_s, u"value"_s});
    args.addOption({u"depth"_s, u"水深(m)，默认0.20"_s, u"value"_s});
    args.addOption({u"flow"_s, u"流量，求有效水深"_s, u"value"_s});
    args.addOption({u"unit"_s, u"流量单位：L/s（默认）、m3/s 或 m3/h"_s, u"unit"_s});
    args.addOption({u"json"_s, u"以JSON输出"_s});
    if (const auto exit =
            ParseCommandLine(args, QStringList{u"raindesk-cli ditch-tool"_s} + arguments))
        return *exit;
    if (!args.positionalArguments().isEmpty())
        return Usage(u"未知的参数："_s + args.positionalArguments().join(u' '));

    // The presence of --flow alone selects the mode, so a depth given beside it would contradict
    // it.
    if (args.isSet(u"depth"_s) && args.isSet(u"flow"_s))
        return Usage(u"--depth 与 --flow 只能给出一个"_s);
    const int unit =
        FlowUnitIndex(args.value(u"unit"_s).isEmpty() ? u"L/s"_s : args.value(u"unit"_s));
    if (unit < 0)
        return Usage(u"--unit 只能是 L/s、m3/s 或 m3/h"_s);

    CliPrompts prompts;
    RectDitchCalcModel model(prompts);
    // FormCreate has to run before the options are applied, because the list of ditch kinds
    // searched below belongs to the model.
    prompts.muted = true;
    model.FormCreate();
    prompts.muted = false;
    if (args.isSet(u"kind"_s)) {
        const int kind = ChooseItem(model.cbb_GouStyleList.items, args.value(u"kind"_s));
        if (kind < 0)
            return Usage(u"没有这种明沟样式："_s + args.value(u"kind"_s) + u"（可选："_s +
                         model.cbb_GouStyleList.items.join(u"、"_s) + u"）"_s);
        model.cbb_GouStyleList.Select(kind);
        // Called by hand after the selection and before the edits are filled, so that values from
        // the command line replace any the handler sets.
        model.cbb_GouStyleListChange();
    }
    // Pairs each option with the edit it fills, through a pointer to member. The names must equal
    // those given to addOption above, and an option not given leaves its edit as the model set it.
    const struct {
        const char16_t* option;
        EditState RectDitchCalcModel::*edit;
    } edits[] = {
        {u"width", &RectDitchCalcModel::edt_GouKuan},
        {u"roughness", &RectDitchCalcModel::edt_CuCaoXiShu},
        {u"gradient", &RectDitchCalcModel::edt_ShuiLiPoJiang},
        {u"side-slope", &RectDitchCalcModel::edt_BianPoXiShu},
        {u"depth", &RectDitchCalcModel::edt_ShuiShen},
        {u"flow", &RectDitchCalcModel::edt_LiuLiang},
    };
    for (const auto& e : edits) {
        const QString option = QString::fromUtf16(e.option);
        if (args.isSet(option))
            (model.*e.edit).text = args.value(option);
    }
    const bool byFlow = args.isSet(u"flow"_s);
    model.rb_ByShuiShen.checked = !byFlow;
    model.rb_ByLiuLiang.checked = byFlow;
    // Called in both modes, once both flags are set, so that the handler sees the final choice.
    model.rb_ByShuiShenClick();
    model.cbb_LiuLiang.Select(unit);
    model.lbl_Result.caption.clear(); // only this run's answer is printed
    model.btn_CalcClick();

    const DitchToolResult& r = model.Result();
    const QString line = model.lbl_Result.caption;
    // Written for any answer line, even when no result was found, so a script should read "found"
    // or the exit code before it uses the numbers.
    if (args.isSet(u"json"_s) && !line.isEmpty()) {
        QJsonObject json;
        json[u"kind"_s] = model.cbb_GouStyleList.SelectedText();
        json[u"mode"_s] = byFlow ? u"depth-for-flow"_s : u"flow-at-depth"_s;
        json[u"result"_s] = line;
        json[u"found"_s] = r.found;
        json[u"depth_m"_s] = r.depth_m;
        json[u"flow_ls"_s] = r.flow_ls;
        json[u"flow_m3h"_s] = r.flow_m3h;
        json[u"velocity_ms"_s] = r.velocity_ms;
        OutJson(json);
    } else if (!line.isEmpty()) {
        Out(line + u"\n"_s);
    }
    return prompts.failed || line.isEmpty() || !r.found ? 1 : 0;
}
