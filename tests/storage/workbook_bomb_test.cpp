#include "storage/files/intensity_table_file.h"
#include "storage/files/network_tables.h"
#include "storage/files/sheet_tables.h"
#include "storage/formulas/formula_table.h"

#include "support/qstring_print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zip.h>

#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Beyond the 64 MB a part of a workbook may unpack to, as a zip bomb is.
constexpr qint64 kBombBytes = 72 * kMiB;

const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The bytes of a part made of a head, a unit repeated to the size and a tail, made piece by
// piece, so that the test never holds the bomb it packs.
struct RepeatedPart {
    QByteArray head, unit, tail;
    qint64 size = 0;
    qint64 position = 0;

    // Copies the bytes from `from` on into out, as many as fit.
    void Copy(qint64 from, char* out, qint64 n) const {
        const qint64 body = size - tail.size();
        while (n > 0) {
            qint64 step;
            if (from < head.size()) {
                step = std::min(n, head.size() - from);
                std::memcpy(out, head.constData() + from, size_t(step));
            } else if (from >= body) {
                step = n;
                std::memcpy(out, tail.constData() + (from - body), size_t(step));
            } else {
                const qint64 offset = (from - head.size()) % unit.size();
                step = std::min({n, unit.size() - offset, body - from});
                std::memcpy(out, unit.constData() + offset, size_t(step));
            }
            from += step;
            out += step;
            n -= step;
        }
    }
};

zip_int64_t ReadRepeated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* part = static_cast<RepeatedPart*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        part->position = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        const qint64 n = std::min<qint64>(qint64(length), part->size - part->position);
        part->Copy(part->position, static_cast<char*>(data), n);
        part->position += n;
        return n;
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(part->size);
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return 0;
    }
}

