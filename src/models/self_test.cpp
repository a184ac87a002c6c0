#include "models/self_test.h"

#include "common/rain_error.h"
#include "engine/design/calculate.h"
#include "engine/design/input_texts.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/report/report_writer.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/city_formulas.h"
#include "storage/formulas/formula_store.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A city's share of the run, read once: the formula list does not change with P.
struct CityRun {
    QString province;
    QString city;
    CityFormulaList formulas;
    bool automatic = false;
    // The formulas the window selects one after the other; a city chosen by P and t runs once
    // with whatever is selected, which the automatic choice ignores.
    QList<const TFormulaObject*> picks;
    QString loadError; // the city could not be read: logged once per period, nothing calculated
    CompiledCityFormulas compiled;
};

QString TwoDigits(qint64 n) {
    return QString::number(n).rightJustified(2, u'0');
}

} // namespace

QList<int> SelfTestReturnPeriods() {
    QList<int> periods;
    for (int p = 1; p <= 20; ++p)
        periods.append(p);
    for (int p = 25; p <= 50; p += 5)
        periods.append(p);
    return periods;
}

QString SelfTestError::LogText() const {
    return u"\r\n"_s + province + u"--"_s + city + u"\r\n"_s +
           u"重现期=%1 降雨历时=%2"_s.arg(P).arg(t) + u"\r\n"_s + u"类名称:"_s + className +
           u",信息:"_s + message;
}

QString SelfTestProgress::Caption() const {
    const qint64 s = elapsed_ms / 1000;
    return u"总用时："_s + TwoDigits(s / 3600) + u':' + TwoDigits(s / 60 % 60) + u':' +
           TwoDigits(s % 60) + u" 个数:"_s + QString::number(calculations) + u"个"_s;
}

QStringList SelfTestSummary::SummaryLines() const {
    const double seconds = double(elapsed_ms) / 1000;
    const qint64 rate = elapsed_ms > 0 ? qint64(double(calculations) / seconds) : calculations;
    QStringList lines{
        u"计算次数：%1，用时 %2 秒，每秒 %3 次"_s.arg(calculations)
            .arg(QString::number(seconds, 'f', 1))
            .arg(rate),
        u"完成：%1，未找到合适管径：%2，没有适用的公式：%3，输入不被接受：%4，出错：%5"_s
            .arg(completed)
            .arg(noSize)
            .arg(noFormula)
            .arg(refusedInputs)
            .arg(errors.size()),
    };
    if (cancelled)
        lines.append(u"测试已中止"_s);
    return lines;
}

