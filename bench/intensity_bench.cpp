// The calculation as the diagnostic run and every keystroke run it: the intensity alone (the
// detailed mode) and a whole roof calculation, each beside a reference that does the same work
// the way it was done before the caches: the formula texts built and the pipe file read for
// every calculation.

#include "common/number_text.h"
#include "common/text_codec.h"
#include "common/text_metric.h"
#include "engine/design/calculate.h"
#include "engine/report/report_writer.h"
#include "storage/formulas/formula_store.h"
#include "engine/formula/formula_texts.h"
#include "engine/formula/tformula.h"
#include "storage/files/pipe_catalogue.h"
#include "engine/hydraulics/pipe_selection.h"
#include "engine/hydraulics/unit_conversion.h"
#include "engine/formula/intensity_helpers.h"
#include "support/roof_fixture.h"
#include "support/test_formula_db.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

struct Fixture {
    TestFormulaDb db;
    QTemporaryDir dir;
    PipeSources sources;
    std::unique_ptr<FormulaStore> store;
    std::unique_ptr<PipeCatalogue> pipes;
    CityFormulaList formulas;
    CalcInputs inputs;
    TerminalTextMetric metric;

    explicit Fixture(CalcMode mode) {
        db.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"75|90|110|125|160|200|250|315"_s,
                   u"70.4|83.6|103.6|118.6|152|190.2|237.6|299.6"_s, u"dn"_s, 0.01);
        for (const auto& [size, flow] :
             {std::pair{u"75"_s, 4.5}, {u"110"_s, 12.8}, {u"160"_s, 35.5}, {u"200"_s, 64.6}})
            db.AddVerticalPipe(u"塑料管"_s, size, u"dn"_s, flow);
        // A custom pipe file of a few materials, as the pipe editor leaves one beside the program.
        const QString file = dir.filePath(u"自定义管道.ini"_s);
        QString text;
        for (int i = 0; i < 5; ++i)
            text += u"[自定义管材%1]\r\nDiamter=110|160|200\r\nInnerDiamter=100|150|190\r\n"
                    u"Prefix=dn\r\nCrudeRadio=0.01\r\nPipeType=塑料管\r\n"_s.arg(i);
        QString error;
        WriteFileAtomically(file, ToGbk(text), &error);
        FormulaDatabase& open = db.Open();
        sources = PipeSources{&open, file};
        store = std::make_unique<FormulaStore>(open);
        pipes = std::make_unique<PipeCatalogue>(sources);
        formulas.push_back(StyleOneFormula(u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s));
        inputs.mode = mode;
        inputs.record = BeijingRoofRecord();
        inputs.record.A_降雨历时 = 10;
        inputs.record.A_汇水面积 = 2000;
        inputs.formulas = &formulas;
        inputs.picked = formulas.front().get();
    }
};

// The intensity as it was found before: the texts built for every calculation, P and t written
// into the text, a new evaluator.
void ReferenceIntensity(const Fixture& f, CalcResult& r) {
    r.mode = f.inputs.mode;
    r.data = f.inputs.record;
    benchmark::DoNotOptimize(f.store->AutoCity(r.data.Province, r.data.City));
    r.formula = *f.inputs.picked;
    TFormulaObject& w = *r.formula;
    r.panelTexts = BuildFormulaTexts(w);
    double lsha = EvaluateComputationByText(w.A_计算公式, r.data.A_重现期, r.data.A_降雨历时);
    double mmmin = 0;
    double mmh = 0;
    ConvertIntensity(lsha, mmmin, mmh);
    TAllData& d = r.data;
    d.A_暴雨强度_LSha = lsha;
    d.A_暴雨强度_MmMin = mmmin;
    d.A_暴雨强度_MmH = mmh;
    d.A_单位雨水流量_ls = d.A_流量校正系数 * d.A_综合径流系数 * d.A_暴雨强度_LSha;
    d.A_总雨水流量_ls = d.A_单位雨水流量_ls * d.A_汇水面积 / 10000;
    ConvertFlow(d.A_总雨水流量_ls, d.A_总雨水流量_m3s, d.A_总雨水流量_m3h);
}

