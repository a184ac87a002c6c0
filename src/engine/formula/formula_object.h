#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

// One rainstorm intensity formula. The parameters stay texts exactly as the database or the user
// wrote them; they only become numbers when the computation text is evaluated.
struct TFormulaObject {
    QString id;  // database id (below 50000) or user formula id (50001 and up)
    QString a1;  // 167A1 (q) or A1 (i) in style one, the constant term in style two, "@": quotient
    QString c;   // C of (1+C·lgP); in the quotient form the whole numerator
    QString a1c; // coefficient of lgP in style two; in the quotient form the whole denominator
    QString b;   // added to t in the denominator
    QString n;   // exponent of the denominator
    qint32 Formula_Type = 0;
    QString A_Area;
    QString A_source; // the citation a user sees
    QString A_url;    // the official document's address; listed with the formula, not reported
    QString A_title;
    QString A_condition;
    // What P and t the formula's source says it holds for, where that is narrower than the
    // conditions that choose it (in the same form, "T≤180"). Leaving it is an extrapolation the
    // user is told of, not a refusal.
    QString A_range;
    QString A_显示公式;
    QString A_计算公式;

    bool operator==(const TFormulaObject&) const = default;
};

// The formulas of one city in the order of its formula list.
using CityFormulaList = std::vector<std::unique_ptr<TFormulaObject>>;

// Bits of Formula_Type.
namespace FormulaBits {
constexpr qint32 StormIntensity = 0x0001; // q=
constexpr qint32 RainIntensity = 0x0002;  // i=, wins over q
constexpr qint32 UnitMask = 0x0030;       // one two-bit value
constexpr qint32 UnitLSha = 0x0010;
constexpr qint32 UnitMmMin = 0x0020;
constexpr qint32 UnitMmH = 0x0030;
constexpr qint32 StyleOne = 0x0100;
constexpr qint32 StyleTwo = 0x0200; // wins over style one
constexpr qint32 CommonLog = 0x1000;
constexpr qint32 NaturalLog = 0x2000; // common log wins
} // namespace FormulaBits

// The five texts of the typeset formula panel.
struct FormulaPanelTexts {
    QString symbol;
    QString numerator;
    QString denominator;
    QString exponent;
    QString unit;
};
