#pragma once

#include <QString>
#include <QValidator>

#include <functional>
#include <optional>

class QLineEdit;
class UserPrompts;

// The filter of every number edit of the windows. A typed character that is not a digit or the
// point is dropped, so typing works as it always did. A text put in at once (pasted, dropped, a
// phrase from an input method) must be one number as a whole: blanks around it and thousands
// separators in groups of three are dropped; anything else ("30000m2", "1,5", "-5") would change
// the number behind the user's back, so it is refused, the edit keeps its text and `refused` is
// told, once the edit has settled, so that it can say why.
class NumberInputFilter : public QValidator {
public:
    using Refused = std::function<void(QLineEdit* edit, const QString& pasted)>;

    NumberInputFilter(QLineEdit* edit, Refused refused);
    State validate(QString& input, int& pos) const override;

    // The number a pasted text stands for, as digits and the point; nullopt for a text that is
    // not one number as a whole.
    static std::optional<QString> PastedNumber(const QString& text);
    // What the balloon says of a refused paste.
    static QString RefusalMessage(const QString& pasted);

private:
    QLineEdit* edit_;
    Refused refused_;
    QString previous_; // the text before the change under validation
    int anchor_ = 0;   // where an insertion into previous_ starts
};

// Gives an edit the filter; a refused paste shows the balloon at the edit through `prompts`.
void FilterNumberInput(QLineEdit* edit, UserPrompts& prompts);