namespace {

// What the workers share, read only while they run.
struct RunContext {
    const CityRuleSource* store = nullptr;
    const PipeSeriesSource* pipes = nullptr;
    const TextMetric* metric = nullptr;
    CalcMode mode = CalcMode::RoofSingleDrain;
    QString material;
    InputCaptions captions;
    CalcInputTexts defaults;
};

// One formula of one city at one return period: the 120 durations, or the city's load error.
// The units are numbered in the order the serial run met them, and merged in that order.
struct Unit {
    int P = 0;
    const CityRun* city = nullptr;
    const TFormulaObject* picked = nullptr;
};

struct UnitResult {
    qint64 calculations = 0;
    qint64 completed = 0;
    qint64 noSize = 0;
    qint64 noFormula = 0;
    qint64 refusedInputs = 0;
    QList<SelfTestError> errors;
};

UnitResult RunUnit(const RunContext& run, const Unit& unit) {
    UnitResult out;
    const CityRun& c = *unit.city;
    const int P = unit.P;
    const auto log = [&](int t, const QString& kind, const QString& text) {
        out.errors.append(SelfTestError{c.province, c.city, P, t, kind, text});
    };
    if (!c.loadError.isEmpty()) {
        log(0, u"RainError"_s, c.loadError);
        return out;
    }
    for (int t = 1; t <= kSelfTestLongestDuration_min; ++t) {
        ++out.calculations;
        CalcInputTexts texts = run.defaults;
        texts.repeatYear = QString::number(P);
        texts.stormTime = QString::number(t);
        CalcInputs inputs;
        inputs.mode = run.mode;
        inputs.record.Province = c.province;
        inputs.record.City = c.city;
        inputs.record.A_按内径计算 = true;
        if (ReadCalcInputTexts(texts, run.mode, run.material, c.city, run.captions,
                               inputs.record)) {
            ++out.refusedInputs;
            continue;
        }
        inputs.formulas = &c.formulas;
        inputs.compiled = &c.compiled;
        inputs.picked = unit.picked;
        try {
            const CalcResult result = Calculate(inputs, *run.store, *run.pipes);
            switch (result.outcome) {
            case CalcOutcome::Completed:
                break;
            case CalcOutcome::NoFormulaPicked:
            case CalcOutcome::NoFormulaFound:
            case CalcOutcome::NoFormulaForPeriod:
                ++out.noFormula;
                continue;
            case CalcOutcome::Refused:
                ++out.refusedInputs;
                continue;
            case CalcOutcome::Failed:
                log(t, u"CalcFailed"_s, result.error);
                continue;
            }
            const CalcReport report = WriteCalcReport(result, *run.metric);
            if (!report.error.isEmpty())
                log(t, u"ReportIncomplete"_s, report.error);
            else if (HasAnswer(result))
                ++out.completed;
            else
                ++out.noSize;
        } catch (const RainError& e) {
            log(t, u"RainError"_s, e.message());
        } catch (const std::exception& e) {
            log(t, u"std::exception"_s, QString::fromUtf8(e.what()));
        }
    }
    return out;
}

void Merge(SelfTestSummary& summary, UnitResult&& unit) {
    summary.calculations += unit.calculations;
    summary.completed += unit.completed;
    summary.noSize += unit.noSize;
    summary.noFormula += unit.noFormula;
    summary.refusedInputs += unit.refusedInputs;
    summary.errors.append(std::move(unit.errors));
}

// Runs the units on `threads` workers while the calling thread merges the results in unit order
// and reports progress, so the log, the counts and every progress call are those of a serial
// run. A unit's result waits in its slot until the units before it are merged.
class ParallelRun {
public:
    ParallelRun(const RunContext& run, const std::vector<Unit>& units, int threads)
        : run_(run), units_(units), results_(units.size()), done_(units.size(), false) {
        workers_.reserve(size_t(threads));
        for (int i = 0; i < threads; ++i)
            workers_.emplace_back([this] { Work(); });
    }
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;
    ~ParallelRun() { Stop(); }

    // Waits for unit i and hands its result over; rethrows what escaped a worker.
    UnitResult Take(size_t i) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return done_[i] || failure_; });
        if (failure_)
            std::rethrow_exception(failure_);
        return std::move(results_[i]);
    }

    // Stops taking new units and waits for the ones under way.
    void Stop() {
        stop_ = true;
        for (std::thread& worker : workers_)
            if (worker.joinable())
                worker.join();
    }

private:
    void Work() {
        for (size_t i = next_++; i < units_.size() && !stop_; i = next_++) {
            try {
                UnitResult result = RunUnit(run_, units_[i]);
                const std::lock_guard lock(mutex_);
                results_[i] = std::move(result);
                done_[i] = true;
            } catch (...) {
                // Only what the calculation's own handlers let through, such as a failed
                // allocation in the log; the calling thread rethrows it as a serial run would.
                const std::lock_guard lock(mutex_);
                if (!failure_)
                    failure_ = std::current_exception();
                stop_ = true;
            }
            ready_.notify_all();
        }
    }

    const RunContext& run_;
    const std::vector<Unit>& units_;
    std::vector<UnitResult> results_;
    std::vector<bool> done_;
    std::exception_ptr failure_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;
};

} // namespace

int SelfTestThreads(int requested) {
    if (requested > 0)
        return requested;
    return std::max(1, QThread::idealThreadCount());
}

