#pragma once

#include <QString>
#include <QStringList>

// The lines of the user's formula file as the readers see them. The file itself (encodings,
// loading, atomic write-back) is in user_formula_file.h.
enum class UserLineKind { Comment, Blank, HiddenFormulas, Formula };

// Tested in this order: a trimmed line beginning with "//" is a comment, an empty trimmed line is
// blank, a first field of "0" (trimmed) lists hidden database ids, anything else is a formula.
UserLineKind ClassifyUserLine(const QString& line);

// Splits at every "|" (blanks belong to the fields) and trims each field.
QStringList SplitUserLineTrimmed(const QString& line);

// Splits at every "|" without trimming (the hidden ids are compared untrimmed).
QStringList SplitUserLineRaw(const QString& line);

// Every formula line of the id, as written: what a save compares with the lines it was shown, so
// that a change another window (or copy of the program) saved meanwhile is not written over.
QStringList UserLinesOfId(const QStringList& lines, const QString& id);
