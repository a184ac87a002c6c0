#include "storage/books/sheet_book.h"
#include "storage/books/workbook_parts.h"
#include "support/qstring_print.h"
#include "support/read_sheet.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

TEST(SheetBookTest, ColumnsAreLetteredAsASpreadsheetLettersThem) {
    const std::pair<int, const char*> cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},  {51, "AZ"},
                                                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& [column, name] : cases)
        EXPECT_EQ(ColumnName(column), QString::fromLatin1(name)) << column;
}

// A book with what could break it: markup and a control character in texts, a sheet name a
// spreadsheet would refuse, numbers that need an exponent or all 15 digits, and a blank cell
// that only has a border.
TEST(SheetBookTest, ABookReadsBackCellForCellInASpreadsheetReader) {
    SheetBook book;
    book.sheetName = u"a[1]:b/c*d?e\\f 一个超过三十一个字符的很长很长的工作表名字"_s;
    book.title = u"<表> & \"书\""_s;
    const SheetCellStyle header{.bold = true, .boxed = true, .centered = true};
    const SheetCellStyle value{.boxed = true, .decimals = 3};
    book.rows = {
        {SheetCell::Text(u"标题 <a&b> \x01"
                         u"end"_s,
                         {.bold = true})},
        {SheetCell::Text(u"t\\P"_s, header), SheetCell::Number(2, header),
         SheetCell::Number(0.5, {.decimals = 0})},
        {SheetCell::Number(5, header), SheetCell::Number(123.457, value), SheetCell::Blank(value),
         SheetCell::Number(1e-5), SheetCell::Number(123456789012345.0),
         SheetCell::Number(-0.25, {.decimals = 2})},
    };
    book.columnWidths = {14, 10};
    book.frozenRows = 2;
    book.frozenColumns = 1;

    QTemporaryDir dir;
    const QString path = dir.filePath(u"书.xlsx"_s);
    const std::optional<QByteArray> zip = ZipParts(BuildSheetBook(book));
    ASSERT_TRUE(zip);
    ASSERT_FALSE(WriteWorkbookFile(*zip, path));

    const QJsonObject sheet = ReadSheet(path);
    ASSERT_FALSE(sheet.isEmpty());
    EXPECT_EQ(sheet[u"sheet"_s].toString(), u"a_1__b_c_d_e_f 一个超过三十一个字符的很长很长的"_s);
    EXPECT_EQ(sheet[u"title"_s].toString(), u"<表> & \"书\""_s);
    EXPECT_EQ(sheet[u"freeze"_s].toString(), u"B3"_s);
    EXPECT_EQ(sheet[u"widths"_s].toObject()[u"A"_s].toDouble(), 14);
    EXPECT_TRUE(sheet[u"fitToPage"_s].toBool());

    const QJsonObject cells = sheet[u"cells"_s].toObject();
    const auto cell = [&](const char* ref) { return cells[QString::fromLatin1(ref)].toObject(); };
    EXPECT_EQ(cell("A1")[u"value"_s].toString(), u"标题 <a&b> end"_s);
    EXPECT_TRUE(cell("A1")[u"bold"_s].toBool());
    EXPECT_FALSE(cell("A1")[u"boxed"_s].toBool());
    EXPECT_EQ(cell("B2")[u"value"_s].toDouble(), 2);
    EXPECT_TRUE(cell("B2")[u"bold"_s].toBool() && cell("B2")[u"boxed"_s].toBool());
    EXPECT_EQ(cell("C2")[u"format"_s].toString(), u"0"_s);
    EXPECT_EQ(cell("B3")[u"value"_s].toDouble(), 123.457);
    EXPECT_EQ(cell("B3")[u"format"_s].toString(), u"0.000"_s);
    EXPECT_FALSE(cell("B3")[u"bold"_s].toBool());
    EXPECT_TRUE(cell("C3")[u"value"_s].isNull());
    EXPECT_TRUE(cell("C3")[u"boxed"_s].toBool());
    EXPECT_EQ(cell("D3")[u"value"_s].toDouble(), 1e-5);
    EXPECT_EQ(cell("E3")[u"value"_s].toDouble(), 123456789012345.0);
    EXPECT_EQ(cell("E3")[u"format"_s].toString(), u"General"_s);
    EXPECT_EQ(cell("F3")[u"value"_s].toDouble(), -0.25);
    EXPECT_EQ(cell("F3")[u"format"_s].toString(), u"0.00"_s);
}

TEST(WorkbookPartsTest, PartsSurviveTheZipAndGarbageIsNoZip) {
    const WorkbookParts parts{{u"[Content_Types].xml"_s, "<Types/>"},
                              {u"xl/工作表.xml"_s, QByteArray(100000, 'x')},
                              {u"empty.bin"_s, QByteArray()}};
    const std::optional<QByteArray> zip = ZipParts(parts);
    ASSERT_TRUE(zip);
    EXPECT_LT(zip->size(), 10000); // deflated
    EXPECT_EQ(UnzipParts(*zip), parts);
    EXPECT_FALSE(UnzipParts("PK\x03\x04 not really a zip"));
}

// A book replaces the old file in one step, as every other writer does: no moment without a
// file, no copy in the trash for each export, and the old file's permissions kept. A FIFO (or a
// device) where the book should go is left as it is.
TEST(WorkbookPartsTest, AFileIsReplacedWholeOrLeftAlone) {
    QTemporaryDir trashHome; // a trash of the test's own, which must stay empty
    qputenv("XDG_DATA_HOME", trashHome.path().toUtf8());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xlsx"_s);
    ASSERT_FALSE(WriteWorkbookFile("first", path));
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);
    ASSERT_FALSE(WriteWorkbookFile("second", path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(QFileInfo::exists(trashHome.filePath(u"Trash/files/book.xlsx"_s)));

    const QString fifo = dir.filePath(u"fifo.xlsx"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const std::optional<QString> refused = WriteWorkbookFile("x", fifo);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused,
              u"无法保存 xlsx 文件 "_s + fifo + u"：不是普通文件（设备、管道等），不写入"_s);
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    QFile::remove(fifo);

    const QString nowhere = dir.filePath(u"no-such-folder/book.xlsx"_s);
    const std::optional<QString> error = WriteWorkbookFile("x", nowhere);
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->startsWith(u"无法保存 xlsx 文件 "_s + nowhere + u"："_s))
        << error->toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{u"book.xlsx"_s});
}

} // namespace
