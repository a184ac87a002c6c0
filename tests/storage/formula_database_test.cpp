/*
 * Checks reading from an encrypted SQLite formula database: lookups by place, by table value and
 * by pipe capacity, and the errors for a bad file or a bad query. Most tests build a small
 * database with TestFormulaDb, fill it through FillTwoCities before calling Open, and then query
 * the returned FormulaDatabase. The expected values depend on those shared rows, so changing a row
 * there can break several tests. The tests for a missing file, a wrong key and another version
 * call Open on a FormulaDatabase of their own and inspect the error it returns.
 */
#include "support/test_formula_db.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Rows are inserted out of order on purpose: storm 1 has priority 2 and storm 2 has priority 1, so
// sorting by id or insertion would put the wrong title first. The last argument of storm 3 hides
// it, and the "x" of automatic city 8 marks it as deleted.
void FillTwoCities(TestFormulaDb& t) {
    t.AddStorm(1, u"北京"_s, u"北京"_s, 4369, u"2001"_s, u"0.811"_s, u""_s, u"8"_s, u"0.711"_s,
               u"第二"_s, u""_s, 2);
    t.AddStorm(2, u"北京"_s, u"北京"_s, 4369, u"1000"_s, u"0.5"_s, u""_s, u"8"_s, u"0.7"_s,
               u"第一"_s, u""_s, 1);
    t.AddStorm(3, u"北京"_s, u"密云"_s, 4369, u"1"_s, u"0"_s, u""_s, u"8"_s, u"0.7"_s, u"hidden"_s,
               u""_s, 0, u"1"_s);
    t.AddStorm(4, u"四\"川"_s, u"成\"都"_s, 4369, u"1"_s, u"0"_s, u""_s, u"8"_s, u"0.7"_s);
    t.AddAutoCity(7, u"北京"_s, u"北京"_s, 3);
    t.AddAutoCity(8, u"北京"_s, u"密云"_s, 2, u"x"_s);
    t.AddSubStorm(7, 2, 10, 0x10, 250.5);
    t.AddVerticalPipe(u"塑料管"_s, u"75"_s, u"dn"_s, 3.46);
    t.AddVerticalPipe(u"塑料管"_s, u"110"_s, u"dn"_s, 12.8);
    t.AddVerticalPipe(u"塑料管"_s, u"50"_s, u"dn"_s, 1.5);
}

} // namespace

TEST(FormulaDatabase, ReadsVersionCountAndUpdateDate) {
    TestFormulaDb t;
    FillTwoCities(t);
    FormulaDatabase& db = t.Open();
    EXPECT_EQ(db.LastUpdateText(), u"2026-12-01"_s);
    EXPECT_EQ(db.FormulaCountText(), u"4"_s); // hidden rows count too
}

// Nothing writes to the formula database while the program runs, so it is opened read-only: a
// statement that would change it fails and the file stays as the build made it.
TEST(FormulaDatabase, IsOpenedReadOnly) {
    TestFormulaDb t;
    FillTwoCities(t);
    FormulaDatabase& db = t.Open();
    QFile file(t.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed here because QFile refuses to open a file object that is still open, and it is opened
    // again below.
    file.close();
    EXPECT_THROW(db.Query(u"DELETE FROM storm"_s), RainError);
    EXPECT_THROW(db.Query(u"CREATE TABLE extra (a)"_s), RainError);
    EXPECT_EQ(db.SelectCityFormulas(u"北京"_s, u"北京"_s).size(), 2);
    // The second read comes after closing, so a change written only on close would show up too.
    db.Close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST(FormulaDatabase, HiddenRowsAndDeletedAutoCitiesAreAbsent) {
    TestFormulaDb t;
    FillTwoCities(t);
    FormulaDatabase& db = t.Open();
    QStringList provinces = db.SelectProvinces();
    // The query's order is not part of the check; sorting by code unit puts 北 (U+5317) before 四
    // (U+56DB).
    provinces.sort();
    EXPECT_EQ(provinces, (QStringList{u"北京"_s, u"四\"川"_s}));
    const DbRows cities = db.SelectCityIds(u"北京"_s);
    ASSERT_EQ(cities.size(), 2);
    for (const DbRow& row : cities)
        EXPECT_EQ(row.Text(u"CITY"_s), u"北京"_s);

    const DbRows formulas = db.SelectCityFormulas(u"北京"_s, u"北京"_s);
    ASSERT_EQ(formulas.size(), 2);
    EXPECT_EQ(formulas[0].Text(u"title"_s), u"第一"_s); // ordered by prior
    EXPECT_EQ(formulas[0].Text(u"id"_s), u"2"_s);
    EXPECT_EQ(formulas[0].Integer(u"type"_s), 4369);
    EXPECT_EQ(formulas[0].Text(u"area"_s), u""_s); // NULL reads as empty

    EXPECT_TRUE(db.SelectCityFormulas(u"密云"_s, u"北京"_s).isEmpty());
    EXPECT_EQ(db.SelectAutoCity(u"北京"_s, u"北京"_s).size(), 1);
    EXPECT_TRUE(db.SelectAutoCity(u"密云"_s, u"北京"_s).isEmpty());
    // Quotes in names are values, not SQL.
    EXPECT_EQ(db.SelectCityFormulas(u"成\"都"_s, u"四\"川"_s).size(), 1);
}

TEST(FormulaDatabase, TableLookupTruncatesPAndT) {
    TestFormulaDb t;
    FillTwoCities(t);
    FormulaDatabase& db = t.Open();
    // 2.9 and 10.5 are cut to 2 and 10, the stored row; rounding 2.9 to 3 would find nothing, as
    // the 3.0 lookup below shows.
    const DbRows rows = db.SelectSubStorm(7, 2.9, 10.5);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].Real(u"storm"_s), 250.5);
    EXPECT_TRUE(db.SelectSubStorm(7, 3.0, 10).isEmpty());
    EXPECT_TRUE(db.SelectSubStorm(7, 1e300, 10).isEmpty()); // no integer holds it
}

