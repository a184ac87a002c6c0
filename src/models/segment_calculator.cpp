#include "models/segment_calculator.h"
#include "storage/files/pipe_catalogue.h"
#include "storage/formulas/formula_store.h"

#include "common/error.h"
#include "common/number_text.h"
#include "common/user_prompts.h"
#include "engine/design/calculate.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kBalloonTimeoutMs = 5000;
} // namespace

SegmentRunOutcome SegmentCalculator::Run(TAllData& record, const CompiledCityFormulas* compiled) {
    const MainWindowControls& c = controls_;
    const std::optional<double> t1 = ParseNumber(c.EditStormTime.text);
    if (!t1 || *t1 == 0) {
        // The edit is labelled by its caption less the full-width colon.
        const QString caption = c.btn_StormTimeCaption;
        const QString text = Error::Of(ErrorCode::InvalidInput,
                                       u'[' + caption.chopped(caption.isEmpty() ? 0 : 1) + u']')
                                 .Shown();
        if (balloons_) {
            balloons_->FocusControl(u"EditStormTime"_s);
            balloons_->ShowBalloon(u"EditStormTime"_s, text, kBalloonTimeoutMs);
        }
        return {false, text};
    }

    CalcInputs inputs;
    inputs.mode = CalcMode::OutdoorDetailed;
    inputs.record = record;
    inputs.record.Province = c.cbb_Province.SelectedText();
    inputs.record.City = c.cbb_City.SelectedText();
    inputs.record.A_地面集水时间t1 = *t1;
    inputs.record.A_按内径计算 = c.chk_CalcByInner.checked;
    inputs.record.A_管道数量 = 1;
    inputs.record.A_流量校正系数 = 1;
    inputs.formulas = &formulas_;
    inputs.compiled = compiled;
    inputs.picked = c.ComboBoxFormulaInCity.SelectedFormula();
    inputs.mainFormulaFirst = c.chk_ShowMainFOnly.checked;
    const CalcResult result = Calculate(inputs, store_, *pipes_.Current());

    switch (result.outcome) {
    case CalcOutcome::Completed:
        record = result.data;
        formulaText_ = result.formula ? result.formula->A_显示公式 : QString();
        return {};
    case CalcOutcome::NoFormulaPicked:
        return {false, Error::Of(ErrorCode::NoFormulaPicked).Text()};
    case CalcOutcome::NoFormulaFound:
    case CalcOutcome::NoFormulaForPeriod:
        return {false,
                Error::Of(ErrorCode::NoFormulaForPeriodAndDuration, QString(),
                          {FormatG(inputs.record.A_重现期), FormatG(inputs.record.A_降雨历时)})
                    .Text()};
    case CalcOutcome::Refused:
    case CalcOutcome::Failed:
        return {false, u"出错："_s + result.error};
    }
    return {false, u"出错："_s + result.error};
}
