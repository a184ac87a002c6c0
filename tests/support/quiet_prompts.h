#pragma once

#include "common/user_prompts.h"

// Prompts that show nothing and answer yes: for benchmarks, where a window's questions would only
// cost time.
struct QuietPrompts : UserPrompts {
    void ShowMessage(const QString&, const QString&, MessageIcon) override {}
    bool Confirm(const QString&, const QString&) override { return true; }
    void ShowBalloon(const QString&, const QString&, int) override {}
    void HideBalloon() override {}
    void FocusControl(const QString&) override {}
};
