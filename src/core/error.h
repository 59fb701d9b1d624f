#pragma once
// Failures travel as values: an Error holds the user-facing (Russian) text.
// An outer step adds its context in front with ": ".
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vantrel {

struct Error {
    std::string text;
};

// nullopt means success.
using Status = std::optional<Error>;

// The failing side of a Result, convertible to a Result of any type.
struct Failure {
    Error error;
};

inline Failure failure(Error error) { return Failure{std::move(error)}; }
inline Failure fail(std::string text) { return Failure{Error{std::move(text)}}; }
inline Error makeError(std::string text) { return Error{std::move(text)}; }

// "context: cause"
inline Error withContext(const std::string& context, const Error& cause) {
    return Error{context + ": " + cause.text};
}

// A value or the Error that kept it from being made. (The toolchains this
// builds with do not all offer std::expected yet.)
template <class T>
class Result {
public:
    template <class U, std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                            !std::is_same_v<std::decay_t<U>, Failure> &&
                                            !std::is_same_v<std::decay_t<U>, Result>,
                                        int> = 0>
    Result(U&& value) : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }
    T& operator*() { return std::get<0>(state_); }
    const T& operator*() const { return std::get<0>(state_); }
    T* operator->() { return &std::get<0>(state_); }
    const T* operator->() const { return &std::get<0>(state_); }
    const Error& error() const { return std::get<1>(state_); }
    template <class U>
    T value_or(U&& fallback) const {
        return has_value() ? std::get<0>(state_) : T(std::forward<U>(fallback));
    }

private:
    std::variant<T, Error> state_;
};

}  // namespace vantrel
