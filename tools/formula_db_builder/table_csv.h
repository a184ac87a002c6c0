#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// A column of a formula database table as the schema declares it.
struct SchemaColumn {
    enum class Kind { Text, Integer, Real };
    QString name;
    Kind kind = Kind::Text;
    bool required = false; // NOT NULL or the integer key: an empty field is an error
};

// The columns of one table of the schema that FormulaDatabaseWriter creates, in schema order.
// Throws RainError for a table the schema does not have.
QList<SchemaColumn> SchemaColumns(const QString& table);

struct TableRow {
    int line = 0;           // line of the CSV file the row starts on
    QList<QVariant> values; // one per column of the header; an empty field is NULL
};

struct TableCsv {
    QStringList columns; // the header, exactly as written
    QList<TableRow> rows;
};

struct TableCsvResult {
    TableCsv table;
    std::optional<QString> error; // "file:line: message"
};

// The column that says where a row's values were read: it belongs beside the row in the data,
// for its maintainers, but never in the database, which the program shows to users.
inline constexpr QStringView kProvenanceColumn = u"read_from";

// Reads the CSV file of one table: UTF-8, a header row naming columns of the table (any order,
// each once, every required column present), then one row per record with the header's number of
// fields, each convertible to its column's kind. A kProvenanceColumn may stand anywhere in the
// header; its fields are counted but left out of the result. fileName only labels the messages.
TableCsvResult ReadTableCsv(const QString& fileName, const QByteArray& bytes,
                            const QList<SchemaColumn>& schema);
