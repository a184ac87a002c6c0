// The imported node and pipe tables: the input as a CSV file, and as the sheets of a workbook.
#include "fuzz_support.h"
#include "storage/books/workbook_parts.h"
#include "storage/files/network_file.h"
#include "storage/files/network_tables.h"

namespace {

// What is imported must survive a save and a load unchanged: the window saves it as it is.
void CheckSavable(const Result<Network>& imported) {
    // A refused import leaves nothing to save, so it counts as a pass.
    if (!imported)
        return;
    const QByteArray json = NetworkFileJson(NetworkFile{{}, {}, 0, *imported});
    const Result<NetworkFile> again = ParseNetworkFile(json);
    // Comparing the two JSON texts covers whatever the writer puts out without naming each field,
    // and a saved text that fails to parse traps too.
    if (!again || NetworkFileJson(*again) != json)
        __builtin_trap();
}

// Wraps the input as the sheet XML of an otherwise valid workbook, so the search reaches the cell
// reader. Both sheet names lead to the same part, so one input serves as both tables. Shared
// strings 0 to 6 are plain headings, while string 7 is split over two runs and carries a phonetic
// run.
QByteArray WorkbookAround(const QByteArray& sheet) {
    const WorkbookParts parts{
        {QStringLiteral("xl/workbook.xml"),
         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main")"
         R"( xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
         R"(<sheet name="a" r:id="n"/><sheet name="b" r:id="p"/></sheets></workbook>)"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="n" Type="w/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="p" Type="w/worksheet" Target="worksheets/sheet1.xml"/>)"
         R"(<Relationship Id="s" Type="w/sharedStrings" Target="sharedStrings.xml"/>)"
         R"(</Relationships>)"},
        {QStringLiteral("xl/sharedStrings.xml"),
         R"(<sst><si><t>id</t></si><si><t>ground</t></si><si><t>from</t></si><si><t>to</t></si>)"
         R"(<si><t>area</t></si><si><t>runoff</t></si><si><t>material</t></si>)"
         R"(<si><r><t>出水</t></r><r><t>口</t></r><rPh><t>x</t></rPh></si></sst>)"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
    return ZipParts(parts).value_or(QByteArray());
}

} // namespace

// Tries the same bytes twice, first as CSV given for both tables, then as a sheet inside a zipped
// workbook.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    static const ScratchFile csv(QStringLiteral("table.csv"));
    const QString table = csv.Write(data, size);
    CheckSavable(ImportNetworkTables(table, table));

    static const ScratchFile xlsx(QStringLiteral("tables.xlsx"));
    const QByteArray book = WorkbookAround(FuzzBytes(data, size));
    CheckSavable(ImportNetworkWorkbook(
        xlsx.Write(reinterpret_cast<const uint8_t*>(book.constData()), size_t(book.size()))));
    return 0;
}
