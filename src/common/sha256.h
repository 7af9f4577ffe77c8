// SHA-256 digests and standard Base64, for the pages' script hash sources.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);

// Standard Base64 alphabet with '=' padding.
std::string base64_encode(std::string_view bytes);

// "'sha256-" + Base64 of the digest + "'": a content security policy hash source.
std::string sha256_hash_source(std::string_view bytes);

}  // namespace orvane
