#pragma once

#include "common/rain_error.h"

#include <utility>
#include <variant>

// The answer of a step that can fail: a value, or the error that says why there is none. Every
// boundary between the program's libraries that can fail answers with one, so a caller cannot
// mistake a failure for an empty value.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(state_); }

    // The value, or the error thrown as RainError: for code inside a module that already reports
    // its failures by exception.
    const T& ValueOrThrow() const& {
        if (!ok())
            throw RainError(error());
        return value();
    }

private:
    std::variant<T, Error> state_;
};

// The answer of a step that can fail and has no value.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};
