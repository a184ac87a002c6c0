#include "ui/number_input_filter.h"

#include "common/user_prompts.h"

#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int kBalloonTimeoutMs = 5000;
constexpr qsizetype kShownCharacters = 20;

bool IsNumberCharacter(QChar ch) {
    return (ch >= u'0' && ch <= u'9') || ch == u'.';
}

} // namespace

NumberInputFilter::NumberInputFilter(QLineEdit* edit, Refused refused)
    : QValidator(edit), edit_(edit), refused_(std::move(refused)), previous_(edit->text()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { previous_ = text; });
    // Where the next insertion starts: at the selection it replaces, or at the cursor.
    const auto follow = [this] {
        anchor_ = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    };
    connect(edit, &QLineEdit::selectionChanged, this, follow);
    connect(edit, &QLineEdit::cursorPositionChanged, this, follow);
    follow();
}

std::optional<QString> NumberInputFilter::PastedNumber(const QString& text) {
    static const QRegularExpression number(
        u"^(?:(?:[0-9]{1,3}(?:,[0-9]{3})+|[0-9]+)(?:\\.[0-9]*)?|\\.[0-9]+)$"_s);
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    return QString(trimmed).remove(u',');
}

QString NumberInputFilter::RefusalMessage(const QString& pasted) {
    QString shown = pasted.simplified();
    if (shown.size() > kShownCharacters)
        shown = shown.left(kShownCharacters) + u'…';
    return u"出错：粘贴的“"_s + shown +
           u"”不是一个数值（不能带单位、正负号或其他文字），没有粘贴"_s;
}

QValidator::State NumberInputFilter::validate(QString& input, int& pos) const {
    // What the user put in at once lies between where the insertion started and the cursor.
    // The program's own texts (isModified is false while they are set) are only filtered.
    if (edit_ && edit_->isModified()) {
        qsizetype start = anchor_;
        if (start > pos || input.left(start) != previous_.left(start)) {
            // A change that did not start there: the text it kept in front tells.
            start = 0;
            while (start < pos && start < previous_.size() && input[start] == previous_[start])
                ++start;
        }
        const QString inserted = input.mid(start, pos - start);
        // A key the edit does not take (or one such character pasted) is ignored whole: the
        // selection it would have replaced stays.
        if (inserted.size() == 1 && !IsNumberCharacter(inserted[0]))
            return Invalid;
        if (inserted.size() > 1 && !PastedNumber(inserted)) {
            // The edit still has to undo the change and may recalculate on the way; the message
            // comes after that, so nothing hides it at once.
            QTimer::singleShot(0, edit_,
                               [edit = QPointer<QLineEdit>(edit_), refused = refused_, inserted] {
                                   if (edit && refused)
                                       refused(edit, inserted);
                               });
            return Invalid;
        }
    }
    QString kept;
    int keptBeforeCursor = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (IsNumberCharacter(input[i])) {
            kept.append(input[i]);
            if (i < pos)
                ++keptBeforeCursor;
        }
    }
    input = kept;
    pos = keptBeforeCursor;
    return Acceptable;
}

void FilterNumberInput(QLineEdit* edit, UserPrompts& prompts) {
    edit->setValidator(new NumberInputFilter(edit, [&prompts](QLineEdit* e, const QString& pasted) {
        prompts.FocusControl(e->objectName());
        prompts.ShowBalloon(e->objectName(), NumberInputFilter::RefusalMessage(pasted),
                            kBalloonTimeoutMs);
    }));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}