TEST(FormulaDatabase, VerticalPipeLookupTakesSmallestCapacityReachingRoundedFlow) {
    TestFormulaDb t;
    FillTwoCities(t);
    FormulaDatabase& db = t.Open();
    DbRows rows = db.SelectVerticalPipes(u"塑料管"_s, 3.456); // asks for >= 3.46, equal counts
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows[0].Text(u"diameter"_s), u"75"_s);
    // 3.4649 rounds to 3.46, which the 75 pipe just reaches; compared unrounded it would skip to
    // 110. Below, 3.466 becomes 3.47 and does need 110.
    rows = db.SelectVerticalPipes(u"塑料管"_s, 3.4649);
    EXPECT_EQ(rows[0].Text(u"diameter"_s), u"75"_s);
    rows = db.SelectVerticalPipes(u"塑料管"_s, 3.466);
    EXPECT_EQ(rows[0].Text(u"diameter"_s), u"110"_s);
    EXPECT_TRUE(db.SelectVerticalPipes(u"铸铁管"_s, 1).isEmpty());
}

TEST(FormulaDatabase, OpeningFailuresAreTold) {
    FormulaDatabase db;
    // Open returns an error on failure, so a true value here means it did not open.
    auto missing = db.Open(u"/nonexistent/storm.db"_s, u"x"_s);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->kind, FormulaDbOpenError::Kind::MissingFile);
    EXPECT_EQ(missing->UserText(), u"程序文件损坏，请重新下载新程序文件！"_s);
    EXPECT_EQ(missing->Caption(), u"信息"_s);

    TestFormulaDb t;
    t.Open();
    // The file must exist for this case, or Open would stop at MissingFile as above.
    auto wrongKey = db.Open(t.path(), u"not the pass phrase"_s);
    ASSERT_TRUE(wrongKey);
    EXPECT_EQ(wrongKey->kind, FormulaDbOpenError::Kind::ConnectFailed);
    EXPECT_EQ(wrongKey->UserText(), u"出错：数据库文件已加密或不是数据库文件（file is encrypted or is not a database）"_s);
    EXPECT_EQ(wrongKey->error.code, ErrorCode::DatabaseNotADatabase);
    EXPECT_FALSE(db.IsOpen());
}

TEST(FormulaDatabase, AnotherVersionIsRefusedQuietly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"old.db"_s);
    {
        // The writer's scope ends before Open reads the file. The key matches, so the version is
        // the reason for refusal.
        FormulaDatabaseWriter w(path, u"k"_s);
        w.Insert(u"options"_s, {u"name"_s, u"value"_s}, {u"version"_s, u"2.28"_s});
        w.Finish();
    }
    FormulaDatabase db;
    auto error = db.Open(path, u"k"_s);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, FormulaDbOpenError::Kind::WrongVersion);
    EXPECT_EQ(error->message, u"2.28"_s);
    EXPECT_TRUE(error->UserText().isEmpty());
    EXPECT_FALSE(db.IsOpen());
}

TEST(FormulaDatabase, QueryErrorsCarryTheEngineText) {
    TestFormulaDb t;
    FormulaDatabase& db = t.Open();
    try {
        db.Query(u"SELECT * FROM nosuchtable"_s);
        FAIL();
    } catch (const RainError& e) {
        EXPECT_EQ(e.message(), u"数据库出错（no such table: nosuchtable）"_s);
        EXPECT_EQ(e.code(), ErrorCode::DatabaseFault);
    }
}
