/*
 * Decides which keys and which finished texts the tool windows' number edits take, and words the
 * refusal.
 */
#include "models/tool_inputs.h"

#include "common/error.h"
#include "common/number_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

QString RefusedInputText(const QString& fieldName) {
    return Error::Of(ErrorCode::InvalidInput, fieldName).Shown();
}

std::optional<double> ReadPositiveNumber(const QString& text) {
    const std::optional<double> value = ParseNumber(text);
    // The strict comparison refuses 0 as well, so a caller may divide by the result.
    if (!value || !std::isfinite(*value) || !(*value > 0))
        return std::nullopt;
    return value;
}

bool AcceptsNumberKey(QChar typed) {
    return (typed >= u'0' && typed <= u'9') || typed == u'.' || typed == u'\b';
}
