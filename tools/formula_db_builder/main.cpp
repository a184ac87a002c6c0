// Turns the CSV files of data/ into the enciphered formula database that the build embeds.
// Usage: formula_db_builder <data folder> <database file>
// Any error is printed as "file:line: message" and leaves no database file behind.

#include "common/build_config.h"
#include "common/rain_error.h"
#include "storage/database/formula_database_writer.h"
#include "storage/database/formula_db_password.h"
#include "table_csv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Every table the program reads; each must have its file, even when it holds no rows.
const QStringList kTables = {u"options"_s,  u"storm"_s, u"autocity"_s,
                             u"substorm"_s, u"pipe"_s,  u"Table_G"_s};

void PrintError(const QString& message) {
    std::fputs((message + u'\n').toUtf8().constData(), stderr);
}

// The program opens only a database whose first row of options is its own version, and ends
// quietly on any other: so a version set in CMake but not in the data fails here, not in use.
QString CheckVersionRow(const QString& path, const TableCsv& options) {
    const QString expected = QString::fromLatin1(BuildConfig::kProgramVersion);
    const qsizetype name = options.columns.indexOf(u"name"_s);
    const qsizetype value = options.columns.indexOf(u"value"_s);
    const TableRow* first = options.rows.isEmpty() ? nullptr : &options.rows.first();
    if (first && name >= 0 && value >= 0 && first->values[name].toString() == u"version"_s &&
        first->values[value].toString() == expected)
        return QString();
    const QString found = first && value >= 0 ? first->values[value].toString() : QString();
    return path + u":"_s + QString::number(first ? first->line : 1) +
           u": the first row must be the program's version "_s + expected +
           u" (project() in "
           u"CMakeLists.txt), not '"_s +
           found + u"'"_s;
}

// Fills the database from the folder; returns the first error, or an empty text.
QString Build(const QDir& dataDir, FormulaDatabaseWriter& writer) {
    for (const QString& table : kTables) {
        const QString path = QDir::toNativeSeparators(dataDir.filePath(table + u".csv"_s));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return path + u": "_s + file.errorString();
        const TableCsvResult csv = ReadTableCsv(path, file.readAll(), SchemaColumns(table));
        if (csv.error)
            return *csv.error;
        if (table == u"options"_s) {
            const QString error = CheckVersionRow(path, csv.table);
            if (!error.isEmpty())
                return error;
        }
        for (const TableRow& row : csv.table.rows) {
            try {
                writer.Insert(table, csv.table.columns, row.values);
            } catch (const RainError& e) {
                return path + u":"_s + QString::number(row.line) + u": "_s + e.message();
            }
        }
    }
    return QString();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        PrintError(u"usage: formula_db_builder <data folder> <database file>"_s);
        return 2;
    }
    const QDir dataDir(args[1]);
    const QString output = args[2];
    // Written beside the target and renamed at the end, so that a failed run never leaves a
    // half-written database.
    const QString partial = output + u".part"_s;

    QString error;
    try {
        auto writer =
            std::make_unique<FormulaDatabaseWriter>(partial, ConfiguredFormulaDbPassword());
        error = Build(dataDir, *writer);
        if (error.isEmpty())
            writer->Finish();
    } catch (const RainError& e) {
        error = QDir::toNativeSeparators(partial) + u": "_s + e.message();
    }
    if (error.isEmpty()) {
        QFile::remove(output);
        if (!QFile::rename(partial, output))
            error = QDir::toNativeSeparators(output) + u": cannot be written"_s;
    }
    if (!error.isEmpty()) {
        // Also the database of an earlier run: it no longer matches the data.
        QFile::remove(output);
        QFile::remove(partial);
        PrintError(error);
        return 1;
    }
    return 0;
}
