#pragma once

#include <QStringList>

// raindesk-cli table: the intensity table of a city (arguments after the command word).
int RunTableCommand(const QStringList& arguments);
