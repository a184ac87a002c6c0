#pragma once

#include "engine/design/data_ports.h"

#include <QHash>
#include <QString>

#include <mutex>
#include <set>

class FormulaDatabase;

// What a calculation asks the formula database about a city beyond its formulas. The database
// never changes while the program runs, so the automatic-choice rules and the tabulated
// intensities are read once, at the first question (the store may be made before the database is
// open), and a calculation only looks them up: any number of calculations may share one store.
class FormulaStore final : public CityRuleSource {
public:
    explicit FormulaStore(FormulaDatabase& db) : db_(db) {}

    // Database errors throw RainError from the first question, and again from the next one.

    std::optional<AutoCityRule> AutoCity(const QString& province,
                                         const QString& city) const override;
    std::optional<TabulatedIntensity> LookupTable(qint64 autocityid, double P,
                                                  double t) const override;
    std::set<double> TabulatedPeriods(qint64 autocityid) const override;

    FormulaDatabase& Database() const { return db_; }

private:
    struct Tables {
        QHash<QString, AutoCityRule> autoCities;          // by province, NUL, city
        QHash<QString, TabulatedIntensity> intensities;   // by id, whole years, whole minutes
        QHash<qint64, std::set<double>> tabulatedPeriods; // by id
    };
    const Tables& Loaded() const;
    static Tables ReadTables(FormulaDatabase& db);

    FormulaDatabase& db_;
    mutable std::once_flag loaded_;
    mutable Tables tables_;
};
