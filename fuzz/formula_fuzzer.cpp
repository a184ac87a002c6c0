// The evaluator on any text, and the formula texts built from any parameter record and then
// evaluated the way a calculation does.
#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/formula/formula_texts.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/formula/tformula.h"
#include "fuzz_support.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A value that comes back is one to calculate with: every overflow and invalid operation throws.
void Evaluate(const QString& text) {
    try {
        if (!std::isfinite(TFormula().Calc(text)))
            __builtin_trap();
    } catch (const RainError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    const QString text = FuzzText(data, size);
    Evaluate(text);
    try {
        (void)EvaluateParameterExpression(text, 3, 10);
    } catch (const RainError&) {
    }

    // a1|c|a1c|b|n|type: a record as the database or the user's file holds it.
    const QStringList fields = text.split(u'|');
    if (fields.size() < 6)
        return 0;
    TFormulaObject formula;
    formula.a1 = fields[0];
    formula.c = fields[1];
    formula.a1c = fields[2];
    formula.b = fields[3];
    formula.n = fields[4];
    formula.Formula_Type = fields[5].toInt();
    (void)BuildFormulaTexts(formula);
    for (const double t : {1.0, 120.0}) {
        QString computation = formula.A_计算公式;
        computation.replace(u'T', FormatG(t), Qt::CaseInsensitive);
        computation.replace(u'P', FormatG(2), Qt::CaseInsensitive);
        Evaluate(computation);
    }
    return 0;
}
