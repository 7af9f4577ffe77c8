// Random identifiers: record ids and the local API's bearer token.
#pragma once

#include <string>

namespace orvane {

// A random (version 4) UUID, hyphenated, 36 lower-case characters.
std::string new_uuid_v4();

// The 128 bits of a random (version 4) UUID as 32 lower-case hex digits.
std::string new_token_hex();

}  // namespace orvane
