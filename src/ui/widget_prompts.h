#pragma once

#include "common/user_prompts.h"

#include <QWidget>

class BalloonHint;

// What the models ask of the person, as message boxes and a balloon at the control. A test sets
// a script: messages and questions then go to it instead of modal boxes, so nothing can hang;
// balloons are shown all the same and recorded too.
class WidgetPrompts : public UserPrompts {
public:
    explicit WidgetPrompts(QWidget* window);
    ~WidgetPrompts() override;

    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    bool Confirm(const QString& text, const QString& caption) override;
    void ShowBalloon(const QString& controlName, const QString& text, int timeoutMs) override;
    void HideBalloon() override;
    void FocusControl(const QString& controlName) override;
    bool ConfirmDiscard(const QString& text, const QString& caption, MessageIcon icon) override;
    SaveChoice AskToSave(const QString& text, const QString& caption) override;
    QString ChooseOpenFile(const QString& caption, const QStringList& filters,
                           const QString& startFolder) override;
    QString ChooseSaveFile(const QString& caption, const QString& proposedPath,
                           const QStringList& filters) override;
    bool OpenWithDefaultProgram(const QString& path) override;

    void SetScript(UserPrompts* script) { script_ = script; }
    UserPrompts* Script() const { return script_; }
    BalloonHint* Balloon() const { return balloon_; }
    QWidget* Window() const { return window_; }

private:
    // The window a message box or file dialog belongs to.
    QWidget* Owner() const;

    QWidget* window_;
    BalloonHint* balloon_; // a child of the window
    UserPrompts* script_ = nullptr;
};

// The prompts of a model that outlives its dialog (the formula editor also deletes formulas from
// the main window): while the dialog is on screen it asks there, otherwise the main window asks.
class DialogPrompts : public UserPrompts {
public:
    explicit DialogPrompts(WidgetPrompts& main) : main_(main) {}
    void SetDialog(WidgetPrompts* dialog) { dialog_ = dialog; }

    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override {
        Current().ShowMessage(text, caption, icon);
    }
    bool Confirm(const QString& text, const QString& caption) override {
        return Current().Confirm(text, caption);
    }
    void ShowBalloon(const QString& controlName, const QString& text, int timeoutMs) override {
        Current().ShowBalloon(controlName, text, timeoutMs);
    }
    void HideBalloon() override { Current().HideBalloon(); }
    void FocusControl(const QString& controlName) override { Current().FocusControl(controlName); }

private:
    WidgetPrompts& Current() const;

    WidgetPrompts& main_;
    WidgetPrompts* dialog_ = nullptr;
};
