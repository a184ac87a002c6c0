#pragma once

#include <QString>

// What a writer puts where a text from outside (an id, a name, a cell) holds a character that
// would change the structure of the file it goes into or that the format cannot carry: a visible
// U+FFFD (�), so that the engineer sees that something was there and two ids that differ only in
// such a character stay apart.
inline constexpr char16_t kReplacementCharacter = u'\uFFFD';

// A character no line-based output may carry as it is: the C0 controls (tab and line breaks
// included), DEL, the C1 controls, the Unicode line and paragraph separators, the noncharacters
// U+FFFE and U+FFFF. A surrogate is judged with its partner by VisibleText.
bool IsInvisibleCharacter(char16_t c);

// The text with each invisible character and each surrogate without its partner replaced by
// U+FFFD; a text without them comes back unchanged.
QString VisibleText(const QString& text);
