#pragma once

#include <QString>
#include <QStringList>

// What a window model asks of the person in front of the screen. The windows show real message
// boxes and balloons; the command line prints; the tests script the answers and read back what
// was asked, so that no test can hang on a modal dialog.
enum class MessageIcon { None, Information, Warning, Error, Question };

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A message box with one OK button.
    virtual void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) = 0;
    // A question with OK and Cancel; true for OK.
    virtual bool Confirm(const QString& text, const QString& caption) = 0;
    // A balloon hint without title pointing at the named control; hidden after timeoutMs.
    virtual void ShowBalloon(const QString& controlName, const QString& text, int timeoutMs) = 0;
    virtual void HideBalloon() = 0;
    // Moves the input focus to the named control.
    virtual void FocusControl(const QString& controlName) = 0;
};
