#pragma once

#include <string>
#include <utility>
#include <variant>

namespace runtime {

// The kind of failure, for callers that act on the cause; they never compare the wording.
enum class ErrorCode {
    Failed,               // nothing finer is told apart
    NotFound,             // a file, asset or program that does not exist
    InvalidValue,         // a text that does not read as the value it stands for (address, version)
    InvalidArgument,      // a page call's argument that is missing or of the wrong type
    InvalidMessage,       // a page message that is not a call
    TooDeep,              // a page message nested beyond the limit
    InvalidConfiguration, // compiled-in settings or permissions that do not fit together
    Unavailable,          // something the program needs is missing from this system
    SystemError,          // the operating system refused, with its own reason as the message
};

// An error travelling as a value across a boundary: what failed, in words a user can read,
// and its kind.
struct Error {
    std::string message;
    ErrorCode code = ErrorCode::Failed;
};

// A small expected-like carrier: either a value or an Error.
template <class T> class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    [[nodiscard]] const Error& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, Error> state_;
};

template <> class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)), ok_(false) {}

    [[nodiscard]] bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    [[nodiscard]] const Error& error() const { return error_; }

  private:
    Error error_;
    bool ok_ = true;
};

} // namespace runtime
