#include "storage/formulas/city_formulas.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

std::unique_ptr<TFormulaObject> Formula(const QString& title, const QString& n) {
    auto f = std::make_unique<TFormulaObject>();
    f->A_title = title;
    f->a1 = u"2000"_s;
    f->b = u"10"_s;
    f->n = n;
    f->Formula_Type = 4369;
    return f;
}

// A city chosen by P and t as 广州's is: single-period formulas, one whose exponent depends on P,
// a general formula (总公式) and the user's own.
CityFormulaList City() {
    CityFormulaList list;
    list.push_back(Formula(u"单一重现期 P=1"_s, u"0.7"_s));
    list.push_back(Formula(u"单一重现期 P=5"_s, u"0.8"_s));
    list.push_back(Formula(u"区间公式"_s, u"(0.7+0.01P)"_s));
    list.push_back(Formula(u"短历时总公式"_s, u"0.9"_s));
    list.push_back(Formula(u"自定义"_s, u"0.75"_s));
    return list;
}

TEST(PickFormula, TakesTheListTheWindowShowsAndSaysWhatItSetsAside) {
    const CityFormulaList formulas = City();
    const AutoCityRule automatic{2, 1};
    const AutoCityRule periodsOnly{4, 1}; // every formula holds for one period: no 总公式
    struct Case {
        const char* name;
        std::optional<AutoCityRule> rule;
        int number;
        bool mainFormulaFirst;
        // The outcome: the formula used ("" for the automatic choice), the notice's code, or the
        // refusal's code (Message: none).
        QString used;
        ErrorCode notice, refusal;
    };
    const Case cases[] = {
        {"a plain city takes its pick", std::nullopt, 3, false, u"区间公式"_s, ErrorCode::Message,
         ErrorCode::Message},
        {"a plain city, 总公式优先 changes nothing", std::nullopt, 2, true, u"单一重现期 P=5"_s,
         ErrorCode::Message, ErrorCode::Message},
        {"a plain city, no number: the first", std::nullopt, 0, false, u"单一重现期 P=1"_s,
         ErrorCode::Message, ErrorCode::Message},
        {"a plain city, beyond its five", std::nullopt, 6, false, u""_s, ErrorCode::Message,
         ErrorCode::FormulaNumberBeyondList},
        {"chosen by P and t: no number, no notice", automatic, 0, false, u""_s, ErrorCode::Message,
         ErrorCode::Message},
        {"chosen by P and t: a pick set aside", automatic, 4, false, u""_s,
         ErrorCode::FormulaPickSetAside, ErrorCode::Message},
        {"the placeholder 临时 is no formula", automatic, 6, false, u""_s, ErrorCode::Message,
         ErrorCode::FormulaNumberBeyondList},
        {"总公式优先: the general formula first", automatic, 1, true, u"短历时总公式"_s,
         ErrorCode::Message, ErrorCode::Message},
        {"总公式优先: the user's own beside it", automatic, 2, true, u"自定义"_s,
         ErrorCode::Message, ErrorCode::Message},
        {"总公式优先: no number takes the first", automatic, 0, true, u"短历时总公式"_s,
         ErrorCode::Message, ErrorCode::Message},
        {"总公式优先: numbered in the shorter list", automatic, 3, true, u""_s, ErrorCode::Message,
         ErrorCode::FormulaNumberBeyondMainList},
        {"总公式优先 without a general formula", periodsOnly, 0, true, u""_s,
         ErrorCode::MainFormulaFirstWithoutGeneral, ErrorCode::Message},
        {"a negative number", automatic, -1, false, u""_s, ErrorCode::Message,
         ErrorCode::FormulaNumberBeyondList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<FormulaPick> pick =
            PickFormula(formulas, c.rule, u"广东"_s, u"某市"_s, c.number, c.mainFormulaFirst);
        if (c.refusal != ErrorCode::Message) {
            ASSERT_FALSE(pick);
            EXPECT_EQ(pick.error().code, c.refusal);
            EXPECT_EQ(pick.error().args.value(0), QString::number(c.number));
            EXPECT_EQ(pick.error().args.value(3),
                      c.mainFormulaFirst ? u"2"_s : u"5"_s); // the formulas the list has
            continue;
        }
        ASSERT_TRUE(pick) << pick.error().Text().toStdString();
        const int formula = pick->items.formulas.value(pick->item, -1);
        const QString used =
            pick->automatic || formula < 0 ? QString() : formulas[size_t(formula)]->A_title;
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(pick->automatic, c.used.isEmpty() && c.rule.has_value());
        ASSERT_EQ(pick->notices.size(), c.notice == ErrorCode::Message ? 0 : 1);
        if (c.notice == ErrorCode::FormulaPickSetAside) {
            EXPECT_EQ(pick->notices[0].args.value(2), u"公式四 短历时总公式"_s);
        }
        if (c.notice == ErrorCode::MainFormulaFirstWithoutGeneral) {
            EXPECT_FALSE(pick->mainFormulaFirst);
        }
    }
}

} // namespace
