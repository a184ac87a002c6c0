#pragma once

#include <QString>

class QWidget;

// Writes update-check.png (a newer version found) and update-download.png (a download under way)
// into dir, from the real update window talking to a throw-away server on 127.0.0.1.
void UpdateWindowScreenshots(QWidget* parent, const QString& dir);
