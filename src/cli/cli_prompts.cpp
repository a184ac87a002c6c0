/*
 * Prints the models' prompts on stderr and records failure for the exit code.
 */
#include "cli/cli_prompts.h"

#include <cstdio>

namespace {
void PrintLine(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fprintf(stderr, "%s\n", utf8.constData());
}
} // namespace

void CliPrompts::ShowMessage(const QString& text, const QString&, MessageIcon icon) {
    if (muted)
        return;
    // Muting also keeps failed unchanged. Warnings print without setting it, while an unmuted
    // balloon sets it whatever its text.
    if (icon == MessageIcon::Error)
        failed = true;
    PrintLine(text);
}

bool CliPrompts::Confirm(const QString& text, const QString&) {
    if (!muted)
        PrintLine(text);
    return true;
}

void CliPrompts::ShowBalloon(const QString&, const QString& text, int) {
    if (muted)
        return;
    failed = true;
    PrintLine(text);
}
