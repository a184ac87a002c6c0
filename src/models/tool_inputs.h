#pragma once

#include <QString>

#include <optional>

// What the tool windows share: flat buttons that only label an edit, the number check of their
// edits and the text of a refused input.

// A flat caption button without action, enabled and hidden together with the edit it labels.
struct CaptionState {
    QString caption;
    bool visible = true;
    bool enabled = true;
};

// "出错：" + the field's name + "数值有误，请检查！"; the name carries its own brackets.
QString RefusedInputText(const QString& fieldName);

// A number greater than 0 (and finite), blanks around it allowed; anything else is refused.
std::optional<double> ReadPositiveNumber(const QString& text);

// The characters the number edits let through as typed: the digits, "." and Backspace.
bool AcceptsNumberKey(QChar typed);
