/*
 * Stands in for a person at the screen by recording the prompts in lists and answering questions
 * from a prepared queue.
 */
#include "common/user_prompts.h"

void RecordedPrompts::ShowMessage(const QString& text, const QString& caption, MessageIcon icon) {
    messages.append({text, caption, icon});
}

bool RecordedPrompts::Confirm(const QString& text, const QString& caption) {
    messages.append({text, caption, MessageIcon::Question});
    // Answers are used front to back; an empty queue means OK.
    return confirmAnswers.isEmpty() ? true : confirmAnswers.takeFirst();
}

void RecordedPrompts::ShowBalloon(const QString& controlName, const QString& text, int) {
    balloonTargets.append(controlName);
    balloons.append(text);
}

void RecordedPrompts::HideBalloon() {
    ++balloonHides;
}

void RecordedPrompts::FocusControl(const QString& controlName) {
    focused.append(controlName);
}
