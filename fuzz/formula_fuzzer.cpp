// The evaluator on any text, and the formula texts built from any parameter record and then
// evaluated the way a calculation does; the compiled forms against reading the texts.
#include "common/number_text.h"
#include "common/rain_error.h"
#include "engine/formula/formula_texts.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/formula/tformula.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// What an evaluation gives: the exact value, or the message.
template <typename Evaluation> std::pair<double, QString> Outcome(Evaluation evaluate) {
    try {
        return {evaluate(), QString()};
    } catch (const RainError& e) {
        return {0, e.message()};
    }
}

// A value that comes back is one to calculate with: every overflow and invalid operation throws.
// Compiling keeps every bit of every value and every message of reading the text.
void Evaluate(const QString& text) {
    const auto compiled = Outcome([&] { return TFormula().Calc(text); });
    if (compiled.second.isNull() && !std::isfinite(compiled.first))
        __builtin_trap();
    const auto read = Outcome([&] { return TFormula().CalcUncompiled(text); });
    if (std::memcmp(&compiled.first, &read.first, sizeof(double)) != 0 ||
        compiled.second != read.second)
        __builtin_trap();
}

// The computation with t and P as variables against the same values written into its text.
void EvaluateWithVariables(const QString& computation, double P, double t) {
    const auto compiled = Outcome([&] {
        return CompiledFormula(computation, CompiledFormula::Variables::TThenP).Evaluate(P, t);
    });
    const auto read = Outcome([&] { return EvaluateComputationByText(computation, P, t); });
    if (std::memcmp(&compiled.first, &read.first, sizeof(double)) != 0 ||
        compiled.second != read.second)
        __builtin_trap();
}

template <typename Evaluation> QString ParameterOutcome(Evaluation evaluate) {
    try {
        return evaluate();
    } catch (const RainError& e) {
        return u"error: "_s + e.message();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    const QString text = FuzzText(data, size);
    Evaluate(text);
    for (const double P : {3.0, 0.1 + 0.2, -2.0}) {
        if (ParameterOutcome([&] { return EvaluateParameterExpression(text, P, 10); }) !=
            ParameterOutcome([&] { return EvaluateParameterExpressionByText(text, P, 10); }))
            __builtin_trap();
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
    for (const double t : {1.0, 120.0, 1e-5}) {
        QString computation = formula.A_计算公式;
        computation.replace(u'T', FormatG(t), Qt::CaseInsensitive);
        computation.replace(u'P', FormatG(2), Qt::CaseInsensitive);
        Evaluate(computation);
        EvaluateWithVariables(formula.A_计算公式, 2, t);
    }
    return 0;
}
