#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The parts of an xlsx package by their path inside it ("xl/workbook.xml"). Directory entries
// are not parts.
using WorkbookParts = QMap<QString, QByteArray>;

// The parts of a zip held in memory; nothing when it is not a readable zip.
std::optional<WorkbookParts> UnzipParts(const QByteArray& zip);
// The package as zip bytes (deflated, names in UTF-8); nothing when libzip fails.
std::optional<QByteArray> ZipParts(const WorkbookParts& parts);

// Puts the zipped package at path: an existing file there goes to the recycle bin first, and the
// new one appears only once it is written whole. The message to show on failure.
std::optional<QString> WriteWorkbookFile(const QByteArray& zip, const QString& path);
