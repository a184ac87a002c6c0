/*
 * Sets up the detailed segment calculation with its real driver and builds input rows for it. The
 * constructor fills the controls, formula list and pipe store first, because the model is built on
 * them, the calculator on the model, and the driver comes from the calculator. Run reads t1 and
 * the check box from the controls at call time, so a test can change them after construction.
 * Results land in the caller's segment list, so a repeat run can follow an initial run on the same
 * list.
 */
#pragma once

#include "models/main_window_controls.h"
#include "common/number_text.h"
#include "common/text_metric.h"
#include "models/calculation_model.h"
#include "engine/detail/detailed_calculation.h"
#include "models/segment_calculator.h"
#include "support/recorded_prompts.h"
#include "support/test_formula_db.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// The main window in the detailed mode without the window: a city with one formula in
// L/(s·ha), a few pipe series and the real calculation behind the segment runs.
class DetailTest : public ::testing::Test {
protected:
    DetailTest() {
        using namespace Qt::StringLiterals;
        // Outer and inner sizes pair up by position; here each inner size is 10 mm below its outer
        // one, which lets a test tell which of the two a run used.
        store.AddPipe(u"HDPE双壁波纹管"_s, u"塑料管"_s, u"200|300|400|500|600|800|1000"_s,
                      u"190|290|390|490|590|790|990"_s, u"DN"_s, 0.01);
        store.AddPipe(u"钢管"_s, u"钢管"_s, u"88.9|114.3|168.3"_s, u"80.9|106.3|158.3"_s, u"D"_s,
                      0.012);
        // Full at 3 ‰ a 300 mm pipe of this roughness runs at 1 m/s (Manning, R = D/4).
        // A material whose second size is no number, for the fault of a broken definition.
        store.AddPipe(u"坏管"_s, u"塑料管"_s, u"300|abc"_s, u"290|390"_s, u"DN"_s, 0.01);
        // R = 0.3/4 = 0.075 m, so the roughness is 0.075^(2/3)·√0.003 ≈ 0.00974. Outer and inner
        // sizes are equal, so the choice of diameter does not alter the worked numbers.
        store.AddPipe(u"试验管"_s, u"塑料管"_s, u"300|600|1000"_s, u"300|600|1000"_s, u"dn"_s,
                      std::pow(0.075, 2.0 / 3.0) * std::sqrt(0.003));
        controls.cbb_Province.items = {u"北京"_s};
        controls.cbb_Province.Select(0);
        controls.cbb_City.items = {u"北京"_s};
        controls.cbb_City.Select(0);
        controls.cbb_Pipe.items = {u"HDPE双壁波纹管"_s, u"钢管"_s,     u"试验管"_s,  u"矩形明沟"_s,
                                   u"梯形明沟"_s,       u"矩形暗沟"_s, u"梯形暗沟"_s};
        controls.cbb_Pipe.Select(0);
        controls.SetMode(CalcMode::OutdoorDetailed);
        controls.EditStormTime.text = u"10"_s;
        controls.btn_StormTimeCaption = u"地面集水t1(分钟)："_s;
        controls.chk_CalcByInner.checked = false;
        // With P = 3 and t = 10 the intensity is 2001·(1 + 0.811·lg 3)/(10 + 8)^0.711 ≈ 355
        // L/(s·ha).
        auto f = std::make_unique<TFormulaObject>();
        f->id = u"1"_s;
        f->a1 = u"2001"_s;
        f->c = u"0.811"_s;
        f->b = u"8"_s;
        f->n = u"0.711"_s;
        f->Formula_Type = 0x1111;
        controls.ComboBoxFormulaInCity.items = {u"1. 北京"_s};
        controls.ComboBoxFormulaInCity.itemFormulas = {f.get()};
        controls.ComboBoxFormulaInCity.Select(0);
        // Moving the unique_ptr leaves the object where it is, so the raw pointer stored in the
        // combo box stays valid while the list owns it.
        formulas.push_back(std::move(f));
        pipes.db = &store.Open();
        model = std::make_unique<CalculationModel>(controls, formulas, *pipes.db, pipes, prompts,
                                                   metric);
        calculator = std::make_unique<SegmentCalculator>(controls, formulas, model->Store(),
                                                         model->Pipes(), &prompts);
        driver = calculator->Driver();
    }

    // A run as the buttons start it: t1 and the check box as the window shows them.
    DetailRunResult Run(SegmentList& segments, bool repeat, const QString& defaultSlope = u"3"_qs) {
        model->AllData.A_是复算 = repeat;
        DetailRunSettings settings;
        // Text that is no number becomes 0, which stops the run at the first segment just as an
        // entered 0 does.
        settings.t1_min = ParseNumber(controls.EditStormTime.text).value_or(0);
        settings.defaultSlopeText = defaultSlope;
        settings.byInner = controls.chk_CalcByInner.checked;
        return RunDetailedCalculation(segments, model->AllData, settings, driver,
                                      *model->Pipes().Current());
    }

    // Members are destroyed in reverse order, so the driver, calculator and model go before the
    // store, controls and lists they were built on; keep this order.
    TestFormulaDb store;
    MainWindowControls controls;
    CityFormulaList formulas;
    PipeSources pipes;
    RecordedPrompts prompts;
    TerminalTextMetric metric;
    std::unique_ptr<CalculationModel> model;
    std::unique_ptr<SegmentCalculator> calculator;
    SegmentDriver driver;
};

// A slope of 0 means none of its own: the run then takes the default slope, 3 ‰ unless the test
// passes another.
inline SegmentInput PipeInput(double length_m, double area_ha, double runoff,
                              const QString& material = QStringLiteral("HDPE双壁波纹管"),
                              double slope = 0) {
    SegmentInput in;
    in.length_m = length_m;
    in.area_ha = area_ha;
    in.returnPeriod_y = 3;
    in.runoff = runoff;
    in.material = material;
    in.slope_permille = slope;
    return in;
}

inline SegmentInput DitchInput(double length_m, double area_ha, const QString& kind, double width_m,
                               double sideSlope = 0) {
    // The slope of 2 ‰ is the ditch's own, so the default slope does not apply to it.
    SegmentInput in = PipeInput(length_m, area_ha, 0.65, kind, 2);
    in.roughness = 0.013;
    in.width_m = width_m;
    in.sideSlope = sideSlope;
    return in;
}
