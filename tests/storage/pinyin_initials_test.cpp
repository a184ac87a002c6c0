#include "storage/formulas/chinese_numeral.h"
#include "storage/formulas/pinyin_initials.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct InitialsCase {
    const char16_t* text;
    const char16_t* initials;
};

// Each row names what it guards against.
const InitialsCase kInitialsCases[] = {
    {u"北京", u"BJ"},
    {u"重庆", u"CQ"},    // the common reading, only for the name alone
    {u"重庆市", u"ZQS"}, // 重 is filed under Z
    {u"广东[珠海]", u"GDZH"},
    {u"参", u"S"}, // the one level-1 code outside its letter's range
    {u"河北ABC", u"HBABC"},
    {u"西藏", u"XC"},
    {u"", u""},
    {u"x", u"x"},     // a lone last byte is kept, lower case and all
    {u"a1-", u"a1-"}, // single bytes are kept
    // The first character of every level-1 letter and the last one before it.
    {u"啊澳芭怖擦错搭堕蛾贰发咐噶过哈祸击骏喀阔垃络妈穆拿诺哦沤啪瀑期群然弱撒所塌唾挖误昔迅压孕匝"
     u"座",
     u"AABBCCDDEEFFGGHHJJKKLLMMNNOOPPQQRRSSTTWWXXYYZZ"},
    // Level 2 from several rows, first and last trail bytes included.
    {u"亍廿郦喔饣濮礻蜻虍鳌鼾齄", u"CNLO P Q AHZ"},
    {u"佝恂忐", u"GXT"}, // last of rows D8, E2, EC: a shifted row shows here
    {u"、（）·盃", u""}, // symbols and a GBK-only code in a level-1 row have no letter
    {u"丂", u"丂"},      // both bytes below A0 are copied, so the character survives
    {u"北😀京", u"B?J"},  // no two-byte code: written as "?" like the code page does
};

} // namespace

TEST(PinyinInitials, Table) {
    for (const InitialsCase& c : kInitialsCases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(PinyinInitials(text), QString::fromUtf16(c.initials)) << text.toStdString();
    }
}

TEST(PinyinInitial, ByteRules) {
    struct Case {
        quint8 lead, trail;
        std::optional<char> letter;
    };
    const Case cases[] = {
        {0xB1, 0x40, 'B'},          // a whole-row lead takes any trail byte
        {0xD7, 0xFF, 'Z'},          // Z runs to the end of level 1
        {0xB0, 0x40, std::nullopt}, // mixed row: trail outside A1..FE
        {0xB2, 0xCD, 'C'},          {0xB2, 0xCE, 'S'}, {0xB2, 0xCF, 'C'},
        {0xD8, 0xA0, std::nullopt}, {0xF7, 0xFE, 'Z'}, {0xF8, 0xA1, std::nullopt},
        {0xA3, 0xC1, std::nullopt}, // full-width Ａ
        {0xFF, 0xFF, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinyinInitial(c.lead, c.trail), c.letter)
            << std::hex << int(c.lead) << ' ' << int(c.trail);
}

TEST(PinyinInitial, EveryLevelTwoCodeHasALetterOrSpace) {
    for (int lead = 0xD8; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const std::optional<char> letter = PinyinInitial(quint8(lead), quint8(trail));
            ASSERT_TRUE(letter.has_value()) << std::hex << lead << ' ' << trail;
            EXPECT_TRUE((*letter >= 'A' && *letter <= 'Z') || *letter == ' ');
        }
    }
}

TEST(ChineseNumeral, Table) {
    const std::pair<int, const char16_t*> cases[] = {
        {1, u"一"},
        {10, u"十"},
        {11, u"十一"},
        {15, u"十五"},
        {20, u"二十"},
        {21, u"二十一"},
        {30, u"三十"},
        {99, u"九十九"},
        {100, u"一百"},
        {101, u"一百零一"},
        {110, u"一百一十"},
        {111, u"一百一十一"},
        {200, u"二百"},
        {1001, u"一千零一"},
        {1010, u"一千零一十"},
        {1100, u"一千一百"},
        {9999, u"九千九百九十九"},
        {10000, u"10000"},
    };
    for (const auto& [k, numeral] : cases)
        EXPECT_EQ(ChineseNumeral(k), QString::fromUtf16(numeral)) << k;
}
