#pragma once

#include "engine/design/calc_inputs.h"

#include <QString>
#include <QStringList>

#include <functional>

class FormulaDatabase;
class FormulaStore;
class PipeCatalogue;
class TextMetric;
struct UserFormulaEntries;

// The diagnostic run: every province, city and formula of the catalogue, the 26 return periods
// and t = 1…120 minutes, each calculated and rendered as the main window does it, with the
// default inputs of a mode. Nothing here needs a window, so the window's developer option and the
// command line run the very same loop.

// The return periods tried, in years: 1 to 20, then 25 to 50 in steps of 5.
QList<int> SelfTestReturnPeriods();
constexpr int kSelfTestLongestDuration_min = 120;

struct SelfTestOptions {
    QString province; // empty: every province
    QString city;     // empty: every city of the province(s)
    CalcMode mode = CalcMode::RoofSingleDrain;
    int threads = 0; // 0: one per core
};

// The workers a run with this many requested threads uses: 0 asks for one per core.
int SelfTestThreads(int requested);

// One calculation that did not go through.
struct SelfTestError {
    QString province;
    QString city;
    int P = 0;         // years
    int t = 0;         // min
    QString className; // what kind of failure
    QString message;
    // The log entry: a line break, province--city, the period and duration, the class and text.
    QString LogText() const;
};

struct SelfTestProgress {
    qint64 calculations = 0; // run so far
    qint64 elapsed_ms = 0;
    qint64 errors = 0;
    int P = 0;
    QString province;
    QString city;
    // "总用时：00:01:05 个数:123456个"
    QString Caption() const;
};

struct SelfTestSummary {
    qint64 calculations = 0;
    qint64 completed = 0;     // an intensity and every size found
    qint64 noSize = 0;        // the intensity, but no pipe size carries the flow
    qint64 noFormula = 0;     // no formula applies to this P and t (or none is picked)
    qint64 refusedInputs = 0; // an input that the city's rules refuse, as the window would
    qint64 elapsed_ms = 0;
    bool cancelled = false;
    QList<SelfTestError> errors;
    // The summary lines the command line prints after the errors.
    QStringList SummaryLines() const;
};

// Called after each formula (as the window repaints its caption), always on the thread that
// called RunSelfTest and in the serial order; return false to stop the run.
using SelfTestProgressFn = std::function<bool(const SelfTestProgress&)>;

// What the run reads: the program's data as the main window holds it. The database and the user's
// formulas are read on the calling thread only; the store, the pipes and the metric are asked by
// every worker at once, so the metric must measure on several threads at once.
struct SelfTestData {
    FormulaDatabase* db = nullptr;
    const UserFormulaEntries* userFormulas = nullptr;
    const FormulaStore* store = nullptr;
    const PipeCatalogue* pipes = nullptr;
    const TextMetric* metric = nullptr;
};

// Runs the diagnostic run, the calculations spread over the options' threads; the log, the counts
// and the progress are those of one thread, whatever the number. Errors never escape: one that
// stops a whole city (its formulas cannot be read) is logged under that city and the run goes on.
// An unknown province or city in the options gives no calculations; the caller checks the names
// first.
SelfTestSummary RunSelfTest(const SelfTestData& data, const SelfTestOptions& options,
                            const SelfTestProgressFn& progress = {});