SelfTestSummary RunSelfTest(const SelfTestData& data, const SelfTestOptions& options,
                            const SelfTestProgressFn& progress) {
    SelfTestSummary summary;
    QElapsedTimer clock;
    clock.start();

    // Every city first, as the province and city changes would load them. The database and the
    // user's formulas are read here only, on the calling thread; the workers get what was read.
    std::vector<CityRun> cities;
    try {
        const QStringList provinces =
            options.province.isEmpty() ? LoadProvinceCatalogue(*data.db, *data.userFormulas).Names()
                                       : QStringList{options.province};
        for (const QString& province : provinces) {
            const QStringList names =
                options.city.isEmpty()
                    ? LoadCityCatalogue(*data.db, *data.userFormulas, province).Names()
                    : QStringList{options.city};
            for (const QString& city : names) {
                CityRun run{province, city, {}, false, {}, {}, {}};
                try {
                    run.formulas = LoadCityFormulas(*data.db, *data.userFormulas, province, city);
                    run.compiled = CompiledCityFormulas(run.formulas);
                    run.automatic = data.store->AutoCity(province, city).has_value();
                    if (run.automatic) {
                        run.picks.append(run.formulas.empty() ? nullptr
                                                              : run.formulas.front().get());
                    } else {
                        for (const auto& f : run.formulas)
                            run.picks.append(f.get());
                    }
                } catch (const RainError& e) {
                    run.loadError = e.message();
                }
                cities.push_back(std::move(run));
            }
        }
    } catch (const RainError& e) {
        summary.errors.append(
            SelfTestError{options.province, options.city, 0, 0, u"RainError"_s, e.message()});
        summary.elapsed_ms = clock.elapsed();
        return summary;
    }

    RunContext run;
    run.store = data.store;
    run.metric = data.metric;
    run.mode = options.mode;
    QStringList materials;
    try {
        materials = data.pipes->MaterialList();
    } catch (const RainError& e) {
        summary.errors.append(SelfTestError{{}, {}, 0, 0, u"RainError"_s, e.message()});
    }
    // One set of materials for the whole run: an edit saved meanwhile counts from the next run.
    const std::shared_ptr<const PipeSeriesSource> pipes = data.pipes->Current();
    run.pipes = pipes.get();
    QStringList materialItems = materials;
    ToggleDitchItems(materialItems, IsRoofMode(run.mode));
    const int position = DefaultMaterialPosition(materials, run.mode);
    run.material = position >= 0 ? materialItems.value(position) : QString();
    run.captions = CaptionsFor(run.mode, run.material);
    run.defaults = ModeDefaultTexts(run.mode);

    std::vector<Unit> units;
    for (const int P : SelfTestReturnPeriods()) {
        for (const CityRun& c : cities) {
            if (!c.loadError.isEmpty()) {
                units.push_back({P, &c, nullptr});
                continue;
            }
            for (const TFormulaObject* picked : c.picks)
                units.push_back({P, &c, picked});
        }
    }

    // After each formula, as the serial run did; a city that could not be read has none.
    const auto report = [&](const Unit& unit) {
        if (!progress || !unit.city->loadError.isEmpty())
            return true;
        const SelfTestProgress p{summary.calculations,  clock.elapsed(),
                                 summary.errors.size(), unit.P,
                                 unit.city->province,   unit.city->city};
        return progress(p);
    };

    const int threads =
        int(std::min<qint64>(SelfTestThreads(options.threads), qint64(units.size())));
    if (threads <= 1) {
        for (const Unit& unit : units) {
            Merge(summary, RunUnit(run, unit));
            if (!report(unit)) {
                summary.cancelled = true;
                break;
            }
        }
    } else {
        ParallelRun parallel(run, units, threads);
        for (size_t i = 0; i < units.size(); ++i) {
            Merge(summary, parallel.Take(i));
            if (!report(units[i])) {
                summary.cancelled = true;
                break;
            }
        }
        parallel.Stop();
    }
    summary.elapsed_ms = clock.elapsed();
    return summary;
}
