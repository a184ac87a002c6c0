#pragma once

#include "common/user_prompts.h"

// The command line's answer to what a window would ask: messages and balloon texts go to stderr,
// questions are answered with OK. While muted (the start-up's own first calculation) nothing is
// printed. Anything shown as an error or a refused input marks the run as failed.
class CliPrompts : public UserPrompts {
public:
    bool muted = false;
    bool failed = false;

    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    bool Confirm(const QString& text, const QString& caption) override;
    void ShowBalloon(const QString& controlName, const QString& text, int timeoutMs) override;
    void HideBalloon() override {}
    void FocusControl(const QString&) override {}
};
