#pragma once

#include <QStringList>

// raindesk-cli storm: the Chicago design storm of a city's formula, as text, CSV, JSON or xlsx.
int RunStormCommand(const QStringList& arguments);
