#include "cli/fit_command.h"

#include "cli/cli_output.h"
#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "engine/fitting/storm_fit.h"
#include "models/formula_fit_model.h"
#include "storage/files/intensity_table_file.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

QJsonObject ErrorsJson(const FitErrors& e) {
    return {{u"meanAbsolute_mmmin"_s, e.meanAbsolute_mmmin},
            {u"meanRelative_percent"_s, e.meanRelative_percent}};
}

QJsonObject FitJson(const IntensityTableSource& source, const StormFit& fit) {
    QJsonObject o{{u"source"_s, source.place},
                  {u"unit"_s, FitUnitText(source.table.unit)},
                  {u"kind"_s, fit.perPeriod ? u"per-period"_s : u"general"_s},
                  {u"iterations"_s, fit.iterations}};
    if (!fit.perPeriod)
        o.insert(u"formula"_s, QJsonObject{{u"A1_mmmin"_s, fit.a1_mmmin},
                                           {u"A1_lsha"_s, 167 * fit.a1_mmmin},
                                           {u"C"_s, fit.c},
                                           {u"b"_s, fit.b},
                                           {u"n"_s, fit.n}});
    QJsonArray periods;
    for (const PeriodFit& p : fit.periods) {
        QJsonObject period{{u"P_years"_s, p.period_years},
                           {u"errors"_s, ErrorsJson(p.errors)},
                           {u"rule"_s, p.judgedByRelative ? u"relative"_s : u"absolute"_s},
                           {u"accepted"_s, p.accepted}};
        if (fit.perPeriod) {
            period.insert(u"A_mmmin"_s, p.a_mmmin);
            period.insert(u"A_lsha"_s, 167 * p.a_mmmin);
            period.insert(u"b"_s, p.b);
            period.insert(u"n"_s, p.n);
        }
        periods.append(period);
    }
    o.insert(u"periods"_s, periods);
    o.insert(u"overall"_s, ErrorsJson(fit.overall));
    const FitAcceptance& a = fit.acceptance;
    QJsonObject acceptance{{u"accepted"_s, a.accepted()}};
    if (a.hasLow)
        acceptance.insert(u"low"_s, QJsonObject{{u"upTo_years"_s, kAcceptLowRegionUpTo_years},
                                                {u"meanAbsolute_mmmin"_s, a.lowMeanAbsolute_mmmin},
                                                {u"limit_mmmin"_s, kAcceptAbsolute_mmmin},
                                                {u"accepted"_s, a.lowAccepted}});
    if (a.hasHigh)
        acceptance.insert(u"high"_s,
                          QJsonObject{{u"above_years"_s, kAcceptLowRegionUpTo_years},
                                      {u"meanRelative_percent"_s, a.highMeanRelative_percent},
                                      {u"limit_percent"_s, kAcceptRelative_percent},
                                      {u"accepted"_s, a.highAccepted}});
    o.insert(u"acceptance"_s, acceptance);
    QJsonArray cells;
    for (const QList<FitCell>& row : fit.cells)
        for (const FitCell& c : row)
            cells.append(QJsonObject{{u"t_min"_s, c.duration_min},
                                     {u"P_years"_s, c.period_years},
                                     {u"table_mmmin"_s, c.table_mmmin},
                                     {u"fitted_mmmin"_s, c.fitted_mmmin},
                                     {u"absolute_mmmin"_s, c.absolute_mmmin},
                                     {u"relative_percent"_s, c.relative_percent}});
    o.insert(u"cells"_s, cells);
    QJsonArray notices;
    for (const Error& notice : fit.notices)
        notices.append(notice.Text());
    o.insert(u"notices"_s, notices);
    return o;
}

} // namespace

int RunFitCommand(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"暴雨强度公式拟合：由暴雨强度表（行为历时 t，列为重现期 P）以非线性最小二乘法求总公式 "
        u"i = A1(1+C·lgP)/(t+b)^n，或各重现期的单一公式 i = A/(t+b)^n"_s);
    args.addHelpOption();
    args.addPositionalArgument(u"table"_s, u"CSV 文件或 xlsx 工作簿"_s);
    args.addOption(
        {u"unit"_s, u"表中强度的单位：L/(s·ha)、mm/min 或 mm/h（表中已注明时可省）"_s, u"unit"_s});
    args.addOption({u"sheet"_s, u"工作簿中的工作表名（默认第一个）"_s, u"name"_s});
    args.addOption({u"per-period"_s, u"各重现期分别拟合单一公式"_s});
    args.addOption({u"csv"_s, u"以CSV输出各单元格的残差"_s});
    args.addOption({u"json"_s, u"以JSON输出（全精度）"_s});
    // A fit reads no formula or pipe; scripts pass these to every command alike.
    args.addOption({u"user-formulas"_s, u"自定义暴雨强度公式文件（拟合不用）"_s, u"file"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件（拟合不用）"_s, u"file"_s});
    if (const auto exit = ParseCommandLine(args, QStringList{u"raindesk-cli fit"_s} + arguments))
        return *exit;
    if (args.positionalArguments().size() != 1)
        return Usage(u"用法：raindesk-cli fit TABLE [--unit L/(s·ha)|mm/min|mm/h] [--sheet NAME] "
                     u"[--per-period] [--json|--csv]"_s);
    std::optional<IntensityUnit> unit;
    if (args.isSet(u"unit"_s)) {
        unit = FitUnitFromText(args.value(u"unit"_s));
        if (!unit)
            return Usage(
                Error::Of(ErrorCode::FitUnitUnknown, u"--unit"_s, {args.value(u"unit"_s)}));
    }
    const bool json = args.isSet(u"json"_s);
    const auto fail = [json](const Error& error) { return Refuse(error, json); };
    const Result<IntensityTableSource> source =
        ReadIntensityTableFile(args.positionalArguments().first(), unit, args.value(u"sheet"_s));
    if (!source)
        return fail(source.error());
    const bool perPeriod = args.isSet(u"per-period"_s);
    const Result<StormFit> fit =
        perPeriod ? FitPerPeriod(source->table) : FitGeneralFormula(source->table);
    if (!fit)
        return fail(fit.error());

    if (json) {
        OutJson(FitJson(*source, *fit));
    } else if (args.isSet(u"csv"_s)) {
        for (const Error& notice : fit->notices)
            Err(notice.Text()); // the table itself stays data only
        Out(u"t_min,P_years,table_mmmin,fitted_mmmin,absolute_mmmin,relative_percent\n"_s);
        for (const QList<FitCell>& row : fit->cells)
            for (const FitCell& c : row)
                Out(QStringList{FormatG(c.duration_min), FormatG(c.period_years),
                                FormatDecimals(4, c.table_mmmin), FormatDecimals(4, c.fitted_mmmin),
                                FormatDecimals(4, c.absolute_mmmin),
                                FormatDecimals(2, c.relative_percent)}
                        .join(u',') +
                    u'\n');
    } else {
        Out(FitReportText(source->place, source->table, *fit));
    }
    return 0;
}
