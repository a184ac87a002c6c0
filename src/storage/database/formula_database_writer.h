#pragma once

#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3;

// Writes a new formula database: the schema the program reads, enciphered with the pass phrase.
// Used by the build tool that turns data/ into the embedded database, and by tests that need a
// small database of their own. Throws RainError on any failure.
class FormulaDatabaseWriter {
public:
    // Creates path (replacing an existing file) with the empty schema.
    FormulaDatabaseWriter(const QString& path, const QString& passPhrase);
    ~FormulaDatabaseWriter();
    FormulaDatabaseWriter(const FormulaDatabaseWriter&) = delete;
    FormulaDatabaseWriter& operator=(const FormulaDatabaseWriter&) = delete;

    void Execute(const QString& sql, const QList<QVariant>& binds = {});
    // Inserts one row; columns and values pair up by position.
    void Insert(const QString& table, const QStringList& columns, const QList<QVariant>& values);
    // Commits everything written and closes the file.
    void Finish();

    static QString SchemaSql();

private:
    sqlite3* db_ = nullptr;
};
