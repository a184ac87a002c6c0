#pragma once

#include <QJsonObject>
#include <QString>

// The command line's output: results on stdout, messages on stderr, both UTF-8.
void Out(const QString& text);
void Err(const QString& text); // one line: a line break follows
void OutJson(const QJsonObject& object);
