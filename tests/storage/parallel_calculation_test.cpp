// Calculations on several threads share the city rules, the pipe series and the compiled
// formulas: each must come out as it does alone, whatever runs beside it.
#include "common/text_metric.h"
#include "engine/design/calculate.h"
#include "engine/design/input_texts.h"
#include "engine/formula/intensity_helpers.h"
#include "engine/hydraulics/ditch_kinds.h"
#include "engine/report/all_data_json.h"
#include "engine/report/report_writer.h"
#include "storage/database/formula_database.h"
#include "storage/embedded/embedded_database.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/city_formulas.h"
#include "storage/formulas/formula_store.h"
#include "storage/formulas/user_formula_entries.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCalculations = 1000;

struct City {
    QString province;
    QString city;
    CityFormulaList formulas;
    CompiledCityFormulas compiled;
};

struct Job {
    const City* city = nullptr;
    CalcInputs inputs;
};

// Everything a calculation gives: the outcome, every field of the record (intensity, flows,
// sizes) with all its digits, and the report.
std::string Outcome(const Job& job, const CityRuleSource& store, const PipeSeriesSource& pipes) {
    const TerminalTextMetric metric;
    const CalcResult result = Calculate(job.inputs, store, pipes);
    const CalcReport report = WriteCalcReport(result, metric);
    return std::to_string(int(result.outcome)) + '\n' + result.error.toStdString() + '\n' +
           QJsonDocument(AllDataToJson(result.data)).toJson(QJsonDocument::Compact).toStdString() +
           '\n' + report.text.toStdString() + '\n' + report.error.toStdString();
}

class ParallelCalculation : public testing::Test {
protected:
    void SetUp() override {
        QString error;
        const QString path = EmbeddedDatabasePath(&error);
        ASSERT_FALSE(path.isEmpty()) << error.toStdString();
        const auto openError = db_.Open(path, FormulaDbPassword());
        ASSERT_FALSE(openError) << openError->message.toStdString();

        const UserFormulaEntries none;
        for (const QString& province : LoadProvinceCatalogue(db_, none).Names())
            for (const QString& city : LoadCityCatalogue(db_, none, province).Names()) {
                City c{province, city, LoadCityFormulas(db_, none, province, city), {}};
                if (c.formulas.empty())
                    continue;
                c.compiled = CompiledCityFormulas(c.formulas);
                cities_.push_back(std::move(c));
            }
        ASSERT_GT(cities_.size(), 50u);

        // The three sized modes in turn, over the cities (automatic ones included), every
        // formula of a city, return periods 1 to 50 years and durations 1 to 120 minutes.
        const PipeCatalogue pipes(PipeSources{&db_, QString()});
        const QStringList materials = pipes.MaterialList();
        for (int i = 0; jobs_.size() < size_t(kCalculations) && i < 10 * kCalculations; ++i) {
            const CalcMode mode = CalcMode(1 + i % 3);
            QStringList items = materials;
            ToggleDitchItems(items, IsRoofMode(mode));
            const QString material = items.value(DefaultMaterialPosition(materials, mode));
            const City& c = cities_[size_t(i * 7) % cities_.size()];
            CalcInputTexts texts = ModeDefaultTexts(mode);
            texts.repeatYear = QString::number(1 + i * 13 % 50);
            texts.stormTime = QString::number(1 + i * 37 % 120);
            Job job{&c, {}};
            job.inputs.mode = mode;
            job.inputs.record.Province = c.province;
            job.inputs.record.City = c.city;
            job.inputs.record.A_按内径计算 = true;
            // An input a city's rules refuse is refused before any shared source is asked.
            if (ReadCalcInputTexts(texts, mode, material, c.city, CaptionsFor(mode, material),
                                   job.inputs.record))
                continue;
            job.inputs.formulas = &c.formulas;
            job.inputs.compiled = &c.compiled;
            job.inputs.picked = c.formulas[size_t(i) % c.formulas.size()].get();
            jobs_.push_back(std::move(job));
        }
        ASSERT_EQ(jobs_.size(), size_t(kCalculations));
    }
    void TearDown() override { db_.Close(); }

    FormulaDatabase db_;
    std::vector<City> cities_;
    std::vector<Job> jobs_;
};

TEST_F(ParallelCalculation, TwoThreadsGiveTheSerialResults) {
    std::vector<std::string> serial;
    {
        const FormulaStore store(db_);
        const PipeCatalogue pipes(PipeSources{&db_, QString()});
        const auto source = pipes.Current();
        for (const Job& job : jobs_)
            serial.push_back(Outcome(job, store, *source));
    }
    const auto completed = std::count_if(serial.begin(), serial.end(),
                                         [](const std::string& s) { return s.starts_with("0\n"); });
    EXPECT_GT(completed, kCalculations / 2); // the comparison is about real calculations

    // A store nobody has asked yet, so that the two threads also race for its first load; one
    // thread goes forward and the other backward, so that different cities run side by side.
    const FormulaStore store(db_);
    const PipeCatalogue pipes(PipeSources{&db_, QString()});
    const auto source = pipes.Current();
    std::vector<std::string> forward(jobs_.size()), backward(jobs_.size());
    std::thread a([&] {
        for (size_t i = 0; i < jobs_.size(); ++i)
            forward[i] = Outcome(jobs_[i], store, *source);
    });
    std::thread b([&] {
        for (size_t i = jobs_.size(); i-- > 0;)
            backward[i] = Outcome(jobs_[i], store, *source);
    });
    a.join();
    b.join();
    for (size_t i = 0; i < jobs_.size(); ++i) {
        ASSERT_EQ(forward[i], serial[i]) << "calculation " << i;
        ASSERT_EQ(backward[i], serial[i]) << "calculation " << i;
    }
}

} // namespace
