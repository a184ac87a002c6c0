/*
 * Wraps the engine's C interface so that failures surface as RainError exceptions instead of
 * result codes. A connection is keyed first with SqliteKey; SqliteExec then runs whole scripts,
 * while SqliteStatement prepares one statement, takes its values through Bind and is stepped row
 * by row, with RowValues reading the current row. The functions here use the caller's connection
 * and never close it, so it must outlive its statements.
 */
#pragma once

#include "common/rain_error.h"

#include <QList>
#include <QString>
#include <QVariant>

// Has to precede the include, because the engine's header may declare sqlite3_key only when this
// is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

// The engine's failure in the user's language, by its primary result code; the engine's own
// English text follows in brackets for whoever has to look it up.
inline Error SqliteError(int resultCode, const char* engineText) {
    ErrorCode code = ErrorCode::DatabaseFault;
    // Extended codes keep the primary code in their low byte: a failed read, 266, masks to 10,
    // SQLITE_IOERR, so every I/O variant gets the same message.
    switch (resultCode & 0xff) {
    case SQLITE_NOTADB:
        code = ErrorCode::DatabaseNotADatabase;
        break;
    case SQLITE_CORRUPT:
        code = ErrorCode::DatabaseCorrupt;
        break;
    case SQLITE_CANTOPEN:
        code = ErrorCode::DatabaseCannotOpen;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        code = ErrorCode::DatabaseBusy;
        break;
    case SQLITE_READONLY:
        code = ErrorCode::DatabaseReadOnly;
        break;
    case SQLITE_FULL:
        code = ErrorCode::DatabaseDiskFull;
        break;
    case SQLITE_IOERR:
        code = ErrorCode::DatabaseIoFault;
        break;
    case SQLITE_NOMEM:
        code = ErrorCode::DatabaseNoMemory;
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        code = ErrorCode::DatabaseAccessDenied;
        break;
    default:
        break;
    }
    return Error::Of(code, QString(), {QString::fromUtf8(engineText ? engineText : "")});
}

// The last failure on a connection.
inline Error SqliteError(sqlite3* db) {
    return SqliteError(sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

// A prepared statement that finalizes itself; errors become RainError in the user's language.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const QString& sql) : db_(db) {
        const QByteArray utf8 = sql.toUtf8();
        // The tail pointer is null, so any text after the first statement is ignored. On failure
        // the engine leaves stmt_ null, so nothing needs finalizing although the destructor won't
        // run.
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt_, nullptr) !=
            SQLITE_OK)
            Fail();
    }
    ~SqliteStatement() { sqlite3_finalize(stmt_); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void Bind(const QList<QVariant>& values) {
        // The engine numbers parameters from 1, hence i + 1. Types other than null, double and the
        // four integer ones are bound as their text, so a bool arrives as "true" or "false".
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            int rc;
            if (v.isNull()) {
                rc = sqlite3_bind_null(stmt_, i + 1);
            } else if (v.typeId() == QMetaType::Double) {
                rc = sqlite3_bind_double(stmt_, i + 1, v.toDouble());
            } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                       v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong) {
                rc = sqlite3_bind_int64(stmt_, i + 1, v.toLongLong());
            } else {
                const QByteArray utf8 = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes the engine copy the bytes, since utf8 is destroyed at the
                // end of this branch, before the statement is stepped.
                rc = sqlite3_bind_text(stmt_, i + 1, utf8.constData(), int(utf8.size()),
                                       SQLITE_TRANSIENT);
            }
            if (rc != SQLITE_OK)
                Fail();
        }
    }

    // Steps once; true while a row is available.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        // Anything but a row or a normal end is an error, so false always means the statement ran
        // to completion.
        if (rc != SQLITE_DONE)
            Fail();
        return false;
    }

    QStringList ColumnNames() const {
        QStringList names;
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i)
            names.append(QString::fromUtf8(sqlite3_column_name(stmt_, i)));
        return names;
    }

    QList<QVariant> RowValues() const {
        QList<QVariant> values;
        for (int i = 0; i < sqlite3_column_count(stmt_); ++i) {
            switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER:
                values.append(QVariant(qint64(sqlite3_column_int64(stmt_, i))));
                break;
            case SQLITE_FLOAT:
                values.append(QVariant(sqlite3_column_double(stmt_, i)));
                break;
            case SQLITE_NULL:
                values.append(QVariant());
                break;
            default: {
                // The text is fetched before its length, so that the byte count refers to the
                // UTF-8 form. Blobs take this path too and are read as UTF-8.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
                values.append(QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt_, i))));
            }
            }
        }
        return values;
    }

    // Reports the connection's latest error, so call it straight after the failing engine call.
    [[noreturn]] void Fail() const { throw RainError(SqliteError(db_)); }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs statements without results (pragmas, schema); throws on error.
inline void SqliteExec(sqlite3* db, const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied into the failure before it is freed; without one, the connection's
        // own text is used.
        const Error failure = error ? SqliteError(sqlite3_errcode(db), error) : SqliteError(db);
        sqlite3_free(error);
        throw RainError(failure);
    }
}

// Keys a freshly opened connection: the pass phrase, 4096-byte cipher pages.
inline void SqliteKey(sqlite3* db, const QString& passPhrase) {
    // Must come before any other access to the database. A wrong pass phrase usually goes
    // unnoticed here and shows up at the first read.
    const QByteArray key = passPhrase.toUtf8();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        throw RainError(SqliteError(db));
    SqliteExec(db, QStringLiteral("PRAGMA cipher_page_size = 4096;"));
}
