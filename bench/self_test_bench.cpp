// The whole diagnostic run over the embedded database, as `raindesk-cli self-test` runs it: on one
// thread, and spread over every core, in the same run.
#include "common/text_metric.h"
#include "models/self_test.h"
#include "storage/database/formula_database.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/formula_store.h"
#include "storage/formulas/user_formula_entries.h"

#include <benchmark/benchmark.h>

namespace {

// Times whole self-test runs and reports their size and speed as counters. The two registered
// benchmarks share this one function and differ only in the thread count they pass, 1 or 0. The
// database is opened and the data set assembled before the timed loop, so neither is part of the
// measured time.
void Run(benchmark::State& state, int threads) {
    FormulaDatabase db;
    QString error;
    const QString path = EmbeddedDatabasePath(&error);
    if (path.isEmpty() || db.Open(path, FormulaDbPassword())) {
        state.SkipWithError("the embedded database does not open");
        return;
    }
    const UserFormulaEntries none;
    const FormulaStore store(db);
    const PipeCatalogue pipes(PipeSources{&db, QString()});
    const TerminalTextMetric metric;
    // Holds pointers to the locals above, so they must outlive every run in the loop.
    const SelfTestData data{&db, &none, &store, &pipes, &metric};
    SelfTestOptions options;
    options.threads = threads;
    qint64 calculations = 0;
    for (auto _ : state)
        calculations = RunSelfTest(data, options).calculations;
    state.counters["calculations"] = double(calculations);
    state.counters["threads"] = SelfTestThreads(threads);
    // A rate counter is divided by elapsed time, so the last run's count is first multiplied by
    // the iterations.
    state.counters["per_second"] = benchmark::Counter(
        double(calculations) * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SelfTest_OneThread(benchmark::State& state) {
    Run(state, 1);
}
BENCHMARK(BM_SelfTest_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SelfTest_EveryCore(benchmark::State& state) {
    Run(state, 0);
}
BENCHMARK(BM_SelfTest_EveryCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
