// Random identifiers drawn from libuuid, which reads the operating system's random source.
#include "common/uuid.h"

#include <uuid/uuid.h>

namespace orvane {

std::string new_uuid_v4() {
    uuid_t bytes;
    uuid_generate_random(bytes);
    char text[37];
    uuid_unparse_lower(bytes, text);
    return std::string(text, 36);
}

std::string new_token_hex() {
    std::string token;
    token.reserve(32);
    for (char c : new_uuid_v4()) {
        if (c != '-') token.push_back(c);
    }
    return token;
}

}  // namespace orvane
