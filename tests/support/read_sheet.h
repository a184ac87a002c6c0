#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QtDebug>

// The first sheet of a workbook as openpyxl reads it (tests/support/read_sheet.py): "sheet",
// "title", "freeze", "widths", "fitToPage" and "cells" by reference, each with "value",
// "format", "bold" and "boxed". Empty, after saying why, when the reader fails. Needs
// RAINDESK_PYTHON3 and RAINDESK_READ_SHEET defined.
inline QJsonObject ReadSheet(const QString& path) {
    QProcess python;
    python.start(QStringLiteral(RAINDESK_PYTHON3), {QStringLiteral(RAINDESK_READ_SHEET), path});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        qWarning().noquote() << "the workbook reader failed:" << python.errorString()
                             << QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
