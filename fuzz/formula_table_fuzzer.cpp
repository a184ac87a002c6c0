// An imported formula table, as CSV: every line the import would write must read back from the
// user formula file as the very formula it came from.
#include "fuzz_support.h"
#include "storage/formulas/formula_table.h"
#include "storage/formulas/user_formula_entries.h"

// Sends the input through the whole import: the table is read, its rows judged, the accepted ones
// turned into file lines and those lines parsed again. Parsed entries are then matched in order
// with the accepted rows, and any difference traps.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    static const ScratchFile csv(QStringLiteral("formulas.csv"));
    const Result<FormulaTableRows> table = ReadFormulaTable(csv.Write(data, size));
    if (!table)
        return 0;
    // The lookup finds no formulas for any city and the existing list is empty, so rows are judged
    // only against the table itself.
    const QList<FormulaImportRow> rows = JudgeFormulaRows(
        *table, {}, [](const QString&, const QString&) { return CityFormulaList(); });
    const UserFormulaEntries written = ReadUserFormulaEntries(ApplyFormulaImport(rows, {}));
    if (!written.problems.isEmpty())
        __builtin_trap();
    qsizetype next = 0;
    for (const FormulaImportRow& row : rows) {
        if (row.verdict != RowVerdict::Added)
            continue;
        if (next >= qsizetype(written.formulas.size()))
            __builtin_trap();
        // Advances only for added rows: with Added, skipped, Added, the third row is compared with
        // entry 1.
        const UserFormulaEntry& entry = written.formulas[size_t(next++)];
        const TFormulaObject& f = row.entry.formula;
        if (entry.Province() != row.entry.province || entry.City() != row.entry.city ||
            entry.formulaType != f.Formula_Type || entry.fields[4] != f.a1 ||
            entry.fields[5] != f.c || entry.fields[6] != f.a1c || entry.fields[7] != f.b ||
            entry.fields[8] != f.n)
            __builtin_trap();
    }
    return 0;
}
