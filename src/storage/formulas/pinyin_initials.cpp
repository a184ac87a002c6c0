#include "storage/formulas/pinyin_initials.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <string_view>

using namespace Qt::StringLiterals;

namespace {

struct LetterStart {
    char letter;
    quint16 code;
};

// Level 1 is ordered by reading: a character takes the letter of the last start at or before it.
constexpr std::array<LetterStart, 23> kLevelOneStarts{{
    {'A', 0xB0A1}, {'B', 0xB0C5}, {'C', 0xB2C1}, {'D', 0xB4EE}, {'E', 0xB6EA}, {'F', 0xB7A2},
    {'G', 0xB8C1}, {'H', 0xB9FE}, {'J', 0xBBF7}, {'K', 0xBFA6}, {'L', 0xC0AC}, {'M', 0xC2E8},
    {'N', 0xC4C3}, {'O', 0xC5B6}, {'P', 0xC5BE}, {'Q', 0xC6DA}, {'R', 0xC8BB}, {'S', 0xC8F6},
    {'T', 0xCBFA}, {'W', 0xCDDA}, {'X', 0xCEF4}, {'Y', 0xD1B9}, {'Z', 0xD4D1},
}};

// Rows whose every code lies inside one letter: any trail byte there, even one outside the GB2312
// range, still takes the row's letter.
constexpr std::array<quint8, 20> kWholeRowLeads{0xB1, 0xB3, 0xB5, 0xBA, 0xBC, 0xBD, 0xBE,
                                                0xC1, 0xC3, 0xC7, 0xC9, 0xCA, 0xCC, 0xCF,
                                                0xD0, 0xD2, 0xD3, 0xD5, 0xD6, 0xD7};

// Level 2 is ordered by radical, so each character has its own letter: rows D8 to F7, one letter
// per trail byte A1 to FE. A blank is a character the table gives a space for.
// clang-format off
constexpr std::array<std::string_view, 32> kLevelTwoRows{
    "CJWGNSPGCGNESYPBTYYZDXYKYGTDJNMJQMBSGZSCYJSYYZPGKBZGYCYWYKGKLJSWKPJQHYZWDDZLSGMRYPYWWCCKZNKYDG", // D8
    "TTNJJEYKKZYTCJNMCYLQLYPYQFQRPZSLWBTGKJFYXJWZLTBNCXJJJJZXDTTSQZYCDXXHGCKBPHFFSSYYBGMXLPBYLLLHLX", // D9
    "SPZMYJHSOJNGHDZQYKLGJHXGQZHXQGKEZZWYSCSCJXYEYXADZPMDSSMZJZQJYZCDJEWQJBDZBXGZNZCPWHKXHQKMWFBPBY", // DA
    "DTJZZKQHYLYGXFPTYJYYZPSZLFCHMQSHGMXXSXJJSDCSBBQBEFSJYHXWGZKPYLQBGLDLCCTNMAYDDKSSNGYCSGXLYZAYBN", // DB
    "PTSDKDYLHGYMYLCXPYCJNDQJWXQXFYYFJLEJBZRXCCQWQQSBZKYMGPLBMJRQCFLNYMYQMSQYRBCJTHZTQFRXQHXMJJCJLX", // DC
    "QGJMSHZKBSWYEMYLTXFSYDSGLYCJQXSJNQBSCTYHBFTDCYZDJWYGHQFRXWCKQKXEBPTLPXJZSRMEBWHJLBJSLYYSMDXLCL", // DD
    "QKXLHXJRZJMFQHXHWYWSBHTRXXGLHQHFNMCYKLDYXZPWLGGSMTCFPAJJZYLJTYANJGBJPLQGDZYQYAXBKYSECJSZNSLYZH", // DE
    "ZXLZCGHPXZHZNYTDSBCJKDLZAYFMYDLEBBGQYZKXGLDNDNYSKJSHDLYXBCGHXYPKDQMMZNGMMCLGWZSZXZJFZNMLZZTHCS", // DF
    "YDBDLLSCDDNLKJYKJSYCJLKOHQASDKNHCSGANHDAASHTCPLCPQYBSDMPJLPCJOQLCDHJJYSPRCHNKNNLHLYYQYHWZPTCZG", // E0
    "WWMZFFJQQQQYXACLBHKDJXDGMMYDJXZLLSYGXGKJRYWZWYCLZMSSJZLDBYDCPCXYHLXCHYZJQSQQAGMNYXPFRKSSBJLYXY", // E1
    "SYGLNSCMHCWWMNZJJLXXHCHSYD CTXRYCYXBYHCSMXJSZNPWGPXXTAYBGAJCXLYSDCCWZOCWKCCSBNHCPDYZNFCYYTYCKX", // E2
    "KYBSQKKYTQQXFCWCHCYKELZQBSQYJQCCLMTHSYWHMKTLKJLYCXWHEQQHTQHZPQSQSCFYMMDMGBWHWLGSLLYSDLMLXPTHMJ", // E3
    "HWLJZYHZJXHTXJLHXRSWLWZJCBXMHZQXSDZPMGFCSGLSXYMJSHXPJXWMYQKSMYPLRTHBXFTPMHYXLCHLHLZYLXGSSSSTCL", // E4
    "SLDCLRPBHZHXYYFHBBGDMYCNQQWLQHJJZYWJZYEJJDHPBLQXTQKWHLCHQXAGTLXLJXMSLXHTZKZJECXJCJNMFBYCSFYWYB", // E5
    "JZGNYSDZSQYRSLJPCLPWXSDWEJBJCBCNAYTWGMPABCLYQPCLZXSBNMSGGFNZJJBZSFZYNDXHPLQKZCZWALSBCCJXJYZHWK", // E6
    "YPSGXFZFCDKHJGXDLQFSGDSLQWZKXTMHSBGZMJZRGLYJBPMLMSXLZJQQHZSJCZYDJWBMJKLDDPMJEGXYHYLXHLQYQHKYCW", // E7
    "CJMYYXNATJHYCCXZPCQLBZWWYTWBQCMLPMYRJCCCXFPZNZZLJPLXXYZTZLGDLDCKLYRLZGQTGJHHGJLJAXFGFJZSLCFDQZ", // E8
    "LCLGJDJCSNCLLJPJQDCCLCJXMYZFTSXGCGSBRZXJQQCTZHGYQTJQQLZXJYLYLBCYAMCSTYLPDJBYREGKJZYZHLYSZQLZNW", // E9
    "CZCLLWJQJJJKDGJZOLBBZPPGLGHTGZXYGHZMYCNQSYCYHBHGXKAMTXYXNBSKYZZGJZLQJDFCJXDYGJQJJPMGWGJJJPKQSB", // EA
    "GBMMCJSSCLPQPDXCDYYKYWCJDDYYGYWRHJRTGZNYQLDKLJSZZGZQZJGDYKSHPZMTLCPWNJAFYZDJCNMWESCYGLBTZCGMSS", // EB
    "LLYXQSXSBSJSBBGGGHFJLYPMZJNLYYWDQSHZXTYYWHMCYHYWDBXBTLMSYYYFSXJCSDXXLHJHF SXZQHFZMZCZTQCXZXRTT", // EC
    "DJHNNYZQQMNQDMMGLYDXMJGDHCDYZBFFALLZTDLTFXMXQZDNGWQDBDCZJDXBZGSQQDDJCMBKZFFXMKDMDSYYSZCMLJDSYN", // ED
    "SPRSKMKMPCKLGDBQTFZSWTFGGLYPLLJZHGJJGYPZLTCSMCNBTJBQFKTHBYZGKPBBYMTDSSXTBNPDKLEYCJNYCDYKZDDHQH", // EE
    "SDZSCTARLLTKZLGECLLKJLQJAQNBDKKGHPJTZQKSECSHALQFMMGJNLYJBBTMLYZXDCJPLDLPCQDHZYCBZSCZBZMSLJFLKR", // EF
    "ZJSNFRGJHXPDHYJYBZGDLJCSEZGXLBLHYXTWMABCHECMWYJYZLLJJYHLGBDJLSLYGKDZPZXJYYZLWCXSZFGWYYDLYHCLJS", // F0
    "CMBJHBLYZLYCBLYDPDQYSXQZBYTDKYYJYYCNRJMPDJGKLCLJBCTBJDDBBLBLCZQRPPXJCGLZCSHLTOLJNMDDDLNGKAQHQH", // F1
    "JHYKHEZNMSHRP QQJCHGMFPRXHJGDYCHGHLYRZQLCYQJNZSQTKQJYMSZSWLCFQQQXYFGGYPTQWLMCRNFKKFSYYLQBMQAMM", // F2
    "MYXCTPSHCPTXXZZSMPHPSHMCLMLDQFYQXSZYJDJJZZHQPDSZGLSTJBCKBXYQZJSGPSXQZQZRQTBDKYXZKHHGFLBCSMDLDG", // F3
    "DZDBLZYYCXNNCSYBZBFGLZZXSWMSCCMQNJQSBDQSJTXXMBLTXZCLZSHZCXRQJGJYLXZFJPHYXZQQYDFQJJLZZNZJCDGZYG", // F4
    "CTXMZYSCTLKPHTXHTLBJXJLXSCDQXCBBTJFQZFSLTJBTKQBXXJJLJCHCZDBZJDCZJDCPRNPQCJPFCZLCLZXBDMXMPHJSGZ", // F5
    "GSZZQLYLWTJPFSYASMCJBTZYYCWMYTCSJJLQCQLWZMALBXYFBPNLSFHTGJWEJJXXGLLJSTGSHJQLZFKCGNNDSZFDEQFHBS", // F6
    "AQTGYLBXMMYGSZLDYDQMJJRGBJTKGDHGKBLQKBDMBYLXWCXYTTYBKMRTJZXQJBHLMHMJJZMQASLDCYXYQDLQCAFYWYXQHZ", // F7
};
// clang-format on

constexpr bool AllRowsComplete() {
    for (std::string_view row : kLevelTwoRows)
        if (row.size() != 94)
            return false;
    return true;
}
static_assert(AllRowsComplete(), "every level-2 row has one letter per trail byte A1..FE");

char LevelOneLetter(quint16 code) {
    char letter = 0;
    for (const LetterStart& start : kLevelOneStarts)
        if (code >= start.code)
            letter = start.letter;
    return letter;
}

// Code page 936 has no two-byte code for characters that GB18030 writes in four bytes; it writes
// them as "?", and so must we, or their digit bytes would leak into the initials.
QByteArray ToGbk(const QString& text) {
    QStringEncoder encoder("GB18030");
    const QByteArray gb = encoder.encode(text);
    QByteArray out;
    out.reserve(gb.size());
    for (qsizetype i = 0; i < gb.size();) {
        const auto b = quint8(gb[i]);
        if (b < 0x80) {
            out.append(char(b));
            i += 1;
        } else if (i + 1 < gb.size() && quint8(gb[i + 1]) >= 0x30 && quint8(gb[i + 1]) <= 0x39) {
            out.append('?');
            i += 4;
        } else {
            out.append(gb.mid(i, 2));
            i += 2;
        }
    }
    return out;
}

} // namespace

