#include "engine/formula/tformula.h"

#include "common/number_text.h"
#include "common/rain_error.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// A non-finite result of any operator stops the evaluation, named after the classic
// floating-point exceptions (invalid operation, zero divide, overflow), so the logarithm of a
// negative number reads as an invalid operation. Infinity is never a usable intensity.
const Error InvalidOperation = Error::Of(ErrorCode::FormulaInvalidOperation);
const Error DivisionByZero = Error::Of(ErrorCode::FormulaDivisionByZero);
const Error Overflow = Error::Of(ErrorCode::FormulaOverflow);
const Error Unbalanced = Error::Of(ErrorCode::FormulaUnbalanced);
const Error Unrecognised = Error::Of(ErrorCode::FormulaUnrecognised);
const Error EmptyText = Error::Of(ErrorCode::FormulaEmpty);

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

inline bool TFormula::IsOperandChar(QChar c) {
    return Priority(c) < 0;
}

inline int TFormula::OperatorPriority(QChar c) {
    return std::max(Priority(c), 0);
}

// Spaces neither separate nor mean anything ("1 2" is 12), so the passes never see them.
// The sign check looks at the text as given: " -3" has no leading sign and fails.
// The usual text, without a sign or a space, is read in place.
QStringView TFormula::SpaceFreeText(const QString& text, TextCopy& copy) {
    const QChar first = text.front();
    const bool sign = first == u'+' || first == u'-';
    if (!sign && !text.contains(u' '))
        return text;
    copy.reserve(text.size() + 1);
    if (sign)
        copy.append(u'0');
    for (QChar c : text) {
        if (c != u' ')
            copy.append(c.unicode());
    }
    return QStringView(copy.constData(), copy.size());
}

double TFormula::Calc(const QString& AFormulaStr) const {
    try {
        return CompiledFormula(AFormulaStr, CompiledFormula::Variables::None).Evaluate();
    } catch (const RainError&) {
        throw;
    } catch (const std::exception& e) {
        throw RainError(Error::Of(ErrorCode::FormulaFault, QString(), {QString::fromUtf8(e.what())}));
    }
}

