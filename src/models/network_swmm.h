#pragma once

#include "common/result.h"
#include "engine/detail/segment_table.h"
#include "engine/storm/chicago_storm.h"
#include "engine/swmm/swmm_input.h"
#include "storage/files/network_file.h"

struct MainWindowControls;

class FormulaDatabase;
class FormulaStore;
class PipeCatalogue;
struct NetworkDesign;
struct UserFormulaEntries;

// The SWMM input file of a designed network with the Chicago storm of its city and formula at
// the storm's return period (the formula the city takes for the storm's duration, for every
// step), its title naming the place, the formula and the storm. Refused: what makes no storm, a
// material without Manning's n, and a storm beyond the range its formula states unless
// allowExtrapolation; then the notice names it in the title and comes back in *notice. SWMM shows
// the first three title lines: the notice comes first, then the settings' own title lines, then
// the place, the formula and the storm.
Result<QString> NetworkSwmmText(FormulaDatabase& db, const UserFormulaEntries& user,
                                const FormulaStore& store, const PipeCatalogue& pipes,
                                const NetworkFile& file, const NetworkDesign& design,
                                double stormPeriod_y, const ChicagoStormInputs& storm,
                                SwmmSettings settings, bool allowExtrapolation = false,
                                QString* notice = nullptr);

// The same of the detailed calculation's chain (segments calculated), laid under an assumed level
// ground (its title says so), with the place, formula item (from 1) and t1 of that calculation.
struct ChainSwmmPlace {
    QString province, city;
    int formula = 0; // as NetworkFile::formula
    double t1_min = 0;
    bool mainFormulaFirst = false;
};
// The place and formula the main window's boxes choose, as a network or a chain takes them: the
// formula's item from 1 in the list as 总公式优先 leaves it, 0 where the box is shut because the
// city's automatic choice takes the formula.
ChainSwmmPlace MainWindowPlace(const MainWindowControls& controls, double t1_min);
Result<QString> ChainSwmmText(FormulaDatabase& db, const UserFormulaEntries& user,
                              const FormulaStore& store, const PipeCatalogue& pipes,
                              const ChainSwmmPlace& place, const SegmentList& segments,
                              double stormPeriod_y, const ChicagoStormInputs& storm,
                              SwmmSettings settings, bool allowExtrapolation = false,
                              QString* notice = nullptr);
