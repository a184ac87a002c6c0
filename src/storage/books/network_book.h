#pragma once

#include "engine/network/network_design.h"
#include "storage/books/sheet_book.h"

#include <QString>
#include <QStringList>

#include <optional>

// What heads the network's calculation book besides the table.
struct NetworkBookHeading {
    QString province, city;
    QStringList formulas; // the display texts of the formulas the design used
    QStringList notices;  // lines telling of values taken outside a formula's range
};

// The calculation book of a designed network: one sheet, headed by the place, the formulas, the
// return period, t1 and every design setting, then the hydraulic table with its two header
// lines, every number stored as the table shows it, and the count of flags.
SheetBook NetworkBook(const Network& network, const NetworkDesign& design,
                      const NetworkBookHeading& heading);

// Writes the book to path in one step; the message to show on failure.
std::optional<QString> SaveNetworkBook(const Network& network, const NetworkDesign& design,
                                       const NetworkBookHeading& heading, const QString& path);

// The settings as the book and the report list them, one "name：value" per line.
QStringList NetworkSettingsLines(const NetworkDesignSettings& settings);
