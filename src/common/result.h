// Errors are values: every fallible operation returns a value or a human-readable error text,
// and the text carries what kind of failure it is, so that callers such as the local API pick
// their answer by the kind instead of reading the words.
#pragma once

#include <string>
#include <tl/expected.hpp>
#include <utility>

namespace orvane {

enum class ErrorKind {
    internal,       // anything not named below: a failed step, an unreadable row
    not_found,      // the row asked for does not exist
    invalid_input,  // the caller's input is refused as it stands
    lock_poisoned,  // shared state left unusable by an earlier failure
};

// The error text itself (every existing use of it as a string stays as it is) and its kind.
class Error : public std::string {
  public:
    Error() = default;
    Error(std::string text, ErrorKind kind = ErrorKind::internal)  // NOLINT: implicit by design
        : std::string(std::move(text)), m_kind(kind) {}
    Error(const char* text) : std::string(text) {}  // NOLINT: implicit by design

    ErrorKind kind() const { return m_kind; }

  private:
    ErrorKind m_kind = ErrorKind::internal;
};

template <typename T>
using Result = tl::expected<T, Error>;

using Status = tl::expected<void, Error>;

// A failure of kind internal, or of the kind an error passed on already has.
inline tl::unexpected<Error> fail(std::string text) {
    return tl::unexpected<Error>(Error(std::move(text)));
}
inline tl::unexpected<Error> fail(Error error) { return tl::unexpected<Error>(std::move(error)); }
inline tl::unexpected<Error> fail(const char* text) { return fail(std::string(text)); }
inline tl::unexpected<Error> fail(ErrorKind kind, std::string text) {
    return tl::unexpected<Error>(Error(std::move(text), kind));
}

}  // namespace orvane
