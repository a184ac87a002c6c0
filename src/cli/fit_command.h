#pragma once

#include <QStringList>

// raindesk-cli fit: a storm-intensity formula fitted to a table of intensities.
int RunFitCommand(const QStringList& arguments);
