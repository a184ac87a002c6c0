#include "engine/formula/tformula.h"

#include <benchmark/benchmark.h>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A style-one computation text with P = 5 and t = 10 written in, as every calculation has it.
void BM_CalcComputationText(benchmark::State& state) {
    const QString text = u"2011*(1+0.811*(10g5))/(10+8)^(0.711)"_s;
    for (auto _ : state) {
        // A fresh evaluator per text: compiled, then evaluated once.
        benchmark::DoNotOptimize(TFormula().Calc(text));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcComputationText);

// The same text read and evaluated in one pass, as before texts were compiled.
void BM_CalcUncompiledComputationText(benchmark::State& state) {
    const QString text = u"2011*(1+0.811*(10g5))/(10+8)^(0.711)"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(TFormula().CalcUncompiled(text));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CalcUncompiledComputationText);

// The computation compiled once with P and t as variables, evaluated for new values.
void BM_CompiledComputation(benchmark::State& state) {
    const CompiledFormula formula(u"2011*(1+0.811*(10gP))/(t+8)^(0.711)"_s,
                                  CompiledFormula::Variables::TThenP);
    double P = 5;
    double t = 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(formula.Evaluate(P, t));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CompiledComputation);

// The same arithmetic written in C++: the floor that the evaluator is measured against.
void BM_DirectArithmetic(benchmark::State& state) {
    double P = 5;
    double t = 10;
    for (auto _ : state) {
        benchmark::DoNotOptimize(P);
        benchmark::DoNotOptimize(t);
        benchmark::DoNotOptimize(2011 * (1 + 0.811 * std::log10(P)) / std::pow(t + 8, 0.711));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectArithmetic);

} // namespace
