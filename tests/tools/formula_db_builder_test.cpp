/*
 * Runs the database build tool as a separate process on small CSV files and checks its exit code,
 * its error output and the database it leaves. The fixture first writes a valid set of six tables;
 * a test then runs the tool on it as it stands, or after replacing or removing one file. A good
 * run is verified by opening the result through FormulaDatabase and asking the queries of that
 * class. A bad run must name the file, with the line where there is one, and leave no database
 * behind.
 */
#include "storage/database/formula_database.h"
#include "storage/database/formula_db_password.h"
#include "common/build_config.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The build tool run as a process, the way the build runs it, on a data folder of the test's own.
class FormulaDbBuilder : public testing::Test {
protected:
    // Every table starts out valid, so a failure in a derived test comes from the one file it
    // changes.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        data_ = dir_.filePath(u"data"_s);
        ASSERT_TRUE(QDir().mkpath(data_));
        // The version has to be the first data row and equal the program's own, or the tool
        // refuses the folder.
        Write(u"options"_s, QByteArray("name,value\nversion,") + BuildConfig::kProgramVersion +
                                "\nupdated,2026-12-15\n");
        // The first source holds a comma inside quotes, the a1c fields are empty, and read_from is
        // a column that must not reach the database. The success test checks these three points.
        Write(u"storm"_s,
              "id,province,city,type,a1,c,a1c,b,n,condition,prior,source,url,read_from\n"
              "7,北京,北京,4369,2001,0.811,,8,0.711,,1,\"手册, 旧\",,某文本副本\n"
              "8,北京,北京,4369,1000,0,,8,0.7,P=2,2,,https://example.org/a.pdf,\n");
        Write(u"autocity"_s, "autocityid,province,city,calc_type,deleted\n1,北京,北京,3,\n");
        Write(u"substorm"_s,
              "autocityid,repeatyear,stormtime,type,storm,read_from\n1,2,10,16,250.5,某文本副本\n");
        Write(u"pipe"_s, "PipeName,PipeType,Diamter,InnerDiamter,Prefix,CrudeRadio\n"
                         "PVC-U排水管,塑料管,75|110,70.4|103.6,dn,0.01\n");
        Write(u"Table_G"_s, "pipename,diameter,pre,flow\n塑料管,75×2.3,dn,4.50\n");
    }

    // Truncate lets a test overwrite a table that SetUp has already written. A failed ASSERT here
    // leaves this helper, not the calling test.
    void Write(const QString& table, const QByteArray& text) {
        QFile file(QDir(data_).filePath(table + u".csv"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    struct Run {
        int exitCode = -1;
        QString errors;
    };

    // A crash is reported as -1, so it can never pass for the 0 of a good run.
    Run RunTool() {
        QProcess tool;
        tool.start(QString::fromUtf8(FORMULA_DB_BUILDER), {data_, output()});
        EXPECT_TRUE(tool.waitForFinished(30000));
        return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
                QString::fromUtf8(tool.readAllStandardError())};
    }

    QString output() const { return dir_.filePath(u"storm.db"_s); }
    // The tool's messages are compared with this path character by character, hence the native
    // separators.
    QString csvPath(const QString& table) const {
        return QDir::toNativeSeparators(QDir(data_).filePath(table + u".csv"_s));
    }

    QTemporaryDir dir_;
    QString data_;
};

TEST_F(FormulaDbBuilder, WritesADatabaseTheProgramOpens) {
    const Run run = RunTool();
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.isEmpty());
    // The tool's ".part" file beside the output must be gone after success as well as after
    // failure.
    EXPECT_FALSE(QFile::exists(output() + u".part"_s));

    FormulaDatabase db;
    const auto error = db.Open(output(), ConfiguredFormulaDbPassword());
    ASSERT_FALSE(error) << error->message.toStdString();
    EXPECT_EQ(db.LastUpdateText(), u"2026-12-15"_s);
    EXPECT_EQ(db.FormulaCountText(), u"2"_s);
    // The expected order is row 7, then row 8, matching their prior values 1 and 2.
    const DbRows formulas = db.SelectCityFormulas(u"北京"_s, u"北京"_s);
    ASSERT_EQ(formulas.size(), 2);
    EXPECT_EQ(formulas[0].Text(u"source"_s), u"手册, 旧"_s);
    EXPECT_EQ(formulas[1].Text(u"condition"_s), u"P=2"_s);
    EXPECT_EQ(formulas[1].Text(u"url"_s), u"https://example.org/a.pdf"_s);
    // Where the digits were read is nowhere in the database.
    for (const QString& table : {u"storm"_s, u"substorm"_s}) {
        // SELECT * brings back the columns as they really are, so Has shows whether read_from was
        // created at all.
        for (const DbRow& row : db.Query(u"SELECT * FROM "_s + table)) {
            EXPECT_FALSE(row.Has(u"read_from"_s)) << table.toStdString();
            // The value must not have slipped into another text column either. Has guards the read
            // because substorm was given none of these columns.
            for (const QString& column : {u"source"_s, u"url"_s, u"area"_s, u"title"_s}) {
                if (row.Has(column)) {
                    EXPECT_FALSE(row.Text(column).contains(u"某文本副本"_s)) << table.toStdString();
                }
            }
        }
    }
    // An empty field is NULL, so the hide and deleted filters let the rows through.
    EXPECT_EQ(db.Query(u"SELECT count(*) AS n FROM storm WHERE a1c IS NULL AND hide IS NULL"_s)[0]
                  .Integer(u"n"_s),
              2);
    EXPECT_EQ(db.SelectAutoCity(u"北京"_s, u"北京"_s)[0].Integer(u"calc_type"_s), 3);
    // The arguments pick the row with autocityid 1, repeatyear 2 and stormtime 10.
    EXPECT_DOUBLE_EQ(db.SelectSubStorm(1, 2, 10)[0].Real(u"storm"_s), 250.5);
    // The file says 4.50 and the query asks for 4.5: a pipe whose flow equals the one wanted is
    // still found.
    EXPECT_EQ(db.SelectVerticalPipes(u"塑料管"_s, 4.5)[0].Text(u"diameter"_s), u"75×2.3"_s);
    EXPECT_DOUBLE_EQ(db.SelectPipe(u"PVC-U排水管"_s)[0].Real(u"CrudeRadio"_s), 0.01);
}

