#pragma once

#include "storage/files/file_locations.h"
#include "storage/database/formula_database.h"
#include "storage/formulas/formula_store.h"
#include "storage/formulas/user_formula_entries.h"
#include "storage/files/pipe_catalogue.h"

#include <QString>

#include <memory>

class QCommandLineParser;

// The program's file locations, with the user formula and custom pipe files that --user-formulas
// and --pipes name instead.
FileLocations LocationsFromOptions(const QCommandLineParser& args);

// What one command needs of the program's data, opened the way the program opens it: the formula
// database opened read-only where it lies in the program, the user's formula file and the custom
// pipe file.
class CliSession {
public:
    explicit CliSession(FileLocations locations);
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // Opens everything; false after printing why the program cannot start. A user formula file
    // that cannot be read, or holds malformed lines, is reported and the rest works on.
    bool Start();

    FormulaDatabase& Database() { return db_; }
    const FormulaStore& Store() const { return *store_; }
    const PipeCatalogue& Pipes() const { return *pipes_; }
    const UserFormulaEntries& UserFormulas() const { return user_; }

private:
    FileLocations locations_;
    FormulaDatabase db_;
    UserFormulaEntries user_;
    std::unique_ptr<FormulaStore> store_;
    std::unique_ptr<PipeCatalogue> pipes_;
};
