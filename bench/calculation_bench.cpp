#include "support/recorded_prompts.h"
#include "models/calculation_model.h"
#include "common/text_metric.h"
#include "support/test_formula_db.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// One main window's calculation on a small database: Beijing's formula, a plastic pipe series
// with its downpipe table, the material list of the catalogue.
struct Window {
    TestFormulaDb store;
    MainWindowControls controls;
    CityFormulaList formulas;
    PipeSources pipes;
    RecordedPrompts prompts;
    TerminalTextMetric metric;
    std::unique_ptr<CalculationModel> model;

    Window() {
        store.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"75|90|110|125|160|200|250|315"_s,
                      u"70.4|83.6|103.6|118.6|152|190.2|237.6|299.6"_s, u"dn"_s, 0.01);
        store.AddPipe(u"HDPE双壁波纹管"_s, u"塑料管"_s, u"200|300|400|500|600"_s,
                      u"200|300|400|500|600"_s, u"DN"_s, 0.01);
        for (const auto& [size, flow] : {std::pair{u"75×2.3"_s, 4.5},
                                         {u"110×3.2"_s, 12.8},
                                         {u"160×4.0"_s, 35.5},
                                         {u"200×4.9"_s, 64.6}})
            store.AddVerticalPipe(u"塑料管"_s, size, u"dn"_s, flow);
        controls.cbb_Province.items = {u"北京"_s};
        controls.cbb_Province.Select(0);
        controls.cbb_City.items = {u"北京"_s};
        controls.cbb_City.Select(0);
        controls.cbb_Pipe.items = {
            u"机制排水铸铁管"_s,   u"钢管"_s,     u"球墨铸铁管"_s,   u"PVC-U排水管"_s,
            u"HDPE缠绕结构壁管"_s, u"混凝土管"_s, u"钢筋混凝土管"_s, u"HDPE双壁波纹管"_s};
        auto f = std::make_unique<TFormulaObject>();
        f->a1 = u"2011"_s;
        f->c = u"0.811"_s;
        f->b = u"8"_s;
        f->n = u"0.711"_s;
        f->Formula_Type = 0x1111;
        controls.ComboBoxFormulaInCity.items = {u"1"_s};
        controls.ComboBoxFormulaInCity.itemFormulas = {f.get()};
        controls.ComboBoxFormulaInCity.Select(0);
        formulas.push_back(std::move(f));
        pipes.db = &store.Open();
        model = std::make_unique<CalculationModel>(controls, formulas, *pipes.db, pipes, prompts,
                                                   metric);
    }
};

void Run(benchmark::State& state, Window& w) {
    w.prompts = RecordedPrompts();
    for (auto _ : state) {
        w.model->MyCalcFuncMain();
        benchmark::DoNotOptimize(w.controls.Memo_Result.size());
    }
    if (!w.prompts.messages.isEmpty() || !w.prompts.balloons.isEmpty())
        state.SkipWithError("the calculation did not go through");
    state.SetItemsProcessed(state.iterations());
}

// Roof, single drain: intensity, downpipe lookup, discharge pipe selection and the report.
void BM_RoofSingleDrain(benchmark::State& state) {
    Window w;
    w.model->RadioButton1Click(1);
    Run(state, w);
}
BENCHMARK(BM_RoofSingleDrain);

// Outdoor estimate with an open trapezoidal ditch of 0.4 m carrying about 339 L/s: the depth
// search steps 1 mm at a time to 0.268 m.
void BM_OutdoorTrapezoidDitch(benchmark::State& state) {
    Window w;
    w.model->RadioButton1Click(3);
    w.controls.cbb_Pipe.Select(int(w.controls.cbb_Pipe.items.indexOf(u"梯形明沟"_s)));
    w.controls.EditFlowArea.text = u"20000"_s;
    w.controls.EditBianPoXiShu.text = u"1.5"_s;
    w.model->cbb_PipeChange();
    Run(state, w);
}
BENCHMARK(BM_OutdoorTrapezoidDitch);

// Reference: the same driver in the detailed mode, which stops after the intensity and the
// total flow, so the difference is the sizing and the report.
void BM_IntensityOnly(benchmark::State& state) {
    Window w;
    w.model->RadioButton1Click(4);
    w.model->AllData.A_重现期 = 3;
    w.model->AllData.A_降雨历时 = 10;
    w.model->AllData.A_汇水面积 = 20000;
    w.model->AllData.A_综合径流系数 = 0.65;
    Run(state, w);
}
BENCHMARK(BM_IntensityOnly);

} // namespace
