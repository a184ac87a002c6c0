#pragma once

#include <QStringList>

// raindesk-cli detail FILE [--initial] [--xlsx OUT] [--save OUT] [--json]: loads a data file of
// the detailed calculation, recalculates it and prints the segment table as the grid shows it.
// `arguments` are those after the command word. Returns the exit code.
int RunDetailCommand(const QStringList& arguments);
