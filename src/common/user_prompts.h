#pragma once

#include <QString>
#include <QStringList>

// What a window model asks of the person in front of the screen. The windows show real message
// boxes and balloons; the command line prints; the tests script the answers and read back what
// was asked, so that no test can hang on a modal dialog.
enum class MessageIcon { None, Information, Warning, Error, Question };
// The answers to whether changes are saved before they would be lost.
enum class SaveChoice { Save, Discard, Cancel };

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

    // A question whose OK throws data away: the icon given, Cancel the default button, so that a
    // hasty Enter keeps the data. Where no such box exists it is an ordinary question.
    virtual bool ConfirmDiscard(const QString& text, const QString& caption, MessageIcon icon) {
        (void)icon;
        return Confirm(text, caption);
    }
    // A question with 保存, 不保存 and 取消, 保存 the default. Without a person to ask, nothing is
    // thrown away.
    virtual SaveChoice AskToSave(const QString& text, const QString& caption) {
        (void)text;
        (void)caption;
        return SaveChoice::Cancel;
    }
    // File dialogs: the chosen path, or an empty text when cancelled. `filters` are name filters
    // such as "文本文件（*.txt）(*.txt)"; an open dialog starts in `startFolder`, a save dialog
    // proposes `proposedPath` (a name with its folder) and asks before overwriting. Without a
    // person to ask, nothing is chosen.
    virtual QString ChooseOpenFile(const QString& caption, const QStringList& filters,
                                   const QString& startFolder) {
        (void)caption;
        (void)filters;
        (void)startFolder;
        return QString();
    }
    virtual QString ChooseSaveFile(const QString& caption, const QString& proposedPath,
                                   const QStringList& filters) {
        (void)caption;
        (void)proposedPath;
        (void)filters;
        return QString();
    }
    // Opens a file with the program the system associates with it; false when none started.
    virtual bool OpenWithDefaultProgram(const QString& path) {
        (void)path;
        return false;
    }
};
