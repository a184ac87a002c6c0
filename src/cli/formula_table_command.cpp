#include "cli/formula_table_command.h"

#include "cli/cli_output.h"
#include "cli/cli_session.h"
#include "common/rain_error.h"
#include "storage/formulas/city_formulas.h"
#include "storage/formulas/formula_table.h"
#include "storage/formulas/user_formula_file.h"

#include <QCommandLineParser>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void AddFileOptions(QCommandLineParser& args) {
    args.addOption({u"user-formulas"_s, u"自定义暴雨强度公式文件"_s, u"file"_s});
    args.addOption({u"pipes"_s, u"自定义管道文件"_s, u"file"_s});
}

FormulaTableEntry EntryOf(const QString& province, const QString& city, const TFormulaObject& f) {
    return FormulaTableEntry{IsUserFormula(f), province, city, f};
}

int Export(CliSession& session, const QCommandLineParser& args) {
    const QString path = args.value(u"export"_s);
    const bool userOnly = args.isSet(u"user"_s);
    const bool oneCity = args.isSet(u"province"_s);
    const QString province = args.value(u"province"_s).trimmed();
    const QString city = args.value(u"city"_s).trimmed();
    QList<FormulaTableEntry> entries;
    if (userOnly) {
        for (const UserFormulaEntry& u : session.UserFormulas().formulas)
            if (!oneCity || (u.Province() == province && u.City() == city))
                entries.append({true, u.Province(), u.City(), *u.MakeFormula()});
    } else {
        const PlaceCatalogue provinces =
            LoadProvinceCatalogue(session.Database(), session.UserFormulas());
        if (oneCity && !provinces.Contains(province))
            return Usage(u"未知的省/直辖市："_s + province);
        for (const QString& p : oneCity ? QStringList{province} : provinces.Names()) {
            const PlaceCatalogue cities =
                LoadCityCatalogue(session.Database(), session.UserFormulas(), p);
            if (oneCity && !cities.Contains(city))
                return Usage(province + u"没有城市："_s + city);
            for (const QString& c : oneCity ? QStringList{city} : cities.Names())
                for (const auto& f :
                     LoadCityFormulas(session.Database(), session.UserFormulas(), p, c))
                    entries.append(EntryOf(p, c, *f));
        }
    }
    if (const Status saved = SaveFormulaTable(entries, path); !saved) {
        Err(saved.error().Shown());
        return kNoResult;
    }
    Err(u"已导出 %1 个公式到 %2"_s.arg(entries.size()).arg(path));
    return 0;
}

// A question on the terminal; no terminal answers no.
bool AskOnTerminal(const QString& question) {
    if (!isatty(fileno(stdin)))
        return false;
    std::fprintf(stderr, "%s [y/N] ", question.toUtf8().constData());
    std::fflush(stderr);
    char answer[16] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    return answer[0] == 'y' || answer[0] == 'Y';
}

int Import(CliSession& session, const FileLocations& locations, const QCommandLineParser& args) {
    const Result<FormulaTableRows> table = ReadFormulaTable(args.value(u"import"_s));
    if (!table) {
        Err(table.error().Shown());
        return kNoResult;
    }
    UserFormulaFile file(locations.UserFormulaFile);
    QString why;
    const std::optional<QStringList> loaded = file.Load(&why);
    if (!loaded && file.Exists()) {
        Err(Error::Of(ErrorCode::FormulaImportUnwritable, QString(), {file.Path(), why}).Shown());
        return kNoResult;
    }
    const QStringList lines = loaded.value_or(QStringList());
    const CityFormulaLookup lookup = [&](const QString& province, const QString& city) {
        return LoadCityFormulas(session.Database(), ReadUserFormulaEntries(lines), province, city);
    };
    const QList<FormulaImportRow> rows = JudgeFormulaRows(*table, lines, lookup);
    int added = 0, changed = 0, leftOut = 0;
    for (const FormulaImportRow& row : rows) {
        Out(FormulaImportRowText(row) + u'\n');
        (row.verdict == RowVerdict::Added     ? added
         : row.verdict == RowVerdict::Changed ? changed
                                              : leftOut)++;
    }
    Out(u"共 %1 行：添加 %2，修改 %3，不导入 %4\n"_s.arg(rows.size())
            .arg(added)
            .arg(changed)
            .arg(leftOut));
    if (args.isSet(u"dry-run"_s) || added + changed == 0)
        return 0;
    if (!args.isSet(u"yes"_s) && !AskOnTerminal(u"写入自定义公式文件 %1？"_s.arg(file.Path()))) {
        Err(u"没有写入（在终端上回答 y，或加 --yes）"_s);
        return kNoResult;
    }
    // Judged again on the file as it is under its lock: what another window saved since the
    // preview stays, and a preview that no longer holds (a "before" the file no longer has) is
    // not written.
    QString error;
    std::optional<Error> conflict;
    const std::optional<QStringList> saved = file.Update(
        [&](QStringList& now, QString*) {
            const CityFormulaLookup nowLookup = [&](const QString& p, const QString& c) {
                return LoadCityFormulas(session.Database(), ReadUserFormulaEntries(now), p, c);
            };
            Result<QStringList> applied =
                ApplyPreviewedImport(*table, rows, now, nowLookup, file.Path(), nullptr);
            if (!applied) {
                conflict = applied.error();
                return false;
            }
            now = std::move(applied).value();
            return true;
        },
        &error);
    if (conflict) {
        Err(conflict->Shown());
        return kNoResult;
    }
    if (!saved) {
        Err(Error::Of(ErrorCode::FormulaImportUnwritable, QString(), {file.Path(), error}).Shown());
        return kNoResult;
    }
    Err(u"已写入 %1"_s.arg(file.Path()));
    return 0;
}

