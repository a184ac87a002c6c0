// One calculation through Calculate and the report writer, as the command line runs it: no window
// model, no controls. Beijing's formula, a plastic pipe series with its downpipe table.
#include "common/text_metric.h"
#include "engine/design/calculate.h"
#include "engine/report/report_writer.h"
#include "storage/formulas/formula_store.h"
#include "storage/files/pipe_catalogue.h"
#include "engine/formula/intensity_helpers.h"
#include "support/roof_fixture.h"
#include "support/test_formula_db.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

struct Setup {
    TestFormulaDb store;
    CityFormulaList formulas;
    std::unique_ptr<FormulaStore> formulaStore;
    std::unique_ptr<PipeCatalogue> pipes;
    CalcInputs inputs;

    explicit Setup(CalcMode mode) {
        store.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"75|90|110|125|160|200|250|315"_s,
                      u"70.4|83.6|103.6|118.6|152|190.2|237.6|299.6"_s, u"dn"_s, 0.01);
        for (const auto& [size, flow] : {std::pair{u"75×2.3"_s, 4.5},
                                         {u"110×3.2"_s, 12.8},
                                         {u"160×4.0"_s, 35.5},
                                         {u"200×4.9"_s, 64.6}})
            store.AddVerticalPipe(u"塑料管"_s, size, u"dn"_s, flow);
        formulas.push_back(StyleOneFormula(u"2011"_s, u"0.811"_s, u"8"_s, u"0.711"_s));
        FormulaDatabase& db = store.Open();
        formulaStore = std::make_unique<FormulaStore>(db);
        pipes = std::make_unique<PipeCatalogue>(PipeSources{&db, QString()});

        inputs.mode = mode;
        inputs.formulas = &formulas;
        inputs.picked = formulas.front().get();
        inputs.record = BeijingRoofRecord();
        inputs.record.A_重现期 = 5;
    }
};

void Run(benchmark::State& state, CalcMode mode, bool report, bool compiled = false) {
    Setup s(mode);
    // The city's formulas compiled once beforehand, as a caller that calculates many times does.
    const CompiledCityFormulas formulas(s.formulas);
    if (compiled)
        s.inputs.compiled = &formulas;
    const TerminalTextMetric metric;
    for (auto _ : state) {
        const CalcResult result = Calculate(s.inputs, *s.formulaStore, *s.pipes->Current());
        if (report)
            benchmark::DoNotOptimize(WriteCalcReport(result, metric).text.size());
        benchmark::DoNotOptimize(result.data.A_暴雨强度_LSha);
    }
    if (Calculate(s.inputs, *s.formulaStore, *s.pipes->Current()).outcome != CalcOutcome::Completed)
        state.SkipWithError("the calculation did not complete");
}

// Roof, single drain: intensity, downpipe lookup, discharge pipe selection and the report.
void BM_Calculate_RoofSingleDrain(benchmark::State& state) {
    Run(state, CalcMode::RoofSingleDrain, true);
}
BENCHMARK(BM_Calculate_RoofSingleDrain);

// The same with the formulas compiled by the caller.
void BM_Calculate_RoofSingleDrain_Compiled(benchmark::State& state) {
    Run(state, CalcMode::RoofSingleDrain, true, true);
}
BENCHMARK(BM_Calculate_RoofSingleDrain_Compiled);

// The intensity and total flow of one segment, as the detailed calculation and the diagnostic run
// ask for them.
void BM_Calculate_IntensityOnly(benchmark::State& state) {
    Run(state, CalcMode::OutdoorDetailed, false);
}
BENCHMARK(BM_Calculate_IntensityOnly);

void BM_Calculate_IntensityOnly_Compiled(benchmark::State& state) {
    Run(state, CalcMode::OutdoorDetailed, false, true);
}
BENCHMARK(BM_Calculate_IntensityOnly_Compiled);

} // namespace
