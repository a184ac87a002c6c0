#include "common/rain_error.h"
#include "table_csv.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SchemaColumns, FollowTheWriterSchema) {
    const QList<SchemaColumn> storm = SchemaColumns(u"storm"_s);
    ASSERT_EQ(storm.size(), 17);
    EXPECT_EQ(storm[0].name, u"id"_s);
    EXPECT_EQ(storm[0].kind, SchemaColumn::Kind::Integer);
    EXPECT_TRUE(storm[0].required); // the key, though not declared NOT NULL
    EXPECT_EQ(storm[3].name, u"type"_s);
    EXPECT_TRUE(storm[3].required);
    EXPECT_EQ(storm[4].kind, SchemaColumn::Kind::Text);
    EXPECT_FALSE(storm[4].required);
    EXPECT_EQ(storm[13].name, u"prior"_s);
    EXPECT_EQ(storm[13].kind, SchemaColumn::Kind::Real);
    EXPECT_EQ(storm[15].name, u"url"_s); // added last, so that older queries see the same columns
    EXPECT_THROW(SchemaColumns(u"storms"_s), RainError);
}

TEST(ReadTableCsv, ConvertsFieldsByColumnKind) {
    const TableCsvResult result = ReadTableCsv(
        u"storm.csv"_s,
        QByteArray("city,id,province,type,prior,a1,hide\n"
                   "\xe5\xb9\xbf\xe5\xb7\x9e,101,\xe5\xb9\xbf\xe4\xb8\x9c, 4369 ,1.5,0.930,\n"),
        SchemaColumns(u"storm"_s));
    ASSERT_FALSE(result.error) << result.error->toStdString();
    EXPECT_EQ(result.table.columns, (QStringList{u"city"_s, u"id"_s, u"province"_s, u"type"_s,
                                                 u"prior"_s, u"a1"_s, u"hide"_s}));
    ASSERT_EQ(result.table.rows.size(), 1);
    const TableRow& row = result.table.rows[0];
    EXPECT_EQ(row.line, 2);
    EXPECT_EQ(row.values[0], QVariant(u"广州"_s));
    EXPECT_EQ(row.values[1], QVariant(qint64(101)));
    EXPECT_EQ(row.values[3], QVariant(qint64(4369)));
    EXPECT_EQ(row.values[4], QVariant(1.5));
    EXPECT_EQ(row.values[5], QVariant(u"0.930"_s)); // parameter texts stay exactly as written
    EXPECT_TRUE(row.values[6].isNull());
}

// Where the digits were read stays in the data; the values around it keep their columns.
TEST(ReadTableCsv, ProvenanceColumnIsCountedButNotStored) {
    const TableCsvResult result =
        ReadTableCsv(u"autocity.csv"_s,
                     QByteArray("autocityid,read_from,province,city,calc_type\n"
                                "1,\"a copy, OCR\",a,b,2\n"),
                     SchemaColumns(u"autocity"_s));
    ASSERT_FALSE(result.error) << result.error->toStdString();
    EXPECT_EQ(result.table.columns,
              (QStringList{u"autocityid"_s, u"province"_s, u"city"_s, u"calc_type"_s}));
    ASSERT_EQ(result.table.rows.size(), 1);
    EXPECT_EQ(result.table.rows[0].values, (QList<QVariant>{qint64(1), u"a"_s, u"b"_s, qint64(2)}));
}

struct BadTable {
    const char* name;
    QByteArray csv;
    QString error;
};

void PrintTo(const BadTable& c, std::ostream* os) {
    *os << c.name;
}

class ReadTableCsvError : public testing::TestWithParam<BadTable> {};

TEST_P(ReadTableCsvError, SaysFileLineAndWhat) {
    const TableCsvResult result =
        ReadTableCsv(u"data/autocity.csv"_s, GetParam().csv, SchemaColumns(u"autocity"_s));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, GetParam().error);
    EXPECT_TRUE(result.table.rows.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadTableCsvError,
    testing::Values(
        BadTable{"too_few_fields", "autocityid,province,city,calc_type\n1,a,b,2\n2,a,b\n",
                 u"data/autocity.csv:3: 3 fields where the header has 4"_s},
        BadTable{"too_many_fields", "autocityid,province,city,calc_type\n1,a,b,2,\n",
                 u"data/autocity.csv:2: 5 fields where the header has 4"_s},
        BadTable{"integer_column", "autocityid,province,city,calc_type\n1,a,b,2.5\n",
                 u"data/autocity.csv:2: column 'calc_type': '2.5' is not an integer"_s},
        BadTable{"unknown_column", "autocityid,province,city,calc_type,calctype\n",
                 u"data/autocity.csv:1: unknown column 'calctype'"_s},
        BadTable{"column_twice", "autocityid,province,city,calc_type,CITY\n",
                 u"data/autocity.csv:1: column 'CITY' appears twice"_s},
        BadTable{"provenance_twice", "autocityid,province,city,calc_type,read_from,Read_From\n",
                 u"data/autocity.csv:1: column 'Read_From' appears twice"_s},
        BadTable{"provenance_field_missing",
                 "autocityid,province,city,calc_type,read_from\n1,a,b,2\n",
                 u"data/autocity.csv:2: 4 fields where the header has 5"_s},
        BadTable{"required_column_missing", "autocityid,province,city\n",
                 u"data/autocity.csv:1: column 'calc_type' is missing"_s},
        BadTable{"required_field_empty", "autocityid,province,city,calc_type\n1,,b,2\n",
                 u"data/autocity.csv:2: column 'province' must not be empty"_s},
        BadTable{"no_header", "\n\n", u"data/autocity.csv:1: the header row is missing"_s},
        BadTable{"syntax", "autocityid,province,city,calc_type\n1,\"a,b,2\n",
                 u"data/autocity.csv:2: the quoted field is not closed"_s},
        BadTable{"not_utf8", "autocityid,province,city,calc_type\n1,\xb9\xe3,b,2\n",
                 u"data/autocity.csv:2: not valid UTF-8"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadTableCsv, RealColumnRejectsLocaleNumbers) {
    const TableCsvResult result = ReadTableCsv(
        u"Table_G.csv"_s, QByteArray("pipename,flow\nx,\"4,30\"\n"), SchemaColumns(u"Table_G"_s));
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, u"Table_G.csv:2: column 'flow': '4,30' is not a number"_s);
}

} // namespace
