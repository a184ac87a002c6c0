#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One record of a CSV text and the line it starts on (1-based; a quoted field may span lines).
struct CsvRecord {
    int line = 0;
    QStringList fields;
};

struct CsvError {
    int line = 0;
    QString message;
};

struct CsvParseResult {
    QList<CsvRecord> records;
    std::optional<CsvError> error; // set: records holds what came before the error
};

// Splits CSV text as RFC 4180 writes it: fields separated by ",", records ended by CR LF or LF,
// a field in double quotes may hold commas, line breaks and "" for one quote. A leading byte
// order mark is dropped. An empty line holds no record: the data files never need a record of
// one empty field, and a stray blank line should not become one.
CsvParseResult ParseCsv(QStringView text);

// Decodes UTF-8 strictly; on malformed bytes gives nullopt and the 1-based line that holds them.
std::optional<QString> DecodeUtf8(const QByteArray& bytes, int* badLine);
