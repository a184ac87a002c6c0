// The rain-pipe tool opened on a custom pipe file of many sections, as `raindesk-cli pipe-tool`
// and the tool window open it: the material list built, the first material's sizes read and one
// calculation. The list was built with a search of the whole list per section before (42 s at
// 100,000); the 10,000 case is the reference, a linear opening taking ten times as long at
// 100,000.

#include "common/text_codec.h"
#include "common/user_prompts.h"
#include "storage/files/pipe_catalogue.h"
#include "support/many_pipe_sections.h"
#include "support/quiet_prompts.h"
#include "support/test_formula_db.h"
#include "models/pipe_calc_model.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

QuietPrompts quiet;

void BM_PipeToolOnManySections(benchmark::State& state) {
    TestFormulaDb db;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"pipes.ini"_s);
    if (!WriteManyPipeSections(file, int(state.range(0)))) {
        state.SkipWithError("cannot write the pipe file");
        return;
    }
    const PipeSources sources{&db.Open(), file};
    for (auto _ : state) {
        const QStringList materials = PipeCatalogue(sources).MaterialList();
        PipeCalcModel model(sources, quiet);
        model.Open(materials, int(materials.size()) - 1, u"10"_s, 10);
        benchmark::DoNotOptimize(model.Result().calculated);
        if (!model.Result().calculated)
            state.SkipWithError("the tool did not size the pipe");
    }
}
BENCHMARK(BM_PipeToolOnManySections)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace
