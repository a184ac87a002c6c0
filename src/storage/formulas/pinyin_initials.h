#pragma once

#include <QString>

#include <optional>

// Initial letters of place names in pinyin, so that typing BJ finds 北京. The letters come from the
// GB2312 code of each character (level 1 ordered by pronunciation, level 2 by a letter table), as
// files and habits made with earlier versions expect, so typed searches find the same places.

// The initial of one double-byte GBK character: 'A'–'Z', a space for the few level-2 characters
// that have no usable reading, or nothing (symbols, extension areas, malformed trail bytes).
std::optional<char> PinyinInitial(quint8 lead, quint8 trail);

// The initials of a text: Chinese characters become their letters, single-byte characters stay,
// characters without a letter vanish, and "[" and "]" are dropped (广东[珠海] gives GDZH).
// "重庆" alone gives CQ, its common reading, although 重 is filed under Z.
QString PinyinInitials(const QString& text);
