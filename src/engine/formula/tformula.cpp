#include "engine/formula/tformula.h"

#include "common/rain_error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A non-finite result of any operator stops the evaluation. The texts are those of the classic
// floating-point exceptions (invalid operation, zero divide, overflow) in the wording Windows
// engineering programs show, so the logarithm of a negative number reads
// "Invalid floating point operation". Infinity is never a usable intensity.
const QString InvalidOperation = u"Invalid floating point operation"_s;
const QString DivisionByZero = u"Floating point division by zero"_s;
const QString Overflow = u"Floating point overflow"_s;

// Precedence of the ASCII characters: -1 for an operand character, 0 for a parenthesis.
// Every character beyond ASCII belongs to an operand.
constexpr std::array<signed char, 128> AsciiPriority = [] {
    std::array<signed char, 128> table{};
    table.fill(-1);
    table[u'('] = 0;
    table[u')'] = 0;
    table[u'+'] = 1;
    table[u'-'] = 1;
    table[u'*'] = 2;
    table[u'/'] = 2;
    table[u'^'] = 3;
    table[u'g'] = 3;
    return table;
}();

inline int Priority(QChar c) {
    return c.unicode() < 128 ? AsciiPriority[c.unicode()] : -1;
}

inline bool IsDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

inline bool IsOperatorChar(QChar c) {
    return Priority(c) > 0;
}

// Reads a token that IsNumberText accepted. Short numbers, which is all that formula texts hold,
// take the exact route: an integer of at most 15 digits and a power of ten up to 10^22 are both
// exact doubles, so one multiplication or division rounds correctly, as a full reader would.
std::optional<double> ReadNumber(QStringView token) {
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    qint64 mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool afterPoint = false;
    qsizetype i = 0;
    for (; i < token.size(); ++i) {
        const QChar c = token[i];
        if (c == u'.') {
            afterPoint = true;
            continue;
        }
        if (!IsDigit(c))
            break;
        if (digits > 0 || c != u'0')
            ++digits;
        if (digits > 15)
            break;
        mantissa = mantissa * 10 + (c.unicode() - u'0');
        if (afterPoint)
            ++decimals;
    }
    int exponent = 0;
    bool exact = digits <= 15;
    if (exact && i < token.size()) {
        // An exponent letter and its digits; a long exponent leaves the exact route.
        for (++i; i < token.size() && exponent < 1000; ++i)
            exponent = exponent * 10 + (token[i].unicode() - u'0');
        exact = i == token.size();
    }
    const int scale = exponent - decimals;
    if (exact && scale >= -22 && scale <= 22) {
        const double m = double(mantissa);
        return scale >= 0 ? m * PowersOfTen[scale] : m / PowersOfTen[-scale];
    }

    char small[64];
    std::string large;
    char* chars = small;
    if (token.size() > qsizetype(sizeof small)) {
        large.resize(size_t(token.size()));
        chars = large.data();
    }
    for (qsizetype k = 0; k < token.size(); ++k)
        chars[k] = char(token[k].unicode());
    const char* end = chars + token.size();
    double value = 0;
    // Out of double range (1e400, or hundreds of zeros after the point) is no usable number.
    const auto [ptr, ec] = std::from_chars(chars, end, value);
    if (ec == std::errc() && ptr == end)
        return value;
    return std::nullopt;
}

} // namespace

TFormula::TFormula()
    // Short on purpose, not full-precision π and e: a formula with ln must give the very
    // intensity that earlier calculations of the same design gave.
    : ConstValue{{{u"∏"_s, 3.1415926}, {u"e"_s, 2.71828}}} {}

inline bool TFormula::IsOperandChar(QChar c) {
    return Priority(c) < 0;
}

inline int TFormula::OperatorPriority(QChar c) {
    return std::max(Priority(c), 0);
}

double TFormula::Calc(const QString& AFormulaStr) const {
    if (AFormulaStr.isEmpty())
        throw RainError(u"无效的表达式"_s);

    // Spaces neither separate nor mean anything ("1 2" is 12), so the passes never see them.
    // The sign check looks at the text as given: " -3" has no leading sign and fails.
    // The usual text, without a sign or a space, is read in place.
    const QChar first = AFormulaStr.front();
    const bool sign = first == u'+' || first == u'-';
    QVarLengthArray<char16_t, 256> copy;
    QStringView text = AFormulaStr;
    if (sign || AFormulaStr.contains(u' ')) {
        copy.reserve(AFormulaStr.size() + 1);
        if (sign)
            copy.append(u'0');
        for (QChar c : AFormulaStr) {
            if (c != u' ')
                copy.append(c.unicode());
        }
        text = QStringView(copy.constData(), copy.size());
    }

    try {
        PostfixList list;
        ToPostfix(text, list);
        return EvaluatePostfix(list);
    } catch (const RainError&) {
        throw;
    } catch (const std::exception& e) {
        throw RainError(QString::fromUtf8(e.what()));
    }
}

