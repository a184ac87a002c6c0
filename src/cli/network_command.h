#pragma once

#include <QStringList>

// raindesk-cli network: designs a storm-sewer network from its file (or from node and pipe
// tables) and prints the hydraulic table, its JSON or CSV, and writes the book, the file and the
// profiles asked for.
int RunNetworkCommand(const QStringList& arguments);
