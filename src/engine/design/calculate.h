#pragma once

#include "engine/design/calc_result.h"

#include "engine/design/data_ports.h"

// One calculation: determines the design intensity for the inputs' P and t (the picked formula,
// or the city's automatic choice, interpolation or table), derives the rain flows and, outside
// the detailed mode, sizes the pipes or the ditch. It reads no window and writes no report text:
// the report writer, the JSON form and the segment table render the result. Errors never escape;
// they end the calculation with outcome Failed and what was found so far.
// The sources are only asked, never changed: calculations on several threads may share them.
[[nodiscard]] CalcResult Calculate(const CalcInputs& inputs, const CityRuleSource& cities,
                                   const PipeSeriesSource& pipes);
