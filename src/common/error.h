#pragma once

#include <QString>
#include <QStringList>

// What went wrong, by number. The hundreds say where: 1xx an input, 2xx a formula, 3xx data and
// files, 4xx the detailed calculation, 5xx the online services. A number never changes meaning
// once released: scripts read it from the command line's JSON answer.
enum class ErrorCode : int {
    // A text that has no number of its own yet; its one argument is the whole message.
    Message = 0,

    // Data and files
    PipeFileUnreadable = 302,  // the custom pipe file cannot be read: the file and the reason
    PipeDefinitionFault = 303, // a material's definition cannot size a pipe: where and what
};

// An error: its number, the field or column it concerns (empty if none) and the values its text
// is filled with. Text() is the Chinese text a user sees; every text is written once, in the
// catalogue of error.cpp.
struct Error {
    ErrorCode code = ErrorCode::Message;
    QString field;
    QStringList args;

    // An error whose whole text is given.
    static Error Message(const QString& text) {
        return Error{ErrorCode::Message, QString(), {text}};
    }
    // An error with its number, the field it concerns and the values of its text.
    static Error Of(ErrorCode code, const QString& field = QString(), QStringList args = {}) {
        return Error{code, field, std::move(args)};
    }

    QString Text() const;
    bool operator==(const Error&) const = default;
};

// The number as the command line prints it in JSON: 0 for a text without a number.
inline int CodeNumber(ErrorCode code) {
    return int(code);
}
