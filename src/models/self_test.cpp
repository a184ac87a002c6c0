#include "models/self_test.h"

#include "common/rain_error.h"
#include "engine/design/calculate.h"
#include "engine/design/input_texts.h"
#include "engine/report/report_writer.h"
#include "storage/formulas/city_formulas.h"
#include "storage/formulas/formula_store.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "storage/files/pipe_catalogue.h"
#include "engine/formula/intensity_helpers.h"

#include <QElapsedTimer>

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

SelfTestSummary RunSelfTest(const SelfTestData& data, const SelfTestOptions& options,
                            const SelfTestProgressFn& progress) {
    SelfTestSummary summary;
    QElapsedTimer clock;
    clock.start();

    // Every city first, as the province and city changes would load them.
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

    const CalcMode mode = options.mode;
    QStringList materials;
    try {
        materials = data.pipes->MaterialList();
    } catch (const RainError& e) {
        summary.errors.append(SelfTestError{{}, {}, 0, 0, u"RainError"_s, e.message()});
    }
    // One set of materials for the whole run: an edit saved meanwhile counts from the next run.
    const std::shared_ptr<const PipeSeriesSource> pipes = data.pipes->Current();
    QStringList materialItems = materials;
    ToggleDitchItems(materialItems, IsRoofMode(mode));
    const int position = DefaultMaterialPosition(materials, mode);
    const QString material = position >= 0 ? materialItems.value(position) : QString();
    const InputCaptions captions = CaptionsFor(mode, material);
    const CalcInputTexts defaults = ModeDefaultTexts(mode);

    const auto log = [&](const CityRun& c, int P, int t, const QString& kind, const QString& text) {
        summary.errors.append(SelfTestError{c.province, c.city, P, t, kind, text});
    };

    for (const int P : SelfTestReturnPeriods()) {
        for (const CityRun& c : cities) {
            if (!c.loadError.isEmpty()) {
                log(c, P, 0, u"RainError"_s, c.loadError);
                continue;
            }
            for (const TFormulaObject* picked : c.picks) {
                for (int t = 1; t <= kSelfTestLongestDuration_min; ++t) {
                    ++summary.calculations;
                    CalcInputTexts texts = defaults;
                    texts.repeatYear = QString::number(P);
                    texts.stormTime = QString::number(t);
                    CalcInputs inputs;
                    inputs.mode = mode;
                    inputs.record.Province = c.province;
                    inputs.record.City = c.city;
                    inputs.record.A_按内径计算 = true;
                    if (ReadCalcInputTexts(texts, mode, material, c.city, captions,
                                           inputs.record)) {
                        ++summary.refusedInputs;
                        continue;
                    }
                    inputs.formulas = &c.formulas;
                    inputs.compiled = &c.compiled;
                    inputs.picked = picked;
                    try {
                        const CalcResult result = Calculate(inputs, *data.store, *pipes);
                        switch (result.outcome) {
                        case CalcOutcome::Completed:
                            break;
                        case CalcOutcome::NoFormulaPicked:
                        case CalcOutcome::NoFormulaFound:
                        case CalcOutcome::NoFormulaForPeriod:
                            ++summary.noFormula;
                            continue;
                        case CalcOutcome::Refused:
                            ++summary.refusedInputs;
                            continue;
                        case CalcOutcome::Failed:
                            log(c, P, t, u"CalcFailed"_s, result.error);
                            continue;
                        }
                        const CalcReport report = WriteCalcReport(result, *data.metric);
                        if (!report.error.isEmpty())
                            log(c, P, t, u"ReportIncomplete"_s, report.error);
                        else if (HasAnswer(result))
                            ++summary.completed;
                        else
                            ++summary.noSize;
                    } catch (const RainError& e) {
                        log(c, P, t, u"RainError"_s, e.message());
                    } catch (const std::exception& e) {
                        log(c, P, t, u"std::exception"_s, QString::fromUtf8(e.what()));
                    }
                }
                if (progress) {
                    const SelfTestProgress p{
                        summary.calculations, clock.elapsed(), summary.errors.size(), P,
                        c.province,           c.city};
                    if (!progress(p)) {
                        summary.cancelled = true;
                        summary.elapsed_ms = clock.elapsed();
                        return summary;
                    }
                }
            }
        }
    }
    summary.elapsed_ms = clock.elapsed();
    return summary;
}
