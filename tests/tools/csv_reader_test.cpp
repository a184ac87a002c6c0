/*
 * Feeds CSV text to ParseCsv and checks either the records or the error it returns, then checks
 * the decoding of raw bytes by DecodeUtf8. Both parsing tests are driven by tables of cases, and
 * the first member of a case becomes part of the test's name. Line numbers count from 1 and refer
 * to the source text, so they run ahead of the record index once a field or a gap spans lines.
 */
#include "csv_reader.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// GoogleTest accepts letters, digits and underscores in a test name, so `name` must keep to these
// and be unique within its table.
struct ParseCase {
    const char* name;
    QString text;
    QList<CsvRecord> records;
};

// GoogleTest finds this by argument lookup and prints the name on failure instead of the raw bytes
// of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvParse : public testing::TestWithParam<ParseCase> {};

TEST_P(CsvParse, GivesRecordsWithTheirStartLines) {
    const CsvParseResult result = ParseCsv(GetParam().text);
    ASSERT_FALSE(result.error) << result.error->message.toStdString();
    // Must stop the test on a mismatch, because the loop indexes both lists by the same i.
    ASSERT_EQ(result.records.size(), GetParam().records.size());
    for (qsizetype i = 0; i < result.records.size(); ++i) {
        EXPECT_EQ(result.records[i].line, GetParam().records[i].line) << "record " << i;
        EXPECT_EQ(result.records[i].fields, GetParam().records[i].fields) << "record " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvParse,
    testing::Values(
        ParseCase{"plain", u"a,b\n1,2\n"_s, {{1, {u"a"_s, u"b"_s}}, {2, {u"1"_s, u"2"_s}}}},
        ParseCase{"crlf_and_no_final_break",
                  u"a,b\r\n1,2"_s,
                  {{1, {u"a"_s, u"b"_s}}, {2, {u"1"_s, u"2"_s}}}},
        ParseCase{"empty_fields", u",x,\n"_s, {{1, {u""_s, u"x"_s, u""_s}}}},
        ParseCase{"quoted_comma_and_doubled_quote",
                  u"\"a,b\",\"say \"\"hi\"\"\",\"\"\n"_s,
                  {{1, {u"a,b"_s, u"say \"hi\""_s, u""_s}}}},
        // A line break inside quotes belongs to the field; the next record starts lines later.
        ParseCase{"quoted_line_breaks",
                  u"\"x\ny\r\nz\",1\n2,3\n"_s,
                  {{1, {u"x\ny\r\nz"_s, u"1"_s}}, {4, {u"2"_s, u"3"_s}}}},
        ParseCase{
            "blank_lines_skipped_but_counted", u"a\n\n\r\nb\n"_s, {{1, {u"a"_s}}, {4, {u"b"_s}}}},
        ParseCase{"byte_order_mark_dropped", u"\uFEFFid\n"_s, {{1, {u"id"_s}}}},
        ParseCase{"cjk_and_unicode_signs",
                  u"广州[中心城区],P≥1|P<10,75×2.3\n"_s,
                  {{1, {u"广州[中心城区]"_s, u"P≥1|P<10"_s, u"75×2.3"_s}}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    QString text;
    int line;
    QString message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvParseError : public testing::TestWithParam<ErrorCase> {};

TEST_P(CsvParseError, NamesTheLine) {
    const CsvParseResult result = ParseCsv(GetParam().text);
    // The error is dereferenced next, so an absent one has to end the test here.
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->line, GetParam().line);
    EXPECT_EQ(result.error->message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc4180, CsvParseError,
    testing::Values(
        // The line where the open quote starts, not the end of the file it ran into.
        ErrorCase{"unclosed_quote", u"a\n\"b\nc\nd\n"_s, 2, u"the quoted field is not closed"_s},
        ErrorCase{"quote_inside_unquoted_field", u"a\nb\"c\n"_s, 2,
                  u"a quote inside an unquoted field"_s},
        ErrorCase{"text_after_closing_quote", u"a\n\"x\ny\"z,1\n"_s, 3,
                  u"text after the closing quote of a field"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeUtf8, RejectsMalformedBytesWithTheirLine) {
    int line = 0;
    EXPECT_EQ(DecodeUtf8(QByteArray("a\n\xe5\xb9\xbf\r\nb"), &line), u"a\n广\r\nb"_s);
    // 0xD5 announces a two-byte UTF-8 sequence, but 0xE2 cannot continue one, so decoding fails on
    // the third line.
    EXPECT_FALSE(DecodeUtf8(QByteArray("a\nb\n\xd5\xe2,1\n"), &line)); // GBK text
    EXPECT_EQ(line, 3);
    // 广 takes three bytes in UTF-8 and the last is left off here.
    EXPECT_FALSE(DecodeUtf8(QByteArray("a\n\xe5\xb9"), &line)); // cut off at the end
    EXPECT_EQ(line, 2);
}

} // namespace