// A one-sheet workbook whose part `big` is replaced by the repeated part: a table of a header
// and one row otherwise. Its bytes, or empty when libzip fails.
QByteArray Workbook(const QString& path, const QString& big, RepeatedPart* part) {
    const QMap<QString, QByteArray> parts{
        {u"[Content_Types].xml"_s,
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {u"_rels/.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="r1" Target="xl/workbook.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"/>)"
         R"(</Relationships>)"},
        {u"xl/workbook.xml"_s,
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
         R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
         R"(<sheets><sheet name="表" sheetId="1" r:id="s1"/></sheets></workbook>)"},
        {u"xl/_rels/workbook.xml.rels"_s,
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="s1" Target="worksheets/sheet1.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet"/>)"
         R"(<Relationship Id="s2" Target="sharedStrings.xml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings"/>)"
         R"(</Relationships>)"},
        {u"xl/sharedStrings.xml"_s,
         R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>井号</t></si></sst>)"},
        {u"xl/worksheets/sheet1.xml"_s,
         R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
         R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2"><v>1</v></c></row>)"
         R"(</sheetData></worksheet>)"},
    };
    int code = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return {};
    bool ok = true;
    for (auto it = parts.begin(); it != parts.end(); ++it) {
        zip_source_t* source = it.key() == big ? zip_source_function(archive, &ReadRepeated, part)
                                               : zip_source_buffer(archive, it.value().constData(),
                                                                   zip_uint64_t(it->size()), 0);
        const QByteArray name = it.key().toUtf8();
        if (!source || zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            ok = false;
            break;
        }
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The archive with the uncompressed size of the part made to read `size` in its local header
// and in the central directory, as a crafted bomb declares less than it unpacks to.
bool DeclareSize(QByteArray& zip, const QString& partName, quint32 size) {
    const QByteArray name = partName.toUtf8();
    const auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    const auto u16 = [&](qsizetype at) {
        return int(quint8(zip[at])) | int(quint8(zip[at + 1])) << 8;
    };
    int patched = 0;
    // Local header: the size at 22, the name's length at 26, the name at 30; central directory:
    // 24, 28 and 46.
    for (const auto& [signature, sizeAt, nameLengthAt, nameAt] :
         {std::tuple{QByteArray("PK\x03\x04"), 22, 26, 30},
          std::tuple{QByteArray("PK\x01\x02"), 24, 28, 46}}) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
            if (at + nameAt > zip.size() || u16(at + nameLengthAt) != name.size() ||
                zip.mid(at + nameAt, name.size()) != name)
                continue;
            put(at + sizeAt);
            ++patched;
        }
    }
    return patched == 2;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The readers a user hands a workbook to: the network import, the fit and the formula table.
struct Reader {
    const char* what;
    std::function<std::optional<Error>(const QString& path)> read;
};

std::optional<Error> Fault(const auto& result) {
    return result ? std::nullopt : std::optional<Error>(result.error());
}

TEST(WorkbookBomb, APartThatUnpacksBeyondTheCapIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const QString pipes = dir.filePath(u"pipes.csv"_s);
    {
        QFile f(pipes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("id,from,to,area,runoff,material\n");
    }
    const Reader readers[] = {
        {"network import",
         [&](const QString& path) { return Fault(ImportNetworkTables(path, pipes)); }},
        {"fit", [](const QString& path) { return Fault(ReadIntensityTableFile(path, {}, {})); }},
        {"formula table", [](const QString& path) { return Fault(ReadFormulaTable(path)); }},
    };
    const QString sheet = u"xl/worksheets/sheet1.xml"_s;
    const QString strings = u"xl/sharedStrings.xml"_s;
    const QString workbook = u"xl/workbook.xml"_s;
    struct Bomb {
        const char* what;
        QString part;
        RepeatedPart content;
        qint64 declared; // 0: as much as it unpacks to
        QString why;
    };
    const QString tooLarge = u"工作簿中的 %1 解压后超过 64 MB 的上限，不读取"_s;
    const QString damaged = u"工作簿的 %1 已损坏（解压出的内容与记录的大小或校验和不符）"_s;
    const QByteArray sheetHead = QByteArray("<worksheet xmlns=\"") + kMain + "\"><sheetData>";
    const QByteArray row = R"(<row><c t="inlineStr"><is><t>0</t></is></c></row>)";
    const QByteArray sheetTail = "</sheetData></worksheet>";
    const QByteArray stringsHead = QByteArray("<sst xmlns=\"") + kMain + "\">";
    const QByteArray string = "<si><t>0</t></si>";
    Bomb bombs[] = {
        {"a sheet", sheet, {sheetHead, row, sheetTail, kBombBytes}, 0, tooLarge.arg(sheet)},
        {"shared strings",
         strings,
         {stringsHead, string, "</sst>", kBombBytes},
         0,
         tooLarge.arg(strings)},
        {"the workbook of zeros",
         workbook,
         {{}, QByteArray(4096, '\0'), {}, kBombBytes},
         0,
         tooLarge.arg(workbook)},
        // What the directory says is a lie: the read stops where the declared size ends.
        {"a sheet declaring 4 kB",
         sheet,
         {sheetHead, row, sheetTail, kBombBytes},
         4096,
         damaged.arg(sheet)},
        {"shared strings declaring 1 MB",
         strings,
         {stringsHead, string, "</sst>", kBombBytes},
         kMiB,
         damaged.arg(strings)},
        // Declared far beyond the cap, even beyond what they are: refused by what they declare.
        {"a small sheet declaring 4 GB",
         sheet,
         {sheetHead, row, sheetTail, 4096},
         0xFFFFFFF0,
         tooLarge.arg(sheet)},
    };
    const long before = PeakKilobytes();
    for (Bomb& bomb : bombs) {
        SCOPED_TRACE(bomb.what);
        const QString path = dir.filePath(u"炸弹.xlsx"_s);
        QByteArray zip = Workbook(path, bomb.part, &bomb.content);
        ASSERT_FALSE(zip.isEmpty());
        ASSERT_LT(zip.size(), kMiB); // a small file
        if (bomb.declared > 0) {
            ASSERT_TRUE(DeclareSize(zip, bomb.part, quint32(bomb.declared)));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(zip);
        }
        for (const Reader& reader : readers) {
            SCOPED_TRACE(reader.what);
            const std::optional<Error> fault = reader.read(path);
            ASSERT_TRUE(fault);
            // The file as it was given and the part named, whichever catalogue entry the reader
            // tells it by.
            EXPECT_EQ(fault->args.value(0), path);
            EXPECT_EQ(fault->args.value(1), bomb.why);
            EXPECT_TRUE(fault->Text().contains(path)) << fault->Text().toStdString();
        }
    }
    // Nothing of the bombs was held: a reader that unpacked one would hold 72 MB at least.
    EXPECT_LT(PeakKilobytes() - before, 40 * 1024);
}

// Tables far beyond any network, intensity table or formula table: refused at the first row or
// cell beyond the limits, named as the user gave the file; just within them, read.
TEST(TableLimits, ARowOrCellBeyondTheLimitsIsRefusedWhereTheReaderMeetsIt) {
    QTemporaryDir dir;
    const auto lines = [](const QByteArray& line, int n) {
        QByteArray text;
        text.reserve(line.size() * n);
        for (int i = 0; i < n; ++i)
            text += line;
        return text;
    };
    const QByteArray sheetHead = QByteArray("<worksheet xmlns=\"") + kMain + "\"><sheetData>";
    const QByteArray sheetTail = "</sheetData></worksheet>";
    const QByteArray oneCellRow = R"(<row><c t="inlineStr"><is><t>0</t></is></c></row>)";
    const QByteArray string = "<si><t>0</t></si>";
    const QByteArray wide = lines("1,", 20) + "1\n"; // 21 cells
    struct Case {
        const char* what;
        QByteArray csv;       // or, when empty, a workbook with the repeated part
        QString part;         // of the workbook
        RepeatedPart content; // of the part
        qsizetype rows;       // read, when not refused
        ErrorCode code;       // Message: read
        QString why;          // after the file's place
    };
    const auto repeated = [](const QByteArray& head, const QByteArray& unit, const QByteArray& tail,
                             qint64 n) {
        return RepeatedPart{head, unit, tail, head.size() + n * unit.size() + tail.size()};
    };
    Case cases[] = {
        {"a row beyond the last",
         "id\n" + lines("Y\n", 100000),
         {},
         {},
         0,
         ErrorCode::TableTooManyRows,
         u"第 100001 行超过 100000 行的上限，不读取"_s},
        {"the last row", "id\n" + lines("Y\n", 99999), {}, {}, 100000, ErrorCode::Message, {}},
        {"blank lines after the last row",
         "id\n" + lines("Y\n", 99999) + lines("\r\n", 9),
         {},
         {},
         100000,
         ErrorCode::Message,
         {}},
        {"a cell in column CW",
         "id" + QByteArray(100, ',') + "x\n",
         {},
         {},
         0,
         ErrorCode::TableTooManyColumns,
         u"第 1 行的 CW 列超过 100 列的上限，不读取"_s},
        {"a cell in column CV",
         "id" + QByteArray(99, ',') + "x\n",
         {},
         {},
         1,
         ErrorCode::Message,
         {}},
        {"separators with nothing beyond CV",
         "id" + QByteArray(300, ',') + "\n",
         {},
         {},
         1,
         ErrorCode::Message,
         {}},
        {"21 cells a row",
         lines(wide, 100000),
         {},
         {},
         0,
         ErrorCode::TableTooManyCells,
         u"到第 95239 行有内容的格超过 2000000 个的上限，不读取"_s},
        {"a sheet of a row too many",
         {},
         u"xl/worksheets/sheet1.xml"_s,
         repeated(sheetHead, oneCellRow, sheetTail, 100001),
         0,
         ErrorCode::TableTooManyRows,
         u"第 100001 行超过 100000 行的上限，不读取"_s},
        {"a string too many",
         {},
         u"xl/sharedStrings.xml"_s,
         repeated(QByteArray("<sst xmlns=\"") + kMain + "\">", string, "</sst>", 2000001),
         0,
         ErrorCode::NetworkTableUnreadable,
         u"工作簿的共享字符串超过 2000000 个的上限，不读取"_s},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString path = dir.filePath(c.csv.isEmpty() ? u"表.xlsx"_s : u"表.csv"_s);
        if (c.csv.isEmpty()) {
            ASSERT_FALSE(Workbook(path, c.part, &c.content).isEmpty());
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.csv);
        }
        const Result<QList<SheetTable>> read = ReadSheetTables(path, 1);
        if (c.code == ErrorCode::Message) {
            ASSERT_TRUE(read) << read.error().Text().toStdString();
            EXPECT_EQ(read->first().rows.size(), c.rows);
            continue;
        }
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().code, c.code);
        const QString place =
            c.csv.isEmpty() && c.part.contains(u"sheet1"_s) ? path + u" 工作表「表」"_s : path;
        EXPECT_EQ(read.error().Text(), u"无法读取表格 %1：%2"_s.arg(place, c.why));
    }
}

