#pragma once

#include <QString>

// The formula database that travels inside the program as the resource ":/STORM" (library
// raindesk_storm). The program never opens the resource itself: the engine needs a file, so it is
// written out at start-up and the copy is deleted at exit.

inline constexpr char16_t kEmbeddedDatabaseResource[] = u":/STORM";

// The pass phrase that enciphers the embedded database: the build setting FormulaDbPassword.
QString FormulaDbPassword();

// Registers the resource of the static library with Qt; harmless when called more than once.
// WriteEmbeddedDatabase calls it, so only code that reads ":/STORM" directly needs it.
void InitEmbeddedDatabaseResource();

// Writes the resource whole into a new, uniquely named file tmpXXXXXX.tmp in the temporary
// folder and returns its path; the caller deletes the file when done. On failure returns an empty
// path and sets *error (if given) to the reason.
QString WriteEmbeddedDatabase(QString* error);
