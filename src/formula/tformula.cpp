#include "formula/tformula.h"

#include "common/rain_error.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A non-finite result of any operator stops the evaluation. The texts are those of the classic
// floating-point exceptions (invalid operation, zero divide, overflow) as Windows calculation
// programs have always shown them, so an engineer reads "出错：Invalid floating point operation"
// for the logarithm of a negative number just as before. Infinity is never a usable intensity.
const QString InvalidOperation = u"Invalid floating point operation"_s;
const QString DivisionByZero = u"Floating point division by zero"_s;
const QString Overflow = u"Floating point overflow"_s;

bool IsDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool IsOperatorChar(QChar c) {
    switch (c.unicode()) {
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'^':
    case u'g':
        return true;
    default:
        return false;
    }
}

// The token holds ASCII digits, "." and "e"/"E" only (IsNumberText has checked it).
std::optional<double> ReadNumber(QStringView token) {
    char small[64];
    std::string large;
    char* chars = small;
    if (token.size() > qsizetype(sizeof small)) {
        large.resize(size_t(token.size()));
        chars = large.data();
    }
    for (qsizetype i = 0; i < token.size(); ++i)
        chars[i] = char(token[i].unicode());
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
    // Both values are deliberately short: results must agree with the published tables that were
    // computed with exactly these, not with full-precision π and e.
    : ConstValue{{{u"∏"_s, 3.1415926}, {u"e"_s, 2.71828}}} {}

double TFormula::Calc(const QString& AFormulaStr) const {
    if (AFormulaStr.isEmpty())
        throw RainError(u"无效的表达式"_s);

    // Spaces neither separate nor mean anything ("1 2" is 12), so the passes never see them.
    // The sign check looks at the text as given: " -3" has no leading sign and fails.
    QVarLengthArray<char16_t, 256> text;
    text.reserve(AFormulaStr.size() + 1);
    const QChar first = AFormulaStr.front();
    if (first == u'+' || first == u'-')
        text.append(u'0');
    for (QChar c : AFormulaStr) {
        if (c != u' ')
            text.append(c.unicode());
    }

    try {
        PostfixList list;
        ToPostfix(QStringView(text.constData(), text.size()), list);
        return EvaluatePostfix(list);
    } catch (const RainError& e) {
        throw RainError(u"出错："_s + e.message());
    } catch (const std::exception& e) {
        throw RainError(u"出错："_s + QString::fromUtf8(e.what()));
    }
}

bool TFormula::IsOperandChar(QChar c) {
    return c != u'(' && c != u')' && !IsOperatorChar(c);
}

int TFormula::OperatorPriority(QChar c) {
    switch (c.unicode()) {
    case u'+':
    case u'-':
        return 1;
    case u'*':
    case u'/':
        return 2;
    case u'^':
    case u'g':
        return 3;
    default:
        return 0;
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
