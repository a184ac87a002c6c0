/*
 * Builds the numeral by range: a single character up to ten, characters around 十 below a hundred,
 * and place by place from there on.
 */
#include "storage/formulas/chinese_numeral.h"

using namespace Qt::StringLiterals;

QString ChineseNumeral(int k) {
    static const QString digits = u"一二三四五六七八九十"_s;
    if (k < 1 || k > 9999)
        return QString::number(k);
    if (k <= 10)
        return digits.at(k - 1);
    if (k < 20)
        return u"十"_s + digits.at(k - 11);
    if (k < 100) {
        QString numeral = digits.at(k / 10 - 1) + u"十"_s;
        if (k % 10 != 0)
            numeral += digits.at(k % 10 - 1);
        return numeral;
    }
    static const QString units[] = {u"千"_s, u"百"_s, u"十"_s, QString()};
    const int places[] = {k / 1000, k / 100 % 10, k / 10 % 10, k % 10};
    QString numeral;
    bool zeroPending = false;
    for (int p = 0; p < 4; ++p) {
        if (places[p] == 0) {
            // A zero is only noted here and written before the next digit, so 1001 gives 一千零一,
            // while the last zero of 1010 writes nothing.
            zeroPending = !numeral.isEmpty();
            continue;
        }
        if (zeroPending)
            numeral += u'零';
        numeral += digits.at(places[p] - 1) + units[p];
        zeroPending = false;
    }
    return numeral;
}
