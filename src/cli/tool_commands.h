#pragma once

#include <QStringList>

// raindesk-cli pipe-tool and ditch-tool: the two small tools of the program for scripts. Each
// takes the arguments after its command word, prints the result line as the tool window shows it
// (or JSON) and exits non-zero when an input is refused or no result is found.
int RunPipeToolCommand(const QStringList& arguments);
int RunDitchToolCommand(const QStringList& arguments);
