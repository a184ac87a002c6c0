// The window's speed as a user feels it: from a keystroke to the report on screen, and from a
// cold start to the first report. Runs on the offscreen platform.

#include "storage/files/file_locations.h"
#include "storage/embedded/embedded_database.h"
#include "support/recorded_prompts.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

FileLocations BenchLocations(const QTemporaryDir& dir) {
    QDir().mkpath(dir.filePath(u"bin"_s));
    return ResolveFileLocations(dir.filePath(u"bin"_s), dir.filePath(u"config"_s),
                                dir.filePath(u"data"_s));
}

std::unique_ptr<TFormStormCalc> StartWindow(const QTemporaryDir& dir, RecordedPrompts& prompts) {
    auto window = std::make_unique<TFormStormCalc>(
        BenchLocations(dir), FormulaDbSource{EmbeddedDatabasePath, FormulaDbPassword()});
    window->Prompts().SetScript(&prompts);
    QSignalSpy started(window.get(), &TFormStormCalc::startUpFinished);
    window->show();
    started.wait(10000);
    return window;
}

// A typed digit: the edit's change runs the model's recalculation and the memo shows the report.
void BM_KeystrokeToReport(benchmark::State& state) {
    QTemporaryDir dir;
    RecordedPrompts prompts;
    auto window = StartWindow(dir, prompts);
    auto* edit = window->findChild<QLineEdit*>(u"EditRepeatYear"_s);
    const QString texts[] = {u"3"_s, u"5"_s};
    int i = 0;
    for (auto _ : state) {
        edit->setText(QString());
        edit->insert(texts[i++ % 2]); // emits textEdited as typing does
    }
    window->close();
}
BENCHMARK(BM_KeystrokeToReport)->Unit(benchmark::kMillisecond);

// Window creation, the database written out and opened, lists built, settings restored, report.
void BM_ColdStartToFirstReport(benchmark::State& state) {
    for (auto _ : state) {
        QTemporaryDir dir;
        RecordedPrompts prompts;
        auto window = StartWindow(dir, prompts);
        window->close();
    }
}
BENCHMARK(BM_ColdStartToFirstReport)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