// The nodes of a network as a log of millions of rows, under the cap on a file's size: refused
// at once, holding no more than the file and its text.
TEST(TableLimits, AMillionsOfRowsTableIsRefusedWithoutBuildingItsRows) {
    QTemporaryDir dir;
    const QString nodes = dir.filePath(u"midnodes.csv"_s);
    const QString pipes = dir.filePath(u"pipes.csv"_s);
    {
        QFile f(nodes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("id,ground\n");
        QByteArray block;
        for (int i = 0; i < 5000000; ++i) {
            block += "Y" + QByteArray::number(i) + ",5.2\n";
            if (block.size() > kMiB)
                f.write(std::exchange(block, {}));
        }
        f.write(block);
        ASSERT_LT(f.size(), 64 * kMiB);
        QFile p(pipes);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write("id,from,to,area,runoff,material\nP1,Y1,Y2,0.5,0.6,PVC\n");
    }
    const long before = PeakKilobytes();
    const Result<Network> read = ImportNetworkTables(nodes, pipes);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().code, ErrorCode::TableTooManyRows);
    EXPECT_TRUE(read.error().Text().startsWith(u"无法读取表格 "_s + nodes + u"：第 100001 行"_s))
        << read.error().Text().toStdString();
    // Its rows built would take gigabytes; its bytes and its text are some 200 MB.
    EXPECT_LT(PeakKilobytes() - before, 400 * 1024);
}

} // namespace
