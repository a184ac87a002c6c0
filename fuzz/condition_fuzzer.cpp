// The condition texts of formulas ("P≥3|P<10") and the interpolation between two formulas.
#include "common/rain_error.h"
#include "engine/formula/intensity_helpers.h"
#include "fuzz_support.h"

#include <fuzzer/FuzzedDataProvider.h>

// Splits one input into four numbers and a condition text, then checks the text against two pairs
// of values and interpolates with the number taken from it. A RainError is an accepted answer to a
// bad text; any other exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxFuzzInput)
        return 0;
    FuzzedDataProvider provider(data, size);
    const double P = provider.ConsumeFloatingPoint<double>();
    const double t = provider.ConsumeFloatingPoint<double>();
    const double y1 = provider.ConsumeFloatingPoint<double>();
    const double y2 = provider.ConsumeFloatingPoint<double>();
    // Takes everything left over, so the four numbers must be consumed first.
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QString condition = QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    for (const auto& [p, d] : {std::pair{P, t}, std::pair{3.0, 10.0}}) {
        try {
            (void)FormulaConditionsHold(condition, p, d);
        } catch (const RainError&) {
        }
    }
    try {
        const double x2 = ConditionNumber(condition);
        (void)InterpolateValue(y1, y2, P, t, x2);
    } catch (const RainError&) {
    }
    return 0;
}
