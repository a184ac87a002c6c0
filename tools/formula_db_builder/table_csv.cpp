/*
 * Turns the bytes of one CSV file into typed rows for a database table, or into a single error
 * that names file and line. SchemaColumns learns a table's columns by building the schema in
 * memory and asking SQLite; ReadTableCsv takes such a list, matches the header against it and
 * sends each stored field through Convert. The first problem ends the reading, and the result then
 * carries the error beside an empty table. Bad data is reported in the result, while a table
 * unknown to the schema is thrown as an exception.
 */
#include "table_csv.h"

#include "common/number_text.h"
#include "common/rain_error.h"
#include "csv_reader.h"
#include "storage/database/formula_database_writer.h"
#include "storage/database/sqlite_statement.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QList<SchemaColumn> SchemaColumns(const QString& table) {
    // Ask the engine about the very schema the writer creates, so that the column list and the
    // declared types cannot drift apart from it.
    sqlite3* db = nullptr;
    // SQLite can hand back a handle even when opening fails, so it is closed on this path too;
    // sqlite3_close accepts null.
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        sqlite3_close(db);
        throw RainError(u"cannot open an in-memory database"_s);
    }
    QList<SchemaColumn> columns;
    try {
        SqliteExec(db, FormulaDatabaseWriter::SchemaSql());
        // A pragma takes no bound values; the name is quoted as an identifier instead.
        QString quoted = table;
        // Inside a quoted identifier a double quote is written twice: a"b becomes "a""b".
        quoted.replace(u"\""_s, u"\"\""_s);
        // The statement goes out of scope within the try block, before either close runs:
        // sqlite3_close refuses a connection that still has an unfinalized statement.
        SqliteStatement info(db, u"PRAGMA table_info(\""_s + quoted + u"\")"_s);
        while (info.Step()) {
            // cid, name, type, notnull, dflt_value, pk
            const QList<QVariant> row = info.RowValues();
            SchemaColumn column;
            column.name = row[1].toString();
            const QString type = row[2].toString().toUpper();
            // The comparison is exact after upper-casing, so a declared type such as VARCHAR(20)
            // or NUMERIC is handled as text.
            column.kind = type == u"INTEGER"_s ? SchemaColumn::Kind::Integer
                          : type == u"REAL"_s  ? SchemaColumn::Kind::Real
                                               : SchemaColumn::Kind::Text;
            // The pk value is the column's place in the primary key, counted from 1, and 0 outside
            // it. It is tested as well because SQLite can report notnull as 0 for a key column.
            column.required = row[3].toLongLong() != 0 || row[5].toLongLong() != 0;
            columns.append(column);
        }
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    if (columns.isEmpty())
        throw RainError(u"the formula database has no table '"_s + table + u"'"_s);
    return columns;
}

namespace {

QString At(const QString& fileName, int line, const QString& message) {
    return fileName + u":"_s + QString::number(line) + u": "_s + message;
}

// The value of one field for its column, or the reason it has none.
std::optional<QVariant> Convert(const QString& field, const SchemaColumn& column,
                                QString* problem) {
    // Emptiness is tested before the kind, so an empty text field becomes NULL and not an empty
    // string. A field of blanks is not empty: a text column keeps the blanks, an integer column
    // refuses them.
    if (field.isEmpty()) {
        if (column.required) {
            *problem = u"column '"_s + column.name + u"' must not be empty"_s;
            return std::nullopt;
        }
        return QVariant();
    }
    switch (column.kind) {
    case SchemaColumn::Kind::Text:
        return QVariant(field);
    case SchemaColumn::Kind::Integer: {
        bool ok = false;
        // The whole trimmed field must be a decimal number that fits 64 bits: " 12 " gives 12,
        // while "1.5" and "0x10" are refused.
        const qint64 value = field.trimmed().toLongLong(&ok, 10);
        if (!ok) {
            *problem = u"column '"_s + column.name + u"': '"_s + field + u"' is not an integer"_s;
            return std::nullopt;
        }
        return QVariant(value);
    }
    case SchemaColumn::Kind::Real: {
        const std::optional<double> value = ParseNumber(field);
        if (!value) {
            *problem = u"column '"_s + column.name + u"': '"_s + field + u"' is not a number"_s;
            return std::nullopt;
        }
        return QVariant(*value);
    }
    }
    return std::nullopt;
}

} // namespace

TableCsvResult ReadTableCsv(const QString& fileName, const QByteArray& bytes,
                            const QList<SchemaColumn>& schema) {
    TableCsvResult result;
    // Rows gathered so far are dropped, so a caller does not get half a table along with an error.
    const auto fail = [&](int line, const QString& message) {
        result.error = At(fileName, line, message);
        result.table = TableCsv();
        return result;
    };

    int badLine = 0;
    const std::optional<QString> text = DecodeUtf8(bytes, &badLine);
    if (!text)
        return fail(badLine, u"not valid UTF-8"_s);
    const CsvParseResult csv = ParseCsv(*text);
    if (csv.error)
        return fail(csv.error->line, csv.error->message);
    if (csv.records.isEmpty())
        return fail(1, u"the header row is missing"_s);

    const CsvRecord& header = csv.records.first();
    // Runs parallel to the header without the provenance column: "b,read_from,a" gives the columns
    // b, a and the provenance position 1.
    QList<SchemaColumn> columns;
    // Positions of the header whose fields are read but not stored.
    QList<qsizetype> provenance;
    for (qsizetype i = 0; i < header.fields.size(); ++i) {
        const QString& name = header.fields[i];
        if (name.compare(kProvenanceColumn, Qt::CaseInsensitive) == 0) {
            if (!provenance.isEmpty())
                return fail(header.line, u"column '"_s + name + u"' appears twice"_s);
            provenance.append(i);
            continue;
        }
        const auto known = std::find_if(schema.begin(), schema.end(), [&](const SchemaColumn& c) {
            return c.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (known == schema.end())
            return fail(header.line, u"unknown column '"_s + name + u"'"_s);
        // Names are compared as the schema spells them, so "Name" and "name" in one header count
        // as a repeat.
        if (std::any_of(columns.begin(), columns.end(),
                        [&](const SchemaColumn& c) { return c.name == known->name; }))
            return fail(header.line, u"column '"_s + name + u"' appears twice"_s);
        columns.append(*known);
    }
    for (const SchemaColumn& column : schema) {
        if (column.required &&
            !std::any_of(columns.begin(), columns.end(),
                         [&](const SchemaColumn& c) { return c.name == column.name; }))
            return fail(header.line, u"column '"_s + column.name + u"' is missing"_s);
    }

    for (qsizetype i = 0; i < header.fields.size(); ++i) {
        if (!provenance.contains(i))
            result.table.columns.append(header.fields[i]);
    }
    for (qsizetype r = 1; r < csv.records.size(); ++r) {
        const CsvRecord& record = csv.records[r];
        if (record.fields.size() != header.fields.size())
            return fail(record.line, QString::number(record.fields.size()) +
                                         u" fields where the header has "_s +
                                         QString::number(header.fields.size()));
        TableRow row;
        row.line = record.line;
        // Counts stored fields only, while i counts all of them. With the header "b,read_from,a",
        // the field at i = 2 is converted by columns[1].
        qsizetype c = 0;
        for (qsizetype i = 0; i < record.fields.size(); ++i) {
            if (provenance.contains(i))
                continue;
            QString problem;
            const std::optional<QVariant> value = Convert(record.fields[i], columns[c++], &problem);
            if (!value)
                return fail(record.line, problem);
            row.values.append(*value);
        }
        result.table.rows.append(row);
    }
    return result;
}
