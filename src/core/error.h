#pragma once
// Failures travel as values: an Error holds the user-facing (Russian) text.
// An outer step adds its context in front with ": ".
#include <expected>
#include <optional>
#include <string>
#include <utility>

namespace vantrel {

struct Error {
    std::string text;
};

// nullopt means success.
using Status = std::optional<Error>;

template <class T>
using Result = std::expected<T, Error>;

inline Error makeError(std::string text) { return Error{std::move(text)}; }

inline std::unexpected<Error> fail(std::string text) {
    return std::unexpected<Error>(Error{std::move(text)});
}

// "context: cause"
inline Error withContext(const std::string& context, const Error& cause) {
    return Error{context + ": " + cause.text};
}

}  // namespace vantrel
