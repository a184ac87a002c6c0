/*
 * Opens the formula database, pipe catalogue and user formulas for one command. Start must return
 * true before Store or Pipes is used, because it creates the objects behind them.
 */
#include "cli/cli_session.h"

#include "cli/cli_output.h"
#include "storage/embedded/embedded_database.h"
#include "storage/formulas/user_formula_file.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

FileLocations LocationsFromOptions(const QCommandLineParser& args) {
    FileLocations locations = ResolveFileLocationsForThisProgram();
    if (args.isSet(u"user-formulas"_s))
        locations.UserFormulaFile = args.value(u"user-formulas"_s);
    if (args.isSet(u"pipes"_s))
        locations.CustomPipeFile = args.value(u"pipes"_s);
    return locations;
}

CliSession::CliSession(FileLocations locations) : locations_(std::move(locations)) {}

// Runs before the members are destroyed, so the store and the catalogue still exist when the
// database closes.
CliSession::~CliSession() {
    db_.Close();
}

bool CliSession::Start() {
    QString error;
    const QString database = EmbeddedDatabasePath(&error);
    if (database.isEmpty()) {
        Err(u"出错："_s + error);
        return false;
    }
    // For a wrong version the failure's message holds the database's version, which is put beside
    // the program's.
    if (const auto failure = db_.Open(database, FormulaDbPassword())) {
        Err(failure->kind == FormulaDbOpenError::Kind::WrongVersion
                ? u"出错：公式数据库的版本（%1）与程序的版本（%2）不一致"_s.arg(
                      failure->message, QString::fromLatin1(FormulaDatabase::ProgramVersion))
                : failure->UserText());
        return false;
    }
    store_ = std::make_unique<FormulaStore>(db_);
    pipes_ = std::make_unique<PipeCatalogue>(PipeSources{&db_, locations_.CustomPipeFile});

    UserFormulaFile file(locations_.UserFormulaFile);
    // Emptied so that a text left by the database step is not taken for a failure of this file.
    error.clear();
    // No lines and no error text means there is nothing to report, and the session goes on without
    // user formulas.
    if (const std::optional<QStringList> lines = file.Load(&error)) {
        if (!file.DecodeWarning().isEmpty())
            Err(file.DecodeWarning());
        user_ = ReadUserFormulaEntries(*lines);
        for (const QString& problem : user_.problems)
            Err(problem);
    } else if (!error.isEmpty()) {
        // The database's formulas work without the user's own; say what was left out.
        Err(u"无法读取自定义公式文件 "_s + file.Path() + u"："_s + error);
    }
    return true;
}
