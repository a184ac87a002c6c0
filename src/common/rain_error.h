#pragma once

#include "common/error.h"

#include <stdexcept>

// The one exception of the calculations, used inside a library; across a library's boundary an
// error travels as a Result. Its message is shown to the user after "出错：", so it is plain text
// in the user's language; what() holds the same text in UTF-8 for logs and tests.
class RainError : public std::runtime_error {
public:
    explicit RainError(const QString& message) : RainError(Error::Message(message)) {}
    explicit RainError(Error error)
        : std::runtime_error(error.Text().toStdString()), error_(std::move(error)),
          message_(error_.Text()) {}
    const QString& message() const { return message_; }
    const Error& error() const { return error_; }
    ErrorCode code() const { return error_.code; }

private:
    Error error_;
    QString message_;
};