double TFormula::CalcUncompiled(const QString& AFormulaStr) const {
    if (AFormulaStr.isEmpty())
        throw RainError(EmptyText);

    TextCopy copy;
    const QStringView text = SpaceFreeText(AFormulaStr, copy);
    try {
        PostfixList list;
        ToPostfix(text, list);
        return EvaluatePostfix(list);
    } catch (const RainError&) {
        throw;
    } catch (const std::exception& e) {
        throw RainError(Error::Of(ErrorCode::FormulaFault, QString(), {QString::fromUtf8(e.what())}));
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

double TFormula::EvaluatePostfix(const PostfixList& list) {
    if (list.size() == 1)
        return OperandValue(list.front());

    QVarLengthArray<double, 32> values;
    const auto pop = [&values] {
        if (values.isEmpty())
            throw RainError(Unbalanced);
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

std::optional<double> TFormula::TryOperandValue(QStringView token) {
    if (IsNumberText(token)) {
        if (const auto value = ReadNumber(token))
            return value;
    }
    for (const NamedConstant& constant : ConstValue) {
        if (token == constant.name)
            return constant.value;
    }
    return std::nullopt;
}

double TFormula::OperandValue(QStringView token) {
    if (const auto value = TryOperandValue(token))
        return *value;
    throw RainError(Unrecognised);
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
        throw RainError(Unrecognised);
    }
    if (std::isnan(r))
        throw RainError(InvalidOperation);
    if (std::isinf(r))
        throw RainError(Overflow);
    return r;
}

namespace {

enum class Letter { None, P, T };

// Which variable a character stands for, by the case folding that QString::replace uses with
// Qt::CaseInsensitive.
Letter LetterOf(char16_t c) {
    const char32_t folded = QChar::toCaseFolded(char32_t(c));
    return folded == U'p' ? Letter::P : folded == U't' ? Letter::T : Letter::None;
}

// The messages of the failures that the text alone decides.
constexpr char16_t FailEmpty = 0;
constexpr char16_t FailUnrecognised = 1;
constexpr char16_t FailUnbalanced = 2;

const Error& FailMessage(char16_t which) {
    switch (which) {
    case FailEmpty:
        return EmptyText;
    case FailUnrecognised:
        return Unrecognised;
    default:
        return Unbalanced;
    }
}

} // namespace

// The text of one variable's value as the text route writes it in, and what it reads as.
struct CompiledFormula::VariableValue {
    char16_t text[sizeof(GText::chars)];
    int size = 0;
    std::optional<double> value; // empty: no number ("INF", "NAN")

    // False where the text would not stay one piece of the operand it is written into: a sign
    // ("-5", "1E-5") splits it, a letter could be taken for the other variable. Such values take
    // the text route.
    bool Read(double x) {
        const GText g = FormatGChars(x);
        size = g.size;
        for (int i = 0; i < g.size; ++i) {
            const char16_t c = char16_t(uchar(g.chars[i]));
            if (!TFormula::IsOperandChar(c) || c == u' ' || LetterOf(c) != Letter::None)
                return false;
            text[i] = c;
        }
        value = TFormula::TryOperandValue(QStringView(text, size));
        return true;
    }
};

CompiledFormula::CompiledFormula(const QString& text, Variables variables)
    : text_(text), variables_(variables) {
    const auto fail = [this](char16_t which) {
        program_.push_back(Instruction{Step::Fail, which, 0, 0});
    };
    if (text.isEmpty()) {
        fail(FailEmpty);
        return;
    }
    if (variables != Variables::None) {
        for (const QChar c : text) {
            const Letter letter = LetterOf(c.unicode());
            usesP_ = usesP_ || letter == Letter::P;
            usesT_ = usesT_ || letter == Letter::T;
        }
    }

    // The very passes of the text route, so that the items and their order are the same.
    TFormula::TextCopy copy;
    TFormula::PostfixList list;
    TFormula::ToPostfix(TFormula::SpaceFreeText(text, copy), list);
    single_ = list.size() == 1;
    program_.reserve(size_t(list.size()));
    // How many values the evaluation holds: known here, so a missing operand is known here too.
    int depth = 0;
    for (const QStringView item : list) {
        if (!single_ && item.size() == 1 && IsOperatorChar(item.front())) {
            if (depth < 2) {
                fail(FailUnbalanced);
                return;
            }
            --depth;
            program_.push_back(Instruction{Step::Operator, item.front().unicode(), 0, 0});
            continue;
        }
        ++depth;
        depth_ = std::max(depth_, depth);
        const bool variable =
            (usesP_ || usesT_) && std::any_of(item.begin(), item.end(), [](QChar c) {
                return LetterOf(c.unicode()) != Letter::None;
            });
        if (!variable) {
            const std::optional<double> value = TFormula::TryOperandValue(item);
            if (!value) {
                fail(FailUnrecognised);
                return;
            }
            program_.push_back(Instruction{Step::Number, 0, 0, *value});
        } else if (item.size() == 1) {
            const Step step = LetterOf(item.front().unicode()) == Letter::P ? Step::P : Step::T;
            program_.push_back(Instruction{step, 0, 0, 0});
        } else {
            tokens_.push_back(item.toString());
            program_.push_back(Instruction{Step::Token, 0, qint32(tokens_.size() - 1), 0});
        }
    }
}

double CompiledFormula::Evaluate(double P, double t) const {
    VariableValue p;
    VariableValue d;
    if ((usesP_ && !p.Read(P)) || (usesT_ && !d.Read(t)))
        return TFormula().Calc(Substituted(P, t));
    try {
        return Run(p, d);
    } catch (const RainError&) {
        throw;
    } catch (const std::exception& e) {
        throw RainError(Error::Of(ErrorCode::FormulaFault, QString(), {QString::fromUtf8(e.what())}));
    }
}

double CompiledFormula::Run(const VariableValue& p, const VariableValue& t) const {
    const auto read = [](const VariableValue& v) {
        if (!v.value)
            throw RainError(Unrecognised);
        return *v.value;
    };
    QVarLengthArray<double, 32> values(depth_);
    qsizetype top = 0;
    double result = 0;
    for (const Instruction& instruction : program_) {
        switch (instruction.step) {
        case Step::Number:
            values[top++] = instruction.number;
            break;
        case Step::P:
            values[top++] = read(p);
            break;
        case Step::T:
            values[top++] = read(t);
            break;
        case Step::Token:
            values[top++] = TokenValue(tokens_[size_t(instruction.token)], p, t);
            break;
        case Step::Operator: {
            const double x = values[--top];
            const double y = values[--top];
            result = TFormula::ApplyOperator(QChar(instruction.op), y, x);
            values[top++] = result;
            break;
        }
        case Step::Fail:
            throw RainError(FailMessage(instruction.op));
        }
    }
    return single_ ? values[0] : result;
}

double CompiledFormula::TokenValue(const QString& token, const VariableValue& p,
                                   const VariableValue& t) const {
    QVarLengthArray<char16_t, 64> text;
    for (const QChar c : token) {
        switch (LetterOf(c.unicode())) {
        case Letter::P:
            text.append(p.text, p.size);
            break;
        case Letter::T:
            text.append(t.text, t.size);
            break;
        case Letter::None:
            text.append(c.unicode());
            break;
        }
    }
    return TFormula::OperandValue(QStringView(text.constData(), text.size()));
}

QString CompiledFormula::Substituted(double P, double t) const {
    QString text = text_;
    const auto write = [&text](QChar letter, double value) {
        text.replace(letter, FormatG(value), Qt::CaseInsensitive);
    };
    if (variables_ == Variables::TThenP) {
        write(u'T', t);
        write(u'P', P);
    } else if (variables_ == Variables::PThenT) {
        write(u'P', P);
        write(u'T', t);
    }
    return text;
}