// The sizing of a roof calculation as it was done before: the pipe file read for the type, the
// downpipe asked of the database, the file read again for the discharge pipe.
void ReferenceRoofSizing(const Fixture& f, CalcResult& r) {
    TAllData& d = r.data;
    d.A_雨水流量_ls = d.A_总雨水流量_ls / d.A_管道数量;
    ConvertFlow(d.A_雨水流量_ls, d.A_雨水流量_m3s, d.A_雨水流量_m3h);
    SelectVerticalPipe(*f.sources.db, PipeTypeOf(f.sources, d.A_管道材质), d.A_雨水流量_ls,
                       d.A_立管管径, d.A_立管排水能力_ls);
    PipeSizeResult out{};
    d.A_横管状态 = SelectPipeSize(ReadPipeDescriptor(f.sources, d.A_管道材质), true,
                                  d.A_雨水流量_m3s, 1.0, d.A_横管坡度, out);
    d.A_横管管径 = out.nominal_mm;
    r.trace.formulaHeader = true;
    r.sized = true;
}

// The intensity of a city formula alone, for P = 5 and t from 1 to 16 minutes. The text route is
// the one every calculation took before formulas were compiled: the texts built, t and P written
// into the computation text, the text read and evaluated.
const TFormulaObject& CityFormula() {
    static const auto formula = StyleOneFormula(u"2001"_s, u"0.811"_s, u"8"_s, u"0.711"_s);
    return *formula;
}

void BM_CityFormulaIntensity_TextRoute(benchmark::State& state) {
    double t = 1;
    for (auto _ : state) {
        TFormulaObject w = CityFormula();
        BuildFormulaTexts(w);
        benchmark::DoNotOptimize(EvaluateComputationByText(w.A_计算公式, 5, t));
        t = t >= 16 ? 1 : t + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CityFormulaIntensity_TextRoute);

void BM_CityFormulaIntensity_Compiled(benchmark::State& state) {
    const CompiledCityFormula compiled(CityFormula());
    double t = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(compiled.Intensity().Evaluate(5, t));
        t = t >= 16 ? 1 : t + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CityFormulaIntensity_Compiled);

// A parameter written as an expression of P, to its five-decimal text.
void BM_ParameterExpression_TextRoute(benchmark::State& state) {
    const QString expression = u"(12.5+2LGP)"_s;
    for (auto _ : state)
        benchmark::DoNotOptimize(EvaluateParameterExpressionByText(expression, 5, 10));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParameterExpression_TextRoute);

void BM_ParameterExpression_Compiled(benchmark::State& state) {
    const ParameterExpression expression(u"(12.5+2LGP)"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(expression.Evaluate(5, 10));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParameterExpression_Compiled);

void BM_Intensity(benchmark::State& state) {
    const Fixture f(CalcMode::OutdoorDetailed);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Calculate(f.inputs, *f.store, *f.pipes->Current()).data.A_暴雨强度_LSha);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Intensity);

void BM_IntensityReference(benchmark::State& state) {
    const Fixture f(CalcMode::OutdoorDetailed);
    for (auto _ : state) {
        CalcResult r;
        ReferenceIntensity(f, r);
        benchmark::DoNotOptimize(r.data.A_暴雨强度_LSha);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntensityReference);

void BM_RoofCalculation(benchmark::State& state) {
    const Fixture f(CalcMode::RoofSingleDrain);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Calculate(f.inputs, *f.store, *f.pipes->Current()).data.A_横管管径);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoofCalculation);

void BM_RoofCalculationReference(benchmark::State& state) {
    const Fixture f(CalcMode::RoofSingleDrain);
    for (auto _ : state) {
        CalcResult r;
        ReferenceIntensity(f, r);
        ReferenceRoofSizing(f, r);
        benchmark::DoNotOptimize(r.data.A_横管管径);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoofCalculationReference);

// What the diagnostic run adds to each calculation: the report, as the window writes it.
void BM_RoofCalculationWithReport(benchmark::State& state) {
    const Fixture f(CalcMode::RoofSingleDrain);
    for (auto _ : state) {
        const CalcResult r = Calculate(f.inputs, *f.store, *f.pipes->Current());
        benchmark::DoNotOptimize(WriteCalcReport(r, f.metric).text.size());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoofCalculationWithReport);

} // namespace
