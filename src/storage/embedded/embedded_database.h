#pragma once

#include <QString>

// The formula database that travels inside the program as the resource ":/STORM" (library
// raindesk_storm). FormulaDatabase opens it where it is, in memory: no copy is ever written to
// the temporary folder, so none can be left there.

inline constexpr char16_t kEmbeddedDatabaseResource[] = u":/STORM";

// The pass phrase that enciphers the embedded database: the build setting FormulaDbPassword.
QString FormulaDbPassword();

// Registers the resource of the static library with Qt; harmless when called more than once.
// EmbeddedDatabasePath calls it, so only code that reads ":/STORM" directly needs it.
void InitEmbeddedDatabaseResource();

// The path FormulaDatabase::Open takes for the embedded database. On failure (a program built
// without it) returns an empty path and sets *error (if given) to the reason.
QString EmbeddedDatabasePath(QString* error);
