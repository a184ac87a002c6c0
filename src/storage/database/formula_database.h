#pragma once

#include "common/build_config.h"

#include <QList>
#include <QString>
#include <QVariant>

#include "common/error.h"

#include <optional>

struct sqlite3;

// One row of a query result. Column names are matched without regard to case, as the engine
// matches identifiers. NULL reads as the empty text or as 0.
class DbRow {
public:
    DbRow(QStringList names, QList<QVariant> values)
        : names_(std::move(names)), values_(std::move(values)) {}
    QString Text(const QString& column) const;
    qint64 Integer(const QString& column) const;
    double Real(const QString& column) const;
    bool Has(const QString& column) const { return IndexOf(column) >= 0; }

private:
    int IndexOf(const QString& column) const;
    const QVariant& Value(const QString& column) const;
    QStringList names_;
    QList<QVariant> values_;
};

using DbRows = QList<DbRow>;

// Why the formula database could not be used. Each has its own reaction at start-up: a missing
// file and a failed connection are shown, a database of another version ends the program quietly.
struct FormulaDbOpenError {
    enum class Kind { MissingFile, ConnectFailed, WrongVersion };
    Kind kind;
    QString message; // the failure's text for ConnectFailed; the found version for WrongVersion
    Error error;     // the failure of ConnectFailed, with its number

    // The text a message box shows for this error (empty for WrongVersion, which shows nothing).
    QString UserText() const;
    QString Caption() const; // "信息" or "错误"
};

// The read-only connection to the formula database. Every query binds its values; nothing is
// ever pasted into SQL text. A query error throws RainError with the engine's message.
class FormulaDatabase {
public:
    static constexpr const char* ProgramVersion = BuildConfig::kProgramVersion;

    FormulaDatabase() = default;
    ~FormulaDatabase();
    FormulaDatabase(const FormulaDatabase&) = delete;
    FormulaDatabase& operator=(const FormulaDatabase&) = delete;

    // Connects (if not yet connected) and runs the opening checks: the version in the first row
    // of table options must be ProgramVersion; reads LastUpdateText and FormulaCountText. A
    // path of a Qt resource (":/STORM") is read from memory, without a copy on disk.
    std::optional<FormulaDbOpenError> Open(const QString& path, const QString& passPhrase);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }

    QString FormulaCountText() const { return formulaCountText_; }
    QString LastUpdateText() const { return lastUpdateText_; }

    // The queries of the program, numbered as the maintainers know them.
    DbRows SelectOptions();                                                        // 1
    QString CountStormRows();                                                      // 2
    QStringList SelectProvinces();                                                 // 3
    DbRows SelectCityIds(const QString& province);                                 // 4: city, id
    DbRows SelectCityFormulas(const QString& city, const QString& province);       // 5
    DbRows SelectAutoCity(const QString& city, const QString& province);           // 6
    DbRows SelectSubStorm(qint64 autocityid, double repeatYear, double stormTime); // 7
    DbRows SelectPipes();                                                          // 8
    DbRows SelectPipe(const QString& pipeName);                                    // 9
    DbRows SelectVerticalPipes(const QString& pipeType, double flow_ls);           // 10

    // Runs one SELECT with bound values (texts, integers, reals). For the queries above and tests.
    DbRows Query(const QString& sql, const QList<QVariant>& binds = {});

private:
    sqlite3* db_ = nullptr;
    QString path_;
    QString formulaCountText_;
    QString lastUpdateText_;
};