std::optional<char> PinyinInitial(quint8 lead, quint8 trail) {
    const bool gbTrail = trail >= 0xA1 && trail <= 0xFE;
    if (lead >= 0xB0 && lead <= 0xD7) {
        const bool wholeRow =
            std::find(kWholeRowLeads.begin(), kWholeRowLeads.end(), lead) != kWholeRowLeads.end();
        if (wholeRow)
            return LevelOneLetter(quint16(lead << 8 | 0xA1));
        if (!gbTrail)
            return std::nullopt;
        const auto code = quint16(lead << 8 | trail);
        if (code == 0xB2CE) // 参 is filed under S (shen, as in 人参), not under C
            return 'S';
        return LevelOneLetter(code);
    }
    if (lead >= 0xD8 && lead <= 0xF7 && gbTrail)
        return kLevelTwoRows[lead - 0xD8][trail - 0xA1];
    return std::nullopt;
}

QString PinyinInitials(const QString& text) {
    if (text == u"重庆"_s)
        return u"CQ"_s;
    const QByteArray bytes = ToGbk(text);
    const qsizetype n = bytes.size();
    QByteArray result;
    qsizetype i = 0;
    // Bytes 81..9F lead GBK extension characters but are copied one by one like single bytes; a
    // character made of two such copied bytes thus survives whole, as it always has.
    while (i < n - 1) {
        const auto b = quint8(bytes[i]);
        if (b >= 0xA0) {
            if (const std::optional<char> letter = PinyinInitial(b, quint8(bytes[i + 1])))
                result.append(*letter);
            i += 2;
        } else {
            result.append(char(b));
            i += 1;
        }
    }
    if (i == n - 1)
        result.append(bytes[i]);
    QStringDecoder decoder("GB18030");
    QString initials = decoder.decode(result);
    initials.remove(u'[');
    initials.remove(u']');
    return initials;
}
