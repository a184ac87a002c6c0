#include "engine/formula/formula_texts.h"

using namespace Qt::StringLiterals;

namespace {

QString LogWord(qint32 type) {
    if (type & FormulaBits::CommonLog)
        return u"lg"_s;
    if (type & FormulaBits::NaturalLog)
        return u"ln"_s;
    return QString(); // the term is then C·P without a logarithm
}

QString UnitText(qint32 type) {
    switch (type & FormulaBits::UnitMask) {
    case FormulaBits::UnitMmH:
        return u"(mm/h)"_s;
    case FormulaBits::UnitMmMin:
        return u"(mm/min)"_s;
    case FormulaBits::UnitLSha:
        return u"(L/s.ha)"_s;
    default:
        return QString();
    }
}

// Turns the written form into one the evaluator reads: implicit products before "(" and before P
// become "*", and lg/ln become the logarithm operator g with the bases 10 and e. The order
// matters: the "(" that the logarithm rewrite brings in must not get a "*" in front of it.
QString NormaliseForEvaluator(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'(' && i > 0 && text[i - 1].unicode() >= u'0' && text[i - 1].unicode() <= u'9')
            out.append(u'*');
        out.append(c);
    }
    out.replace(u"P"_s, u"*p"_s, Qt::CaseInsensitive);
    out.replace(u"lg*P"_s, u"(10gP)"_s, Qt::CaseInsensitive);
    out.replace(u"lg(*P"_s, u"10g(P"_s, Qt::CaseInsensitive);
    out.replace(u"ln*P"_s, u"(egP)"_s, Qt::CaseInsensitive);
    out.replace(u"ln(*P"_s, u"eg(P"_s, Qt::CaseInsensitive);
    return out;
}

} // namespace

FormulaPanelTexts BuildFormulaTexts(TFormulaObject& formula) {
    const qint32 type = formula.Formula_Type;
    FormulaPanelTexts panel;
    if (type & FormulaBits::RainIntensity)
        panel.symbol = u"i="_s;
    else if (type & FormulaBits::StormIntensity)
        panel.symbol = u"q="_s;
    const QString log = LogWord(type);

    const QString& a1 = formula.a1;
    const QString& c = formula.c;
    const QString& a1c = formula.a1c;
    const QString& b = formula.b;
    const QString& n = formula.n;

    QString display = panel.symbol;
    QString computation;
    if (a1.trimmed() == u"@"_s) {
        panel.numerator = c;
        panel.denominator = a1c;
        display += c + u"/"_s + a1c;
        computation += u"("_s + c + u")/("_s + a1c + u")"_s;
        // A denominator of 1 writes the numerator once more: "(X)/(1)(X)" evaluates as 1/X,
        // not X, while the panel still shows X over 1.
        if (a1c.trimmed() == u"1"_s) {
            display += c;
            computation += u"("_s + c + u")"_s;
        }
    } else if (type & FormulaBits::StyleTwo) {
        // b goes in as stored; a signed b is not expected in this style.
        const bool noLogTerm = a1c.trimmed() == u"0"_s;
        panel.numerator = noLogTerm ? a1 : a1 + u"+"_s + a1c + log + u"P"_s;
        panel.denominator = u"(t+"_s + b + u")"_s;
        panel.exponent = n;
        if (noLogTerm) {
            display += u"("_s + a1 + u")/(t+"_s + b + u")^"_s + n;
            computation += u"("_s + a1 + u")/(t+"_s + b + u")^("_s + n + u")"_s;
        } else {
            display += u"("_s + a1 + u"+"_s + a1c + log + u"P)/(t+"_s + b + u")^"_s + n;
            computation +=
                u"("_s + a1 + u"+"_s + a1c + u"*"_s + log + u"P)/(t+"_s + b + u")^("_s + n + u")"_s;
        }
    } else if (type & FormulaBits::StyleOne) {
        const bool noLogTerm = c.trimmed() == u"0"_s;
        const QString signedB = b.startsWith(u'+') || b.startsWith(u'-') ? b : u"+"_s + b;
        panel.numerator = noLogTerm ? a1 : a1 + u"(1+"_s + c + log + u"P)"_s;
        panel.denominator = u"(t"_s + signedB + u")"_s;
        panel.exponent = n;
        if (noLogTerm) {
            display += a1 + u"/(t"_s + signedB + u")^"_s + n;
            computation = a1 + u"/(t"_s + signedB + u")^("_s + n + u")"_s;
        } else {
            display += a1 + u"(1+"_s + c + log + u"P)/(t"_s + signedB + u")^"_s + n;
            computation =
                a1 + u"*(1+"_s + c + u"*"_s + log + u"P)/(t"_s + signedB + u")^("_s + n + u")"_s;
        }
    }
    // With no form the computation text stays empty and its evaluation says so.

    panel.unit = UnitText(type);
    display += u" "_s + panel.unit; // the blank is there even without a unit

    formula.A_显示公式 = display;
    formula.A_计算公式 = NormaliseForEvaluator(computation);
    return panel;
}
