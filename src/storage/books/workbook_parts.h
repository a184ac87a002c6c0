#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// The parts of an xlsx package by their path inside it ("xl/workbook.xml"). Directory entries
// are not parts.
using WorkbookParts = QMap<QString, QByteArray>;

// The parts of a zip held in memory; nothing when it is not a readable zip or a part unpacks to
// more than 64 MB.
std::optional<WorkbookParts> UnzipParts(const QByteArray& zip);
// The package as zip bytes (deflated, names in UTF-8); nothing when libzip fails.
std::optional<QByteArray> ZipParts(const WorkbookParts& parts);

// Puts the zipped package at path in one step: the old file stays whole until the new one is
// written whole, and the new one keeps the old one's permissions. Only a regular file or a new
// path is written. The message to show on failure.
std::optional<QString> WriteWorkbookFile(const QByteArray& zip, const QString& path);
