// The user's formula file: its encodings, its lines and every formula it defines, built into texts
// and evaluated, then encoded again as a write-back would.
#include "common/number_text.h"
#include "common/rain_error.h"
#include "common/text_codec.h"
#include "engine/formula/formula_texts.h"
#include "engine/formula/tformula.h"
#include "storage/formulas/user_formula_entries.h"
#include "storage/formulas/user_formula_file.h"
#include "fuzz_support.h"

// Loads the input as a formula file, builds the texts of each formula it yields and evaluates them
// at fixed values, then encodes the lines in the file's own encoding. A file that does not load
// ends the run early, as there is nothing to evaluate.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    static const ScratchFile scratch(QStringLiteral("userformula.txt"));
    UserFormulaFile file(scratch.Write(data, size));
    QString error;
    const std::optional<QStringList> lines = file.Load(&error);
    if (!lines)
        return 0;
    const UserFormulaEntries entries = ReadUserFormulaEntries(*lines);
    for (const UserFormulaEntry& entry : entries.formulas) {
        std::unique_ptr<TFormulaObject> formula = entry.MakeFormula();
        (void)BuildFormulaTexts(*formula);
        // Read only after BuildFormulaTexts has run on the formula. Both letters are replaced in
        // either case, so T+p becomes 10+3.
        QString computation = formula->A_计算公式;
        computation.replace(u'T', FormatG(10), Qt::CaseInsensitive);
        computation.replace(u'P', FormatG(3), Qt::CaseInsensitive);
        // Caught inside the loop, so one bad formula does not keep the later ones from being
        // tried.
        try {
            (void)TFormula().Calc(computation);
        } catch (const RainError&) {
        }
    }
    (void)EncodeText(JoinLinesCrLf(*lines), file.Encoding());
    return 0;
}
