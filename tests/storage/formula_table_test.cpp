#include "storage/formulas/formula_table.h"

#include "common/visible_text.h"
#include "storage/formulas/user_formula_entries.h"
#include "support/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Style one and two, each unit, ln, parameters written as expressions of P, a type with both style
// bits, a user version of a database formula (id below 50000) and numbers written with a
// trailing zero.
const QStringList kUserLines{
    u"// 本院常用公式"_s,
    u"0|123|456"_s,
    u"50001|湖北|黄石|4369|2417|0.79||7|0.7655"_s,
    u"50002|湖北|黄石|8738|10.2||0.8|8.0|0.71"_s,
    u"50005|上海|上海|4914|(1600)||(0.8)|(6)|(0.5+0.05LGP)"_s,
    u"50007|福建|福州|4658|42.0|0.6|8.1|9|0.8"_s,
    u"123|北京|北京[I区]|4369|2001|0.811||8|0.711"_s,
};

QList<FormulaTableEntry> EntriesOf(const QStringList& lines) {
    QList<FormulaTableEntry> entries;
    for (const UserFormulaEntry& u : ReadUserFormulaEntries(lines).formulas)
        entries.append({true, u.Province(), u.City(), *u.MakeFormula()});
    return entries;
}

CityFormulaList NoFormulas(const QString&, const QString&) {
    return {};
}

QStringList FormulaLines(const QStringList& lines) {
    QStringList formulas;
    for (const QString& line : lines)
        if (!line.startsWith(u"//"_s) && !line.startsWith(u"0|"_s))
            formulas.append(line);
    return formulas;
}

void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

TEST(FormulaTable, UserFormulasGoOutAndComeBackAsTheSameLines) {
    QTemporaryDir dir;
    for (const QString& name : {u"out.csv"_s, u"out.xlsx"_s}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        ASSERT_TRUE(SaveFormulaTable(EntriesOf(kUserLines), path));
        const Result<FormulaTableRows> table = ReadFormulaTable(path);
        ASSERT_TRUE(table) << table.error().Text().toStdString();
        const QList<FormulaImportRow> rows = JudgeFormulaRows(*table, {}, NoFormulas);
        for (const FormulaImportRow& row : rows)
            EXPECT_EQ(row.verdict, RowVerdict::Added) << FormulaImportRowText(row).toStdString();
        EXPECT_EQ(ApplyFormulaImport(rows, {}), FormulaLines(kUserLines));
        // Into the file they came from, every row is the formula it already holds.
        for (const FormulaImportRow& row : JudgeFormulaRows(*table, kUserLines, NoFormulas))
            EXPECT_EQ(row.reason ? row.reason->code : ErrorCode::Message,
                      ErrorCode::FormulaRowDuplicateFormula)
                << FormulaImportRowText(row).toStdString();
    }
}

