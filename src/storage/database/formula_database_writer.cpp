/*
 * Builds a database file from scratch: the constructor opens and keys a connection, starts a
 * transaction and creates the tables, Insert and Execute add rows, and Finish commits and closes.
 * They share that one connection, so rows stay uncommitted until Finish; a writer destroyed
 * earlier closes the connection, which rolls the transaction back. Nothing can be written after
 * Finish, which clears the connection.
 */
#include "storage/database/formula_database_writer.h"

#include "storage/database/sqlite_statement.h"

#include <QFile>

using namespace Qt::StringLiterals;

// Several statements in one text, so it has to run through SqliteExec; SqliteStatement would
// prepare just the first.
QString FormulaDatabaseWriter::SchemaSql() {
    return uR"(
CREATE TABLE options (name TEXT, value TEXT);
CREATE TABLE storm (id INTEGER PRIMARY KEY, province TEXT NOT NULL, city TEXT NOT NULL,
    type INTEGER NOT NULL, a1 TEXT, c TEXT, a1c TEXT, b TEXT, n TEXT, area TEXT, source TEXT,
    title TEXT, "condition" TEXT, prior REAL, hide TEXT, url TEXT, "range" TEXT);
CREATE INDEX storm_city ON storm (province, city);
CREATE TABLE autocity (autocityid INTEGER PRIMARY KEY, province TEXT NOT NULL,
    city TEXT NOT NULL, calc_type INTEGER NOT NULL, deleted TEXT);
CREATE TABLE substorm (autocityid INTEGER NOT NULL, repeatyear INTEGER NOT NULL,
    stormtime INTEGER NOT NULL, type INTEGER NOT NULL, storm REAL NOT NULL, source TEXT);
CREATE INDEX substorm_key ON substorm (autocityid, repeatyear, stormtime);
CREATE TABLE pipe (PipeName TEXT NOT NULL, PipeType TEXT, Diamter TEXT, InnerDiamter TEXT,
    Prefix TEXT, CrudeRadio REAL, source TEXT);
CREATE TABLE Table_G (pipename TEXT NOT NULL, diameter TEXT, pre TEXT, flow REAL, source TEXT);
)"_s;
}

FormulaDatabaseWriter::FormulaDatabaseWriter(const QString& path, const QString& passPhrase) {
    QFile::remove(path);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        // A failed open normally still yields a connection, whose error must be read before it is
        // closed; null means there was no memory for one.
        const Error failure = db_ ? SqliteError(db_) : SqliteError(SQLITE_NOMEM, "out of memory");
        sqlite3_close(db_);
        db_ = nullptr;
        throw RainError(failure);
    }
    SqliteKey(db_, passPhrase);
    // The encoding can't change once tables exist, so it is set before the schema.
    SqliteExec(db_, u"PRAGMA encoding = \"UTF-8\"; BEGIN;"_s);
    SqliteExec(db_, SchemaSql());
}

FormulaDatabaseWriter::~FormulaDatabaseWriter() {
    if (db_)
        sqlite3_close(db_);
}

void FormulaDatabaseWriter::Execute(const QString& sql, const QList<QVariant>& binds) {
    SqliteStatement stmt(db_, sql);
    stmt.Bind(binds);
    while (stmt.Step()) {
    }
}

void FormulaDatabaseWriter::Insert(const QString& table, const QStringList& columns,
                                   const QList<QVariant>& values) {
    // Columns name and value of table options give INSERT INTO "options" ("name", "value") VALUES
    // (?1, ?2). The quotes let keywords such as range serve as column names.
    QStringList quoted;
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) {
        quoted.append(u"\""_s + columns[i] + u"\""_s);
        marks.append(u"?"_s + QString::number(i + 1));
    }
    Execute(u"INSERT INTO \""_s + table + u"\" ("_s + quoted.join(u", "_s) + u") VALUES ("_s +
                marks.join(u", "_s) + u")"_s,
            values);
}

void FormulaDatabaseWriter::Finish() {
    SqliteExec(db_, u"COMMIT;"_s);
    sqlite3_close(db_);
    db_ = nullptr;
}