struct BadData {
    const char* name;
    const char* table;
    QByteArray csv;
    QString error; // after the file's path
};

void PrintTo(const BadData& c, std::ostream* os) {
    *os << c.name;
}

// Takes over the fixture's SetUp and helpers, and adds the parameter that TEST_P needs.
class FormulaDbBuilderError : public FormulaDbBuilder,
                              public testing::WithParamInterface<BadData> {};

TEST_P(FormulaDbBuilderError, StopsWithFileAndLine) {
    Write(QString::fromUtf8(GetParam().table), GetParam().csv);
    QFile::copy(csvPath(u"options"_s), output()); // stands for the database of an earlier run
    const Run run = RunTool();
    EXPECT_NE(run.exitCode, 0);
    // The whole error output must be this one line, so any further message fails the test too.
    EXPECT_EQ(run.errors,
              csvPath(QString::fromUtf8(GetParam().table)) + GetParam().error + u"\n"_s);
    // An earlier result must not survive a failed run, or it could be taken for the new one.
    EXPECT_FALSE(QFile::exists(output()));
    EXPECT_FALSE(QFile::exists(output() + u".part"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaDbBuilderError,
    testing::Values(
        BadData{"bad_number", "substorm",
                "autocityid,repeatyear,stormtime,type,storm\n1,2,10,16,250.5\n1,2,15,16,x\n",
                u":3: column 'storm': 'x' is not a number"_s},
        BadData{"wrong_column_count", "storm",
                "id,province,city,type\n7,北京,北京,4369\n8,北京,4369\n",
                u":3: 3 fields where the header has 4"_s},
        BadData{"duplicate_id", "storm",
                "id,province,city,type\n7,北京,北京,4369\n7,北京,北京,4369\n",
                u":3: 数据库出错（UNIQUE constraint failed: storm.id）"_s},
        // The program would end quietly on a database of another version.
        BadData{"version_not_the_programs", "options", "name,value\nversion,1.0\n",
                u":2: the first row must be the program's version "_s +
                    QLatin1String(BuildConfig::kProgramVersion) +
                    u" (project() in CMakeLists.txt), not '1.0'"_s},
        BadData{"no_version_row", "options", "name,value\nupdated,2026-12-15\n",
                u":2: the first row must be the program's version "_s +
                    QLatin1String(BuildConfig::kProgramVersion) +
                    u" (project() in CMakeLists.txt), not '2026-12-15'"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormulaDbBuilder, MissingTableFileIsAnError) {
    QFile::remove(csvPath(u"Table_G"_s));
    const Run run = RunTool();
    EXPECT_NE(run.exitCode, 0);
    // With no file there is no line to name, so ": " follows the path directly; the reason after
    // it is left open.
    EXPECT_TRUE(run.errors.startsWith(csvPath(u"Table_G"_s) + u": "_s)) << run.errors.toStdString();
    EXPECT_FALSE(QFile::exists(output()));
}

} // namespace
