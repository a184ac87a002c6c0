#pragma once

#include <QString>

// Measures report text for column alignment. The windows measure in the report memo's font; the
// command line and the tests use TerminalTextMetric, so their reports line up in a terminal.
class TextMetric {
public:
    virtual ~TextMetric() = default;
    virtual int TextWidth(const QString& text) const = 0;
};

// A documented fixed metric: 6 px for a narrow character, 12 px for a wide one (CJK ideographs,
// kana, hangul, full-width forms), as a terminal shows them in one or two cells.
class TerminalTextMetric : public TextMetric {
public:
    int TextWidth(const QString& text) const override;
    static bool IsWide(char32_t ch);
};
