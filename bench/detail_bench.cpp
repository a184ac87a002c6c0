#include "common/text_metric.h"
#include "common/user_prompts.h"
#include "engine/detail/detailed_calculation.h"
#include "engine/network/network_design.h"
#include "models/calculation_model.h"
#include "models/segment_calculator.h"
#include "storage/books/calc_book.h"
#include "storage/books/network_book.h"
#include "storage/files/detail_data_file.h"
#include "support/quiet_prompts.h"
#include "support/test_formula_db.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSegments = 1000;

// The detailed mode of the main window on a small database (Beijing's formula, one concrete
// pipe series large enough for 50 ha) with a table of 1,000 segments: mostly pipes, every tenth
// an open rectangular ditch.
struct DetailWindow {
    TestFormulaDb store;
    MainWindowControls controls;
    CityFormulaList formulas;
    PipeSources pipes;
    QuietPrompts quiet;
    TerminalTextMetric metric;
    std::unique_ptr<CalculationModel> model;
    std::unique_ptr<SegmentCalculator> calculator;
    SegmentDriver driver;
    DetailFile table;
    QTemporaryDir dir;

    DetailWindow() {
        store.AddPipe(u"钢筋混凝土管"_s, u"混凝土管"_s,
                      u"300|400|500|600|800|1000|1200|1500|1800|2000|2400|2800|3000"_s,
                      u"300|400|500|600|800|1000|1200|1500|1800|2000|2400|2800|3000"_s, u"DN"_s,
                      0.013);
        controls.cbb_Province.items = {u"北京"_s};
        controls.cbb_Province.Select(0);
        controls.cbb_City.items = {u"北京"_s};
        controls.cbb_City.Select(0);
        controls.cbb_Pipe.items = {u"钢筋混凝土管"_s, u"矩形明沟"_s};
        controls.cbb_Pipe.Select(0);
        controls.SetMode(CalcMode::OutdoorDetailed);
        controls.EditStormTime.text = u"10"_s;
        auto f = std::make_unique<TFormulaObject>();
        f->a1 = u"2001"_s;
        f->c = u"0.811"_s;
        f->b = u"8"_s;
        f->n = u"0.711"_s;
        f->Formula_Type = 0x1111;
        controls.ComboBoxFormulaInCity.items = {u"1"_s};
        controls.ComboBoxFormulaInCity.itemFormulas = {f.get()};
        controls.ComboBoxFormulaInCity.Select(0);
        formulas.push_back(std::move(f));
        pipes.db = &store.Open();
        model =
            std::make_unique<CalculationModel>(controls, formulas, *pipes.db, pipes, quiet, metric);
        calculator =
            std::make_unique<SegmentCalculator>(controls, formulas, model->Store(), model->Pipes());
        driver = calculator->Driver();
        table.settings = {u"北京"_s, u"北京"_s, u"3"_s, u"10"_s, u"钢筋混凝土管"_s, false, u"3"_s};
        for (int i = 0; i < kSegments; ++i) {
            SegmentInput in;
            in.length_m = 40 + i % 7 * 5;
            in.area_ha = 0.05;
            in.returnPeriod_y = 3;
            in.runoff = 0.6 + i % 4 * 0.05;
            in.material = i % 10 == 9 ? u"矩形明沟"_s : u"钢筋混凝土管"_s;
            in.roughness = 0.013;
            in.width_m = 3;
            in.slope_permille = 3;
            table.segments.AddSegment(in);
        }
        if (Calculate(table.segments).status != DetailRunResult::Status::Done)
            throw RainError(u"the benchmark table does not calculate"_s);
    }

    DetailRunResult Calculate(SegmentList& segments) {
        model->AllData.A_是复算 = false;
        return RunDetailedCalculation(segments, model->AllData, {10, u"3"_s, false}, driver,
                                      *model->Pipes().Current());
    }

    CalcBookInputs Book() const {
        return {RefreshSegmentRows(table.segments, false),
                3,
                u"q"_s,
                u"北京"_s,
                u"北京"_s,
                u"钢筋混凝土管"_s};
    }
};

DetailWindow& Window() {
    static DetailWindow window;
    return window;
}

void BM_InitialCalculation1000(benchmark::State& state) {
    DetailWindow& w = Window();
    for (auto _ : state) {
        SegmentList segments = w.table.segments;
        benchmark::DoNotOptimize(w.Calculate(segments));
    }
}
BENCHMARK(BM_InitialCalculation1000)->Unit(benchmark::kMillisecond);

void BM_Save1000(benchmark::State& state) {
    DetailWindow& w = Window();
    const QString path = w.dir.filePath(u"table.txt"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveDetailedData(path, w.table));
}
BENCHMARK(BM_Save1000)->Unit(benchmark::kMillisecond);

void BM_Load1000(benchmark::State& state) {
    DetailWindow& w = Window();
    const QString path = w.dir.filePath(u"load.txt"_s);
    SaveDetailedData(path, w.table);
    for (auto _ : state) {
        DetailFile loaded;
        benchmark::DoNotOptimize(LoadDetailedData(path, loaded));
    }
}
BENCHMARK(BM_Load1000)->Unit(benchmark::kMillisecond);

