/*
 * Lets the detailed table use the model's own calculation for one segment at a time. The returned
 * function loads a record into the model, runs it, and decides success from two signs: the failure
 * text the tap caught, and whether the results were written at all.
 */
#include "detail/main_window_driver.h"

#include "design/calculation_model.h"

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

QString DriverPromptTap::TakeFailure() {
    return std::exchange(failure_, QString());
}

// Only the first error is kept, and it goes no further. Other messages pass through.
void DriverPromptTap::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    if (icon == MessageIcon::Error) {
        if (failure_.isEmpty())
            failure_ = text;
        return;
    }
    if (inner_)
        inner_->ShowMessage(text, caption, icon);
}

// Without inner prompts the answer is yes, so an unattended run goes on.
bool DriverPromptTap::Confirm(const QString& text, const QString& caption) {
    return inner_ ? inner_->Confirm(text, caption) : true;
}

void DriverPromptTap::ShowBalloon(const QString& controlName, const QString& text, int timeoutMs) {
    if (failure_.isEmpty())
        failure_ = text;
    if (inner_)
        inner_->ShowBalloon(controlName, text, timeoutMs);
}

void DriverPromptTap::HideBalloon() {
    if (inner_)
        inner_->HideBalloon();
}

void DriverPromptTap::FocusControl(const QString& controlName) {
    if (inner_)
        inner_->FocusControl(controlName);
}

// The returned function holds references, so `model` and `tap` must outlive it.
SegmentDriver MakeMainWindowDriver(CalculationModel& model, DriverPromptTap& tap) {
    return [&model, &tap](TAllData& record) {
        constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
        model.AllData = record;
        // NaN marks a result as not yet written; a value left by an earlier segment would look
        // valid.
        model.AllData.A_暴雨强度_LSha = kUnset;
        model.AllData.A_总雨水流量_ls = kUnset;
        model.AllData.A_总雨水流量_m3s = kUnset;
        // Drops a failure left from before this run.
        tap.TakeFailure();
        model.MyCalcFuncMain();
        SegmentRunOutcome outcome;
        outcome.error = tap.TakeFailure();
        if (outcome.error.isEmpty() && (std::isnan(model.AllData.A_暴雨强度_LSha) ||
                                        std::isnan(model.AllData.A_总雨水流量_ls)))
            outcome.error = u"没有找到适用的暴雨强度公式，无法计算暴雨强度"_s;
        outcome.ok = outcome.error.isEmpty();
        // The driver's own reading of the window (t1, the check box) stays in the record, as
        // the table's later steps and the calculation book expect.
        record = model.AllData;
        return outcome;
    };
}
