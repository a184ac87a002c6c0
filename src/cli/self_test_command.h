#pragma once

#include <QStringList>

// raindesk-cli self-test: the diagnostic run over every province, city and formula (or the ones
// named), printing each error as the run logs it and the count, time and rate of calculations.
// Exits 0 when no calculation failed, 1 when one did, 2 on a usage error or an unknown name.
int RunSelfTestCommand(const QStringList& arguments);
