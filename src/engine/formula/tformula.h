#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <array>
#include <optional>
#include <vector>

// Evaluates the arithmetic texts of formulas: decimal numbers, the constants "∏" and "e", the
// two-operand operators + - * / ^ g (y g x is the logarithm of x to the base y) and parentheses.
// A sign is accepted only as the very first character. All operators associate to the left, so
// 2^3^2 is 64. Errors are thrown as RainError with the text the user sees after the calculation
// stops. The evaluator keeps no state between calls.
class TFormula {
public:
    TFormula() = default;
    // Compiles the text and evaluates the compiled form once.
    double Calc(const QString& AFormulaStr) const;
    // Reads and evaluates the text in one go, as every evaluation did before formulas were
    // compiled. The program does not use it: it stays as the reference that the compiled form is
    // checked against, bit for bit and error for error, and measured beside.
    double CalcUncompiled(const QString& AFormulaStr) const;

private:
    friend class CompiledFormula;

    struct NamedConstant {
        QStringView name;
        double value;
    };
    // Short on purpose, not full-precision π and e: a formula with ln must give the very
    // intensity that earlier calculations of the same design gave.
    static constexpr std::array<NamedConstant, 2> ConstValue{{{u"∏", 3.1415926}, {u"e", 2.71828}}};

    // Both passes work on one space-free copy of the text that lives for the whole call; every
    // postfix item is a view into it (an operand token, an operator, or an unmatched "(").
    // The inline capacities cover every formula text of the program without a heap allocation.
    using PostfixList = QVarLengthArray<QStringView, 64>;
    using TextCopy = QVarLengthArray<char16_t, 256>;

    static QStringView SpaceFreeText(const QString& text, TextCopy& copy);
    static bool IsOperandChar(QChar c);
    static int OperatorPriority(QChar c);
    static void ToPostfix(QStringView text, PostfixList& list);
    static double EvaluatePostfix(const PostfixList& list);
    static std::optional<double> TryOperandValue(QStringView token);
    static double OperandValue(QStringView token);
    static bool IsNumberText(QStringView token);
    static double ApplyOperator(QChar op, double y, double x);
};

// A formula text read once: the postfix order TFormula evaluates it in, every number already
// read, so that evaluating it again only does the arithmetic, without a heap allocation. The
// letters P and t (either case) may stand for the return period and the duration; the value is
// then the very double, or the very error, that writing FormatG of each value into the text and
// evaluating that text gives. Immutable once built: any number of threads may evaluate one.
class CompiledFormula {
public:
    // Which letters are variables, and the order in which the text route writes them in (it
    // matters only where a value's text is not a plain number, which takes the text route).
    enum class Variables { None, TThenP, PThenT };

    // The empty text: every evaluation fails as the empty text does.
    CompiledFormula() : CompiledFormula(QString(), Variables::None) {}
    CompiledFormula(const QString& text, Variables variables);

    // Throws RainError as TFormula does.
    double Evaluate(double P = 0, double t = 0) const;
    // The text with FormatG of P and of t written in for the letters, as the text route has it.
    QString Substituted(double P, double t) const;
    const QString& Text() const { return text_; }

private:
    enum class Step : quint8 { Number, P, T, Token, Operator, Fail };
    struct Instruction {
        Step step;
        char16_t op;   // Operator: the operator; Fail: which message
        qint32 token;  // Token: index into tokens_
        double number; // Number: the value
    };
    struct VariableValue;

    double Run(const VariableValue& p, const VariableValue& t) const;
    double TokenValue(const QString& token, const VariableValue& p, const VariableValue& t) const;

    QString text_; // as given, for the text route
    Variables variables_ = Variables::None;
    std::vector<Instruction> program_;
    std::vector<QString> tokens_; // operands that join a variable's text with other characters
    bool usesP_ = false;
    bool usesT_ = false;
    bool single_ = false; // one item: its value is the result, even where it is an operator
    int depth_ = 0;       // the most values the program ever holds at once
};
