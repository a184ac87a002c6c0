#pragma once

#include "common/user_prompts.h"

#include <QList>
#include <QStringList>

// Records every request and answers questions from a script (OK when the script is empty).
class RecordedPrompts : public UserPrompts {
public:
    struct Message {
        QString text;
        QString caption;
        MessageIcon icon = MessageIcon::None;
    };
    QList<Message> messages;
    QStringList balloons;       // the texts of ShowBalloon, in order
    QStringList balloonTargets; // the controls they pointed at
    QStringList focused;
    QList<bool> confirmAnswers;    // consumed front first
    QList<SaveChoice> saveAnswers; // consumed front first; 不保存 when empty
    int balloonHides = 0;
    QStringList fileAnswers;   // paths the file dialogs return, front first; empty: cancelled
    QStringList proposedNames; // the paths the save dialogs offered
    QStringList startFolders;  // the folders the open dialogs started in
    QStringList opened;        // files opened with their default program

    void ShowMessage(const QString& text, const QString& caption, MessageIcon icon) override;
    bool Confirm(const QString& text, const QString& caption) override;
    void ShowBalloon(const QString& controlName, const QString& text, int timeoutMs) override;
    void HideBalloon() override;
    void FocusControl(const QString& controlName) override;
    bool ConfirmDiscard(const QString& text, const QString& caption, MessageIcon icon) override {
        messages.append({text, caption, icon});
        return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
    }
    SaveChoice AskToSave(const QString& text, const QString& caption) override {
        messages.append({text, caption, MessageIcon::Question});
        return saveAnswers.isEmpty() ? SaveChoice::Discard : saveAnswers.takeFirst();
    }
    QString ChooseOpenFile(const QString&, const QStringList&,
                           const QString& startFolder) override {
        startFolders.append(startFolder);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString ChooseSaveFile(const QString&, const QString& proposedName,
                           const QStringList&) override {
        proposedNames.append(proposedName);
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    bool OpenWithDefaultProgram(const QString& path) override {
        opened.append(path);
        return true;
    }
};

inline void RecordedPrompts::ShowMessage(const QString& text, const QString& caption,
                                         MessageIcon icon) {
    messages.append({text, caption, icon});
}

inline bool RecordedPrompts::Confirm(const QString& text, const QString& caption) {
    messages.append({text, caption, MessageIcon::Question});
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

inline void RecordedPrompts::ShowBalloon(const QString& controlName, const QString& text, int) {
    balloonTargets.append(controlName);
    balloons.append(text);
}

inline void RecordedPrompts::HideBalloon() {
    ++balloonHides;
}

inline void RecordedPrompts::FocusControl(const QString& controlName) {
    focused.append(controlName);
}