void TFormula::ToPostfix(QStringView text, PostfixList& list) {
    QVarLengthArray<QStringView, 32> operators;
    qsizetype tokenStart = 0;
    const auto flushToken = [&](qsizetype end) {
        if (end > tokenStart)
            list.append(text.sliced(tokenStart, end - tokenStart));
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsOperandChar(c))
            continue;
        flushToken(i);
        tokenStart = i + 1;
        const QStringView symbol = text.sliced(i, 1);
        if (c == u'(') {
            operators.append(symbol);
        } else if (c == u')') {
            // A ")" without its "(" just empties the stack.
            while (!operators.isEmpty()) {
                const QStringView top = operators.last();
                operators.removeLast();
                if (top.front() == u'(')
                    break;
                list.append(top);
            }
        } else {
            // Equal precedence pops too: every operator, ^ and g included, is left-associative.
            // "(" has precedence 0 and so always stops the popping.
            const int priority = OperatorPriority(c);
            while (!operators.isEmpty() && OperatorPriority(operators.last().front()) >= priority) {
                list.append(operators.last());
                operators.removeLast();
            }
            operators.append(symbol);
        }
    }
    flushToken(text.size());
    // An unmatched "(" lands in the list here and fails later as an unknown operand.
    while (!operators.isEmpty()) {
        list.append(operators.last());
        operators.removeLast();
    }
}

double TFormula::EvaluatePostfix(const PostfixList& list) const {
    if (list.size() == 1)
        return OperandValue(list.front());

    QVarLengthArray<double, 32> values;
    const auto pop = [&values] {
        if (values.isEmpty())
            throw RainError(u"Unbalanced stack or queue operation"_s);
        const double top = values.last();
        values.removeLast();
        return top;
    };
    // The value of the last operator applied, not the top of the stack: operands left over
    // without an operator ("(2)(3)") give 0.
    double result = 0;
    for (const QStringView item : list) {
        if (item.size() == 1 && IsOperatorChar(item.front())) {
            const double x = pop();
            const double y = pop();
            result = ApplyOperator(item.front(), y, x);
            values.append(result);
        } else {
            values.append(OperandValue(item));
        }
    }
    return result;
}

double TFormula::OperandValue(QStringView token) const {
    if (IsNumberText(token)) {
        if (const auto value = ReadNumber(token))
            return *value;
    }
    for (const NamedConstant& constant : ConstValue) {
        if (token == constant.name)
            return constant.value;
    }
    throw RainError(u"无法识别的数值!"_s);
}

bool TFormula::IsNumberText(QStringView token) {
    // Digits with at most one point, at least one digit ("." and "e5" are not numbers), then an
    // optional exponent letter with at least one digit. No sign can occur: it ends a token.
    qsizetype i = 0;
    const qsizetype n = token.size();
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = token[i];
        if (IsDigit(c)) {
            ++digits;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (i == n)
        return true;
    if (token[i] != u'e' && token[i] != u'E')
        return false;
    ++i;
    if (i == n)
        return false;
    for (; i < n; ++i) {
        if (!IsDigit(token[i]))
            return false;
    }
    return true;
}

double TFormula::ApplyOperator(QChar op, double y, double x) {
    double r = 0;
    switch (op.unicode()) {
    case u'+':
        r = y + x;
        break;
    case u'-':
        r = y - x;
        break;
    case u'*':
        r = y * x;
        break;
    case u'/':
        // Exactly zero gives 0 and no error, unlike every other failure below.
        if (x == 0)
            return 0;
        r = y / x;
        break;
    case u'^':
        if (y == 0 && x < 0)
            throw RainError(DivisionByZero);
        r = std::pow(y, x);
        break;
    case u'g': {
        // Base y, argument x. A zero or negative operand or the base 1 has no logarithm.
        if (std::isnan(x) || std::isnan(y) || x < 0 || y < 0)
            throw RainError(InvalidOperation);
        if (x == 0 || y == 0)
            throw RainError(DivisionByZero);
        const double numerator = std::log2(x);
        const double denominator = std::log2(y);
        if (denominator == 0)
            throw RainError(numerator == 0 ? InvalidOperation : DivisionByZero);
        r = numerator / denominator;
        break;
    }
    default:
        throw RainError(u"无法识别的数值!"_s);
    }
    if (std::isnan(r))
        throw RainError(InvalidOperation);
    if (std::isinf(r))
        throw RainError(Overflow);
    return r;
}
