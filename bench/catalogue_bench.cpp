// The catalogue at sizes no real file reaches but a careless or hostile one can: 100,000 user
// formulas for one city, 100,000 provinces, 100,000 custom pipe sections. Each must stay
// n log n or better (the lists were built with a search of the whole list per entry before).

#include "common/text_codec.h"
#include "storage/formulas/city_formulas.h"
#include "storage/formulas/user_formula_entries.h"
#include "storage/files/pipe_catalogue.h"
#include "support/many_pipe_sections.h"
#include "support/test_formula_db.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

UserFormulaEntries Entries(int count, bool oneCity) {
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines.append(u"%1|%2|%3|4369|2001|0.811||8|0.711"_s.arg(50001 + i).arg(
            oneCity ? u"北京"_s : u"省%1"_s.arg(i), oneCity ? u"北京"_s : u"市"_s));
    return ReadUserFormulaEntries(lines);
}

void BM_UserFormulasOfOneCity(benchmark::State& state) {
    TestFormulaDb db;
    FormulaDatabase& open = db.Open();
    const UserFormulaEntries user = Entries(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadCityFormulas(open, user, u"北京"_s, u"北京"_s).size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_UserFormulasOfOneCity)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_Provinces(benchmark::State& state) {
    TestFormulaDb db;
    FormulaDatabase& open = db.Open();
    const UserFormulaEntries user = Entries(int(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadProvinceCatalogue(open, user).Entries().size());
}
BENCHMARK(BM_Provinces)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A calculation's lookups in a pipe file of many sections: the file read once, then each
// lookup a hash probe and a stat of the file.
void BM_CustomPipeSections(benchmark::State& state) {
    TestFormulaDb db;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"pipes.ini"_s);
    if (!WriteManyPipeSections(file, int(state.range(0)))) {
        state.SkipWithError("cannot write the pipe file");
        return;
    }
    FormulaDatabase& open = db.Open();
    for (auto _ : state) {
        const PipeCatalogue pipes(PipeSources{&open, file});
        benchmark::DoNotOptimize(pipes.MaterialList().size());
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(pipes.Descriptor(u"管材%1"_s.arg(i)).CrudeRadio);
    }
}
BENCHMARK(BM_CustomPipeSections)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