// Loading a file of many segments: each segment's line found by a hash of the keys, not a search
// of all of them (which took 40 s at 100,000). The 10,000 case is the reference: a linear load
// takes ten times as long at 100,000, a quadratic one a hundred times.
void BM_LoadManySegments(benchmark::State& state) {
    DetailWindow& w = Window();
    DetailFile many{w.table.settings, {}};
    while (many.segments.size() < state.range(0))
        for (const TDetailCalcData& segment : w.table.segments)
            if (many.segments.size() < state.range(0))
                many.segments.Append(segment);
    const QString path = w.dir.filePath(u"many.txt"_s);
    SaveDetailedData(path, many);
    for (auto _ : state) {
        DetailFile loaded;
        benchmark::DoNotOptimize(LoadDetailedData(path, loaded));
        if (loaded.segments.size() != state.range(0))
            state.SkipWithError("the file did not load whole");
    }
}
BENCHMARK(BM_LoadManySegments)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ExportCalcBook1000(benchmark::State& state) {
    DetailWindow& w = Window();
    const CalcBookInputs book = w.Book();
    const QString path = w.dir.filePath(u"book.xlsx"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportCalcBook(book, path));
}
BENCHMARK(BM_ExportCalcBook1000)->Unit(benchmark::kMillisecond);

// A storm network of 10,000 pipes against the detailed calculation of a chain of as many
// segments, both on the same formula and pipe series through the same intensity determination:
// a trunk of 1,000 pipes with a branch of nine pipes entering at each of its manholes.
constexpr int kNetworkPipes = 10'000;

struct NetworkCase {
    Network network;
    SegmentList chain;
    IntensityAt intensity;

    explicit NetworkCase(DetailWindow& w) {
        // q through the segment calculation, on one hectare at ψ = 1.
        intensity = [&w](double t) -> Result<double> {
            TAllData& r = w.model->AllData;
            r.A_重现期 = 3;
            r.A_降雨历时 = t;
            r.A_汇水面积 = 10000;
            r.A_综合径流系数 = 1;
            if (!w.driver(r).ok)
                return Error::Message(u"no intensity"_s);
            return r.A_暴雨强度_LSha;
        };
        const int trunk = kNetworkPipes / 10;
        const auto node = [&](const QString& id, double ground, bool outfall = false) {
            NetworkNode n;
            n.id = id;
            n.ground_m = ground;
            n.outfall = outfall;
            network.nodes << n;
        };
        const auto pipe = [&](const QString& id, const QString& from, const QString& to) {
            NetworkPipe p;
            p.id = id;
            p.from = from;
            p.to = to;
            p.length_m = 50;
            p.area_ha = 0.05;
            p.runoff = 0.6;
            p.material = u"钢筋混凝土管"_s;
            network.pipes << p;
        };
        for (int i = 0; i <= trunk; ++i)
            node(u"T%1"_s.arg(i), 200 - i * 0.15, i == trunk);
        for (int i = 0; i < trunk; ++i) {
            pipe(u"T%1-%2"_s.arg(i).arg(i + 1), u"T%1"_s.arg(i), u"T%1"_s.arg(i + 1));
            for (int j = 0; j < 9; ++j)
                node(u"B%1-%2"_s.arg(i).arg(j), 200 - i * 0.15 + (9 - j) * 0.15);
            for (int j = 0; j < 9; ++j)
                pipe(u"B%1-%2"_s.arg(i).arg(j), u"B%1-%2"_s.arg(i).arg(j),
                     j == 8 ? u"T%1"_s.arg(i) : u"B%1-%2"_s.arg(i).arg(j + 1));
        }
        for (int i = 0; i < kNetworkPipes; ++i) {
            SegmentInput in;
            in.length_m = 50;
            in.area_ha = 0.05;
            in.returnPeriod_y = 3;
            in.runoff = 0.6;
            in.material = u"钢筋混凝土管"_s;
            in.slope_permille = 3;
            chain.AddSegment(in);
        }
    }
};

NetworkCase& Networks() {
    static NetworkCase c(Window());
    return c;
}

void BM_DetailChain10000(benchmark::State& state) {
    DetailWindow& w = Window();
    NetworkCase& c = Networks();
    for (auto _ : state) {
        SegmentList segments = c.chain;
        benchmark::DoNotOptimize(w.Calculate(segments));
    }
}
BENCHMARK(BM_DetailChain10000)->Unit(benchmark::kMillisecond);

void BM_NetworkTree10000(benchmark::State& state) {
    DetailWindow& w = Window();
    NetworkCase& c = Networks();
    for (auto _ : state) {
        const Result<NetworkDesign> d =
            DesignNetwork(c.network, c.intensity, *w.model->Pipes().Current());
        if (!d || d->pipes.size() != kNetworkPipes)
            state.SkipWithError("the network did not design");
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(BM_NetworkTree10000)->Unit(benchmark::kMillisecond);

void BM_DetailBook10000(benchmark::State& state) {
    DetailWindow& w = Window();
    NetworkCase& c = Networks();
    SegmentList segments = c.chain;
    w.Calculate(segments);
    const CalcBookInputs book{
        RefreshSegmentRows(segments, false), 3, u"q"_s, u"北京"_s, u"北京"_s, u"钢筋混凝土管"_s};
    const QString path = w.dir.filePath(u"chain.xlsx"_s);
    for (auto _ : state)
        benchmark::DoNotOptimize(ExportCalcBook(book, path));
}
BENCHMARK(BM_DetailBook10000)->Unit(benchmark::kMillisecond);

void BM_NetworkBook10000(benchmark::State& state) {
    DetailWindow& w = Window();
    NetworkCase& c = Networks();
    const Result<NetworkDesign> d =
        DesignNetwork(c.network, c.intensity, *w.model->Pipes().Current());
    const QString path = w.dir.filePath(u"network.xlsx"_s);
    for (auto _ : state)
        if (SaveNetworkBook(c.network, *d, {u"北京"_s, u"北京"_s, {u"q"_s}, {}}, path))
            state.SkipWithError("the book was not written");
}
BENCHMARK(BM_NetworkBook10000)->Unit(benchmark::kMillisecond);

} // namespace
