// Errors are values: every fallible operation returns a value or a human-readable error text.
#pragma once

#include <string>

#include <tl/expected.hpp>

namespace orvane {

template <typename T>
using Result = tl::expected<T, std::string>;

using Status = tl::expected<void, std::string>;

inline tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected<std::string>(std::move(text));
}

}  // namespace orvane