int RunWithSession(const QCommandLineParser& args, bool import) {
    const FileLocations locations = LocationsFromOptions(args);
    CliSession session(locations);
    if (!session.Start())
        return kNoResult;
    try {
        return import ? Import(session, locations, args) : Export(session, args);
    } catch (const RainError& e) {
        Err(u"出错："_s + e.message());
        return kNoResult;
    }
}

} // namespace

bool IsFormulaExport(const QStringList& arguments) {
    for (const QString& a : arguments)
        if (a == u"--export"_s || a.startsWith(u"--export="_s))
            return true;
    return false;
}

int RunFormulaExportCommand(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"把公式写成表格（CSV 或 xlsx，按文件名的扩展名），一行一个公式，可再导入自定义公式"_s);
    args.addHelpOption();
    args.addOption({u"export"_s, u"写出的文件（.csv 或 .xlsx）"_s, u"file"_s});
    args.addOption({u"province"_s, u"只导出这个省/直辖市的这个城市的公式"_s, u"name"_s});
    args.addOption({u"city"_s, u"市/地（与 --province 一起）"_s, u"name"_s});
    args.addOption({u"user"_s, u"只导出自定义公式文件中的公式"_s});
    AddFileOptions(args);
    if (const auto exit =
            ParseCommandLine(args, QStringList{u"raindesk-cli formulas"_s} + arguments))
        return *exit;
    if (!args.positionalArguments().isEmpty())
        return Usage(u"未知的参数："_s + args.positionalArguments().join(u' '));
    if (args.value(u"export"_s).trimmed().isEmpty())
        return Usage(u"--export 需要文件名"_s);
    if (args.isSet(u"province"_s) != args.isSet(u"city"_s))
        return Usage(u"--province 和 --city 要一起给出"_s);
    return RunWithSession(args, false);
}

int RunUserFormulasCommand(const QStringList& arguments) {
    QCommandLineParser args;
    args.setApplicationDescription(
        u"把公式表（CSV 或 xlsx）导入自定义公式文件：先列出每一行是添加、修改还是不导入及原因，"
        u"确认后一次写入；数据库中的公式不会被改动"_s);
    args.addHelpOption();
    args.addOption({u"import"_s, u"要导入的公式表"_s, u"file"_s});
    args.addOption({u"dry-run"_s, u"只列出结果，不写入"_s});
    args.addOption({u"yes"_s, u"不询问，直接写入"_s});
    AddFileOptions(args);
    if (const auto exit =
            ParseCommandLine(args, QStringList{u"raindesk-cli user-formulas"_s} + arguments))
        return *exit;
    if (!args.positionalArguments().isEmpty())
        return Usage(u"未知的参数："_s + args.positionalArguments().join(u' '));
    if (args.value(u"import"_s).trimmed().isEmpty())
        return Usage(u"用法：raindesk-cli user-formulas --import 文件 [--dry-run] [--yes]"_s);
    return RunWithSession(args, true);
}
