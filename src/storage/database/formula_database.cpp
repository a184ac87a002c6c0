#include "storage/database/formula_database.h"

#include "common/decimal_rounding.h"
#include "common/number_text.h"
#include "storage/database/formula_database_image.h"
#include "storage/database/sqlite_statement.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

int DbRow::IndexOf(const QString& column) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QVariant& DbRow::Value(const QString& column) const {
    const int i = IndexOf(column);
    if (i < 0)
        throw RainError(Error::Of(ErrorCode::DatabaseColumnMissing, QString(), {column}));
    return values_[i];
}

QString DbRow::Text(const QString& column) const {
    const QVariant& v = Value(column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return FormatG(v.toDouble());
    return v.toString();
}

qint64 DbRow::Integer(const QString& column) const {
    const QVariant& v = Value(column);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 i = v.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw RainError(Error::Of(ErrorCode::NotAnInteger, QString(), {v.toString()}));
        return i;
    }
    return v.toLongLong();
}

double DbRow::Real(const QString& column) const {
    const QVariant& v = Value(column);
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return ParseNumberOrThrow(v.toString());
    return v.toDouble();
}

QString FormulaDbOpenError::UserText() const {
    switch (kind) {
    case Kind::MissingFile:
        return u"程序文件损坏，请重新下载新程序文件！"_s;
    case Kind::ConnectFailed:
        return u"出错："_s + message;
    case Kind::WrongVersion:
        return QString();
    }
    return QString();
}

QString FormulaDbOpenError::Caption() const {
    return kind == Kind::MissingFile ? u"信息"_s : u"错误"_s;
}

FormulaDatabase::~FormulaDatabase() {
    Close();
}

std::optional<FormulaDbOpenError> FormulaDatabase::Open(const QString& path,
                                                        const QString& passPhrase) {
    using Kind = FormulaDbOpenError::Kind;
    if (!QFileInfo(path).isFile())
        return FormulaDbOpenError{Kind::MissingFile, path, {}};
    if (db_ && path != path_)
        Close();
    if (!db_) {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                                       IsResourcePath(path) ? ResourceVfsName() : nullptr);
        try {
            if (rc != SQLITE_OK)
                throw RainError(db ? SqliteError(db) : SqliteError(SQLITE_NOMEM, "out of memory"));
            SqliteKey(db, passPhrase);
            // A wrong pass phrase shows at the first read, so read once while connecting.
            SqliteExec(db, u"PRAGMA cache_size = 100000; PRAGMA temp_store = MEMORY; "
                           u"PRAGMA locking_mode = EXCLUSIVE; PRAGMA encoding = \"UTF-8\"; "
                           u"SELECT count(*) FROM sqlite_master;"_s);
        } catch (const RainError& e) {
            sqlite3_close(db);
            return FormulaDbOpenError{Kind::ConnectFailed, e.message(), e.error()};
        }
        db_ = db;
        path_ = path;
    }
    try {
        const DbRows options = SelectOptions();
        const QString version = options.isEmpty() ? QString() : options[0].Text(u"value"_s);
        if (version != QLatin1String(ProgramVersion)) {
            Close();
            return FormulaDbOpenError{Kind::WrongVersion, version, {}};
        }
        lastUpdateText_ = options.size() > 1 ? options[1].Text(u"value"_s) : QString();
        formulaCountText_ = CountStormRows();
    } catch (const RainError& e) {
        Close();
        return FormulaDbOpenError{Kind::ConnectFailed, e.message(), e.error()};
    }
    return std::nullopt;
}

void FormulaDatabase::Close() {
    if (db_) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

DbRows FormulaDatabase::Query(const QString& sql, const QList<QVariant>& binds) {
    if (!db_)
        throw RainError(Error::Of(ErrorCode::DatabaseNotConnected));
    SqliteStatement stmt(db_, sql);
    stmt.Bind(binds);
    DbRows rows;
    const QStringList names = stmt.ColumnNames();
    while (stmt.Step())
        rows.append(DbRow(names, stmt.RowValues()));
    return rows;
}

DbRows FormulaDatabase::SelectOptions() {
    return Query(u"SELECT * FROM options"_s);
}

QString FormulaDatabase::CountStormRows() {
    const DbRows rows = Query(u"SELECT count(*) AS n FROM storm"_s);
    return rows.isEmpty() ? u"0"_s : rows[0].Text(u"n"_s);
}

QStringList FormulaDatabase::SelectProvinces() {
    QStringList provinces;
    for (const DbRow& row :
         Query(u"SELECT DISTINCT province FROM storm WHERE (hide IS NULL OR hide = '')"_s))
        provinces.append(row.Text(u"province"_s));
    return provinces;
}

DbRows FormulaDatabase::SelectCityIds(const QString& province) {
    return Query(u"SELECT DISTINCT city, id FROM storm WHERE province = ?1 "
                 u"AND (hide IS NULL OR hide = '')"_s,
                 {province});
}

DbRows FormulaDatabase::SelectCityFormulas(const QString& city, const QString& province) {
    return Query(u"SELECT * FROM storm WHERE city = ?1 AND province = ?2 "
                 u"AND (hide IS NULL OR hide = '') ORDER BY prior ASC"_s,
                 {city, province});
}

DbRows FormulaDatabase::SelectAutoCity(const QString& city, const QString& province) {
    return Query(u"SELECT * FROM autocity WHERE city = ?1 AND province = ?2 "
                 u"AND (deleted IS NULL OR deleted = '')"_s,
                 {city, province});
}

DbRows FormulaDatabase::SelectSubStorm(qint64 autocityid, double repeatYear, double stormTime) {
    // Whole years and whole minutes, truncated toward zero: P 2.9 asks for 2. A value no table
    // can hold (and no integer can represent) finds no row.
    constexpr double kLargest = 1e15;
    if (!(std::fabs(repeatYear) < kLargest && std::fabs(stormTime) < kLargest))
        return {};
    const qint64 year = qint64(std::trunc(repeatYear));
    const qint64 minutes = qint64(std::trunc(stormTime));
    return Query(u"SELECT * FROM substorm WHERE autocityid = ?1 AND repeatyear = ?2 "
                 u"AND stormtime = ?3"_s,
                 {autocityid, year, minutes});
}

DbRows FormulaDatabase::SelectPipes() {
    return Query(u"SELECT * FROM pipe"_s);
}

DbRows FormulaDatabase::SelectPipe(const QString& pipeName) {
    return Query(u"SELECT * FROM pipe WHERE PipeName = ?1"_s, {pipeName});
}

DbRows FormulaDatabase::SelectVerticalPipes(const QString& pipeType, double flow_ls) {
    // The required flow is compared at two decimals, rounded as every number the reports show.
    // A flow that is not finite needs a downpipe no table lists.
    if (!std::isfinite(flow_ls))
        return {};
    const double rounded = RoundDecimals(2, flow_ls);
    return Query(u"SELECT * FROM Table_G WHERE pipename = ?1 AND flow >= ?2 ORDER BY flow ASC"_s,
                 {pipeType, rounded});
}