TEST(FormulaTable, EachRowGetsItsVerdict) {
    // The database holds one formula of 北京; the user file one of 湖北-黄石.
    const auto database = [](const QString& province, const QString& city) {
        CityFormulaList list;
        if (province == u"北京"_s && city == u"北京"_s) {
            auto f = std::make_unique<TFormulaObject>();
            f->id = u"17"_s;
            f->a1 = u"2001"_s;
            f->c = u"0.811"_s;
            f->b = u"8"_s;
            f->n = u"0.711"_s;
            f->Formula_Type = 4369;
            f->A_title = u"总公式"_s;
            list.push_back(std::move(f));
        }
        return list;
    };
    const QStringList user{u"50001|湖北|黄石|4369|2417|0.79||7|0.7655"_s};
    QTemporaryDir dir;
    const QString path = dir.filePath(u"in.csv"_s);
    // Headers in Chinese and English, in another order, with units in brackets.
    WriteText(path, u"city,province,单位（L/s·ha）,a1,C,b,n,Conditions,标题,编号\n"
                    // 2: the database's formula written with other digits: a duplicate
                    u"北京,北京,L/(s·ha),2001.0,0.811,8,0.711,,总公式,\n"
                    // 3: a new formula
                    u"北京,北京,mm/min,12,0.8,10,0.7,P≥2|P≤50,新公式,\n"
                    // 4: row 3 again
                    u"北京,北京,mm/min,12,0.8,10,0.7,,新公式,\n"
                    // 5: the user's formula with another n: changed
                    u"黄石,湖北,L/(s·ha),2417,0.79,7,0.77,,自定义,50001\n"
                    // 6: no unit
                    u"天津,天津,,2000,0.8,10,0.7,,,\n"
                    // 7: b = -5 divides by zero at the usual shortest duration, 5 minutes
                    u"天津,天津,L/(s·ha),2000,0.8,-5,0.7,,,\n"
                    // 8: fine at the usual corners, but its conditions reach t = 2
                    u"天津,天津,L/(s·ha),2000,0.8,-3,0.7,T≥2|T≤120,,\n"
                    // 9: a unit nobody knows
                    u"天津,天津,kg,2000,0.8,10,0.7,,,\n"
                    // 10: a field separator would break the file's line
                    u"天津,天|津,L/(s·ha),2000,0.8,10,0.7,,,\n"
                    // 11: a1 empty
                    u"天津,天津,L/(s·ha),,0.8,10,0.7,,,\n"
                    // 12: a condition that is none
                    u"天津,天津,L/(s·ha),2000,0.8,10,0.7,重现期大于2,,\n"
                    // 13: a1 no number and no expression: named by its cell
                    u"天津,天津,L/(s·ha),abc,0.8,10,0.7,,,\n"
                    // 14: a single-period formula has no C
                    u"天津,天津,L/(s·ha),3000,,12,0.75,,,\n"
                    // 15–18: a NUL, a tab, another control character and a line separator
                    // would go into the file unseen
                    u"天"_s +
                        QChar(0) +
                        u"津,天津,L/(s·ha),2000,0.8,10,0.7,,,\n"
                        u"天津,天\t津,L/(s·ha),2000,0.8,10,0.7,,,\n"
                        u"天津,天津,L/(s·ha),(2000\x01),0.8,10,0.7,,,\n"
                        u"天\u2028津,天津,L/(s·ha),2000,0.8,10,0.7,,,\n"_s);
    const Result<FormulaTableRows> table = ReadFormulaTable(path);
    ASSERT_TRUE(table) << table.error().Text().toStdString();
    const QList<FormulaImportRow> rows = JudgeFormulaRows(*table, user, database);
    struct Expected {
        int row;
        RowVerdict verdict;
        ErrorCode reason;
        QString argument; // the reason's last argument, or the change
    };
    const Expected expected[] = {
        {2, RowVerdict::LeftOut, ErrorCode::FormulaRowDuplicateFormula, u"17"_s},
        {3, RowVerdict::Added, ErrorCode::Message, u"50002|北京|北京|4386|12|0.8||10|0.7"_s},
        {4, RowVerdict::LeftOut, ErrorCode::FormulaRowDuplicateRow, u"3"_s},
        {5, RowVerdict::Changed, ErrorCode::Message, u"n：0.7655 → 0.77"_s},
        {6, RowVerdict::LeftOut, ErrorCode::FormulaRowUnitMissing, u"6"_s},
        {7, RowVerdict::LeftOut, ErrorCode::FormulaRowNotEvaluable, u"5"_s},
        {8, RowVerdict::LeftOut, ErrorCode::FormulaRowNotEvaluable, u"2"_s},
        {9, RowVerdict::LeftOut, ErrorCode::FormulaRowCellInvalid, u"kg"_s},
        {10, RowVerdict::LeftOut, ErrorCode::FormulaRowCellInvalid, u"天|津"_s},
        {11, RowVerdict::LeftOut, ErrorCode::FormulaRowCellEmpty, u"a1"_s},
        {12, RowVerdict::LeftOut, ErrorCode::FormulaRowCellInvalid, u"重现期大于2"_s},
        {13, RowVerdict::LeftOut, ErrorCode::FormulaRowCellInvalid, u"abc"_s},
        {14, RowVerdict::Added, ErrorCode::Message, u"50003|天津|天津|4369|3000|0||12|0.75"_s},
        {15, RowVerdict::LeftOut, ErrorCode::FormulaRowCellInvalid, u"天<U+0000>津"_s},
        {16, RowVerdict::LeftOut, ErrorCode::FormulaRowCellInvalid, u"天<U+0009>津"_s},
        {17, RowVerdict::LeftOut, ErrorCode::FormulaRowCellInvalid, u"(2000<U+0001>)"_s},
        {18, RowVerdict::LeftOut, ErrorCode::FormulaRowCellInvalid, u"天<U+2028>津"_s},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FormulaImportRow& row = rows[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(FormulaImportRowText(row).toStdString());
        EXPECT_EQ(row.row, e.row);
        EXPECT_EQ(row.verdict, e.verdict);
        if (e.verdict == RowVerdict::Added) {
            EXPECT_EQ(row.line, e.argument);
            // 北京 is in the lists, 天津 in this test's database is not: a new place is said so.
            EXPECT_EQ(row.differences.isEmpty(), row.entry.city == u"北京"_s)
                << row.differences.join(u"；"_s).toStdString();
        } else if (e.verdict == RowVerdict::Changed) {
            EXPECT_EQ(row.differences, QStringList{e.argument});
        } else {
            ASSERT_TRUE(row.reason);
            EXPECT_EQ(row.reason->code, e.reason);
            EXPECT_EQ(row.reason->args.value(0), path);
            EXPECT_EQ(row.reason->args.value(1), QString::number(e.row));
            EXPECT_TRUE(row.reason->args.contains(e.argument)) << row.reason->Text().toStdString();
        }
    }
    // The change takes the old line's place; the new formula goes to the end.
    EXPECT_EQ(ApplyFormulaImport(rows, user),
              (QStringList{u"50001|湖北|黄石|4369|2417|0.79||7|0.77"_s,
                           u"50002|北京|北京|4386|12|0.8||10|0.7"_s,
                           u"50003|天津|天津|4369|3000|0||12|0.75"_s}));
}

// Another window or copy of the program saves the user file between the preview and the write:
// what the preview showed as the "before" of a change is checked against the file under its
// lock, and nothing is written over a value the person never saw.
TEST(FormulaTable, AWriteIsRefusedWhereTheFileChangedSinceThePreview) {
    const QString before = u"50001|广东|广州|4369|3000|0.5||10|0.7"_s;
    QTemporaryDir dir;
    const QString path = dir.filePath(u"in.csv"_s);
    WriteText(path, u"province,city,unit,a1,c,b,n,title,id\n"
                    u"广东,广州,L/(s·ha),3005,0.5,10,0.7,自定义,50001\n"
                    u"北京,北京,mm/min,12,0.8,10,0.7,新公式,\n"_s);
    const Result<FormulaTableRows> table = ReadFormulaTable(path);
    ASSERT_TRUE(table) << table.error().Text().toStdString();
    const QList<FormulaImportRow> preview = JudgeFormulaRows(*table, {before}, NoFormulas);
    ASSERT_EQ(preview.size(), 2);
    ASSERT_EQ(preview[0].differences, QStringList{u"a1：3000 → 3005"_s});
    ASSERT_EQ(preview[1].line, u"50002|北京|北京|4386|12|0.8||10|0.7"_s);
    const QStringList written{u"50001|广东|广州|4369|3005|0.5||10|0.7"_s,
                              u"50002|北京|北京|4386|12|0.8||10|0.7"_s};

    struct Case {
        const char* name;
        QStringList now;   // what the file holds under the lock
        ErrorCode refusal; // Message: written
        QStringList named; // the refusal's field, the value previewed and the value now
    };
    const Case cases[] = {
        {"unchanged", {before}, ErrorCode::Message, {}},
        {"blanks around the fields are no change",
         {u"50001| 广东 |广州|4369| 3000|0.5||10|0.7 "_s},
         ErrorCode::Message,
         {}},
        {"a1 saved by another",
         {u"50001|广东|广州|4369|3001|0.5||10|0.7"_s},
         ErrorCode::FormulaImportValueChanged,
         {u"a1"_s, u"3000"_s, u"3001"_s}},
        {"the very value saved by another",
         {u"50001|广东|广州|4369|3005|0.5||10|0.7"_s},
         ErrorCode::FormulaImportValueChanged,
         {u"a1"_s, u"3000"_s, u"3005"_s}},
        {"n saved by another",
         {u"50001|广东|广州|4369|3000|0.5||10|0.71"_s},
         ErrorCode::FormulaImportValueChanged,
         {u"n"_s, u"0.7"_s, u"0.71"_s}},
        {"c emptied by another",
         {u"50001|广东|广州|4369|3000|||10|0.7"_s},
         ErrorCode::FormulaImportValueChanged,
         {u"c"_s, u"0.5"_s, u"（空）"_s}},
        {"a second line of the id",
         {before, before},
         ErrorCode::FormulaImportValueChanged,
         {u"的行数"_s, u"1"_s, u"2"_s}},
        {"the formula deleted", {}, ErrorCode::FormulaImportFormulaRemoved, {}},
        {"the new formula's id taken",
         {before, u"50002|天津|天津|4369|1|0.5||10|0.7"_s},
         ErrorCode::FormulaImportJudgedOtherwise,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<FormulaImportRow> again;
        const Result<QStringList> applied =
            ApplyPreviewedImport(*table, preview, c.now, NoFormulas, u"f.txt"_s, &again);
        if (c.refusal == ErrorCode::Message) {
            ASSERT_TRUE(applied) << applied.error().Text().toStdString();
            EXPECT_EQ(*applied, written);
            continue;
        }
        ASSERT_FALSE(applied);
        const Error& e = applied.error();
        EXPECT_EQ(e.code, c.refusal) << e.Text().toStdString();
        EXPECT_EQ(e.args.value(0), u"f.txt"_s);
        if (c.refusal == ErrorCode::FormulaImportValueChanged) {
            EXPECT_EQ(e.args.value(1), u"2"_s);
            EXPECT_EQ(e.args.value(2), u"广东-广州"_s);
            EXPECT_EQ(e.args.mid(4), c.named) << e.Text().toStdString();
        }
        // Refused once: the judgement on the file as it is now is written as it stands.
        ASSERT_EQ(again.size(), preview.size());
        const Result<QStringList> second =
            ApplyPreviewedImport(*table, again, c.now, NoFormulas, u"f.txt"_s, nullptr);
        ASSERT_TRUE(second) << second.error().Text().toStdString();
        EXPECT_EQ(*second, ApplyFormulaImport(again, c.now));
    }
}

TEST(FormulaTable, AFaultOfTheFileNamesItsPlace) {
    QTemporaryDir dir;
    struct Case {
        QString text;
        ErrorCode code;
        QString named; // in the message
    };
    const Case cases[] = {
        {u"province,city,unit,a1,c,b\n北京,北京,mm/min,1,1,1\n"_s,
         ErrorCode::FormulaTableColumnMissing, u"n"_s},
        {u"province,city,a1,c,b,n\n北京,北京,1,1,1,1\n"_s, ErrorCode::FormulaTableColumnMissing,
         u"单位"_s},
        {u"province,省,city,unit,a1,b,n\n"_s, ErrorCode::FormulaTableColumnTwice, u"省"_s},
        {u"province,city,unit,a1,b,n\n北京,北京,mm/min,1,1,1,extra\n"_s,
         ErrorCode::FormulaTableCellOutsideHeader, u"G"_s},
        {u"province,city,unit,a1,b,n\n"_s, ErrorCode::FormulaTableNoRows, u"t.csv"_s},
        {u"province,city,unit,a1,b,n\n\"北京,北京\n"_s, ErrorCode::FormulaTableUnreadable,
         u"引号"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QString path = dir.filePath(u"t.csv"_s);
        WriteText(path, c.text);
        const Result<FormulaTableRows> table = ReadFormulaTable(path);
        ASSERT_FALSE(table);
        EXPECT_EQ(table.error().code, c.code);
        EXPECT_TRUE(table.error().Text().contains(u"t.csv"_s))
            << table.error().Text().toStdString();
        EXPECT_TRUE(table.error().Text().contains(c.named)) << table.error().Text().toStdString();
    }
}

} // namespace

// A title may hold a line break (Alt+Enter in the spreadsheet) or another control character, and
// a refused cell is quoted in the reason: each preview line is still one line, the characters
// shown by their codes.
TEST(FormulaTable, APreviewLineStaysOneLineWhateverItsCellsHold) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"in.csv"_s);
    WriteText(path, u"省/直辖市,市/地,单位,a1,c,b,n,标题\n"
                    u"北京,北京,mm/min,12,0.8,10,0.7,\"雨\n水\"\n"
                    u"北京,北京,mm/min,13,0.8,10,0.7,\"雨\r\n水\"\n"
                    u"北京,北京,mm/min,14,0.8,10,0.7,雨\u2028水\u0085滴\n"
                    u"天\u2029津,天津,mm/min,14,0.8,10,0.7,雨\x7F水\n"_s);
    const Result<FormulaTableRows> table = ReadFormulaTable(path);
    ASSERT_TRUE(table) << table.error().Text().toStdString();
    const QList<FormulaImportRow> rows = JudgeFormulaRows(*table, {}, NoFormulas);
    const char16_t* const shown[] = {u"雨<U+000A>水", u"雨<U+000D><U+000A>水",
                                     u"雨<U+2028>水<U+0085>滴", u"天<U+2029>津"};
    ASSERT_EQ(rows.size(), std::size(shown));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString line = FormulaImportRowText(rows[i]);
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(line.contains(QString::fromUtf16(shown[i])));
        EXPECT_EQ(VisibleText(line), line);
    }
    EXPECT_EQ(rows[3].verdict, RowVerdict::LeftOut);
}
