#pragma once

#include <QString>
#include <stdexcept>

// The one exception of the calculations. Its message is shown to the user after "出错：", so it is
// plain text in the user's language; what() holds the same text in UTF-8 for logs and tests.
class RainError : public std::runtime_error {
public:
    explicit RainError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};
