#pragma once

#include "common/user_prompts.h"
#include "detail/detailed_calculation.h"

class CalculationModel;

// Stands between the calculation model and the person while the table is worked: the driver's
// balloons still point at their fields, but its messages are kept for the table's own message,
// which names the segment, instead of popping up once per segment.
class DriverPromptTap : public UserPrompts {
public:
    explicit DriverPromptTap(UserPrompts* inner = nullptr) : inner_(inner) {}

    // The text of the first refusal or error since the last call, and forgets it.
    QString TakeFailure();

    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    bool Confirm(const QString& text, const QString& caption) override;
    void ShowBalloon(const QString& controlName, const QString& text, int timeoutMs) override;
    void HideBalloon() override;
    void FocusControl(const QString& controlName) override;

private:
    UserPrompts* inner_;
    QString failure_;
};

// Runs each segment through the main window's driver in the detailed mode: the segment's values
// go into the model's AllData, MyCalcFuncMain determines the intensity and the flow, and the
// results come back. The model must have been built with `tap` as its prompts and have mode 4
// checked. A refusal or error shown by the driver, or a run that left no intensity (no formula
// of the city applies), is a failed segment.
SegmentDriver MakeMainWindowDriver(CalculationModel& model, DriverPromptTap& tap);
