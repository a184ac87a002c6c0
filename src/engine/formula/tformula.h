#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <array>

// Evaluates the arithmetic texts of formulas: decimal numbers, the constants "∏" and "e", the
// two-operand operators + - * / ^ g (y g x is the logarithm of x to the base y) and parentheses.
// A sign is accepted only as the very first character. All operators associate to the left, so
// 2^3^2 is 64. Errors are thrown as RainError with the text the user sees after the calculation
// stops. The evaluator keeps no state between calls.
class TFormula {
public:
    TFormula();
    double Calc(const QString& AFormulaStr) const;

private:
    struct NamedConstant {
        QString name;
        double value;
    };

    // Both passes work on one space-free copy of the text that lives for the whole call; every
    // postfix item is a view into it (an operand token, an operator, or an unmatched "(").
    // The inline capacities cover every formula text of the program without a heap allocation.
    using PostfixList = QVarLengthArray<QStringView, 64>;

    static bool IsOperandChar(QChar c);
    static int OperatorPriority(QChar c);
    static void ToPostfix(QStringView text, PostfixList& list);
    double EvaluatePostfix(const PostfixList& list) const;
    double OperandValue(QStringView token) const;
    static bool IsNumberText(QStringView token);
    static double ApplyOperator(QChar op, double y, double x);

    std::array<NamedConstant, 2> ConstValue;
};
