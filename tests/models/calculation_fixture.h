#pragma once

#include "models/main_window_controls.h"
#include "support/recorded_prompts.h"
#include "models/calculation_model.h"
#include "common/text_metric.h"
#include "support/test_formula_db.h"

#include <gtest/gtest.h>

#include <memory>

// A main window without the window: controls, a small formula database with a few pipes and
// downpipe capacities, the city's formulas, scripted prompts and the terminal text metric
// (6 px narrow, 12 px wide), so the report columns are predictable.
class CalculationTest : public ::testing::Test {
protected:
    CalculationTest() {
        using namespace Qt::StringLiterals;
        // Roughness 0.01 for plastic and 0.013 for cast iron; the plastic series has inner
        // diameters that differ from the nominal ones.
        store.AddPipe(u"PVC-U排水管"_s, u"塑料管"_s, u"75|90|110|125|160|200|250|315"_s,
                      u"70.4|83.6|103.6|118.6|152|190.2|237.6|299.6"_s, u"dn"_s, 0.01);
        store.AddPipe(u"HDPE双壁波纹管"_s, u"塑料管"_s, u"200|300|400|500|600"_s,
                      u"200|300|400|500|600"_s, u"DN"_s, 0.01);
        store.AddPipe(u"机制排水铸铁管"_s, u"铸铁管"_s, u"75|100|150"_s, u"75|100|150"_s, u"DN"_s,
                      0.013);
        store.AddVerticalPipe(u"塑料管"_s, u"75×2.3"_s, u"dn"_s, 4.5);
        store.AddVerticalPipe(u"塑料管"_s, u"90×3.2"_s, u"dn"_s, 7.4);
        store.AddVerticalPipe(u"塑料管"_s, u"110×3.2"_s, u"dn"_s, 12.8);
        store.AddVerticalPipe(u"塑料管"_s, u"160×4.0"_s, u"dn"_s, 35.5);
        store.AddVerticalPipe(u"铸铁管"_s, u"75"_s, u"DN"_s, 4.3);
        store.AddVerticalPipe(u"铸铁管"_s, u"100"_s, u"DN"_s, 9.5);

        // The material list in catalogue order: the roof default is the fourth, the outdoor
        // default the eighth.
        controls.cbb_Pipe.items = {
            u"机制排水铸铁管"_s,   u"钢管"_s,     u"球墨铸铁管"_s,   u"PVC-U排水管"_s,
            u"HDPE缠绕结构壁管"_s, u"混凝土管"_s, u"钢筋混凝土管"_s, u"HDPE双壁波纹管"_s};
        controls.cbb_Pipe.Select(0);
    }

    // Finishes the database and builds the model for the province and city shown.
    CalculationModel& Start(const QString& province, const QString& city) {
        controls.cbb_Province.items = {province};
        controls.cbb_Province.Select(0);
        controls.cbb_City.items = {city};
        controls.cbb_City.Select(0);
        pipes.db = &store.Open();
        model = std::make_unique<CalculationModel>(controls, formulas, *pipes.db, pipes, prompts,
                                                   metric);
        return *model;
    }

    // A formula of the city with its item in the formula list; the first one added is selected.
    TFormulaObject* AddFormula(const QString& a1, const QString& c, const QString& b,
                               const QString& n, qint32 type = 0x1111,
                               const QString& condition = QString()) {
        auto f = std::make_unique<TFormulaObject>();
        f->id = QString::number(formulas.size() + 1);
        f->a1 = a1;
        f->c = c;
        f->b = b;
        f->n = n;
        f->Formula_Type = type;
        f->A_condition = condition;
        f->A_title = condition;
        TFormulaObject* raw = f.get();
        formulas.push_back(std::move(f));
        FormulaComboState& box = controls.ComboBoxFormulaInCity;
        box.items.append(QString::number(formulas.size()) + QStringLiteral(". ") + condition);
        box.itemFormulas.append(raw);
        if (!box.HasSelection())
            box.Select(0);
        return raw;
    }

    // The item without formula that closes the list of a city chosen by P and t.
    void AddPlaceholderItem() {
        controls.ComboBoxFormulaInCity.items.append(QStringLiteral("临时"));
        controls.ComboBoxFormulaInCity.itemFormulas.append(nullptr);
    }

    TestFormulaDb store;
    MainWindowControls controls;
    CityFormulaList formulas;
    PipeSources pipes;
    RecordedPrompts prompts;
    TerminalTextMetric metric;
    std::unique_ptr<CalculationModel> model;
};

// Report lines joined by CR LF, each line ended by one.
inline QString ReportLines(std::initializer_list<QString> lines) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
