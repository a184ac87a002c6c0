#pragma once

#include "engine/network/network_design.h"
#include "storage/formulas/city_formulas.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class CompiledCityFormulas;
class FormulaDatabase;
class FormulaStore;
class PipeCatalogue;
class PipeSeriesSource;
struct UserFormulaEntries;

// The design intensity of a network or a design storm, determined as the detailed calculation
// determines a segment's: the city's formula list as the main window fills it, the formula picked
// in it (or, for a city whose formula is chosen by P and t, the one the choice takes for each
// duration), tabulated values and all. Durations repeat across a network (every head has t = t1),
// so each is determined once.
class DesignIntensity {
public:
    // formulaNumber: the item of the city's formula list from 1, 0 for the first (the window's
    // own starting choice), picked as PickFormula picks it with 总公式优先 or without. Refused: an
    // unknown province or city, a number beyond the list's formulas.
    static Result<std::unique_ptr<DesignIntensity>>
    For(FormulaDatabase& db, const UserFormulaEntries& user, const FormulaStore& store,
        const PipeCatalogue& pipes, const QString& province, const QString& city, int formulaNumber,
        bool mainFormulaFirst, double returnPeriod_y, double t1_min);
    // From a city's formula list as a window holds it (copied), the one picked in it and
    // 总公式优先, for a window that has no pipe catalogue: the intensity needs none.
    static std::unique_ptr<DesignIntensity> ForList(const FormulaStore& store,
                                                    const QString& province, const QString& city,
                                                    const CityFormulaList& formulas,
                                                    const TFormulaObject* picked,
                                                    bool mainFormulaFirst, double returnPeriod_y);
    ~DesignIntensity();

    // Refers to this object, which must outlive it.
    IntensityAt Function();
    // The intensity in mm/min, for a design storm: q/167 for a formula in L/(s·ha).
    Result<double> MmPerMinute(double duration_min);
    // From now on every duration takes the formula determined for this one (a design storm is
    // one formula's curve): the formula the automatic choice takes for it, or the picked one. A
    // city's tabulated intensity is refused; an interpolation between periods stays one.
    Status PinFormulaAt(double duration_min);
    // The display texts of the formulas the design used, each once, in the order first used.
    const QStringList& FormulasUsed() const { return used_; }
    // One line for each formula that was evaluated outside the P or t it states it holds for,
    // with the span of those durations; empty when every value lay inside.
    QStringList RangeNotices() const;
    // The same line for the duration the formula was pinned at (a storm's whole duration T).
    const QString& PinnedRangeNotice() const { return pinnedNotice_; }
    // The formula list item picked ("公式一 …"), or "按P-t自动选择" where the city's automatic
    // choice takes the formula.
    const QString& ItemText() const { return itemText_; }
    // What the pick set aside, told once before the design: a formula picked where the choice is
    // by P and t, 总公式优先 where the city has no general formula.
    const QStringList& PickNotices() const { return pickNotices_; }
    // The same as errors, for a command that words them for its own options.
    const QList<Error>& PickNoticeErrors() const { return pickNoticeErrors_; }

private:
    DesignIntensity() = default;
    Result<double> At(double duration_min);
    struct Value {
        double lsha = 0, mmmin = 0;
    };
    Result<Value> Determine(double duration_min);
    void NoteOutside(const TFormulaObject& formula, double duration_min);

    const FormulaStore* store_ = nullptr;
    std::shared_ptr<const PipeSeriesSource> pipes_;
    QString province_, city_;
    CityFormulaList formulas_;
    std::unique_ptr<CompiledCityFormulas> compiled_;
    const TFormulaObject* picked_ = nullptr;
    double returnPeriod_y_ = 0, t1_min_ = 0;
    QString itemText_;
    QStringList pickNotices_;
    QList<Error> pickNoticeErrors_;
    bool pinned_ = false;       // the picked formula holds for every duration
    QMap<double, Value> known_; // duration → q
    QStringList used_;
    struct Outside {
        TFormulaObject formula;
        double from_min = 0, to_min = 0;
    };
    QList<Outside> outside_; // in the order first met
    QString pinnedNotice_;
};
