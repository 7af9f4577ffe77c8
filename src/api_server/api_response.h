// What every route of the local API answers: the JSON envelope, the status and the change mark,
// plus the small helpers the router and the routes share (decoding, flags).
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.h"

namespace orvane {

struct ApiResponse {
    nlohmann::json body;  // {"data":…,"ok":true} or {"error":{"code":…,"message":…},"ok":false}
    std::uint16_t status = 200;
    bool changed = false;  // only successful answers set it
    // The envelope already written as compact text, when a route writes it straight (a read
    // whose answer is kept and shared between requests, say); it is sent in place of `body`. An
    // answer that changes something and carries it keeps in `body` what its change events read.
    std::shared_ptr<const std::string> text;
};

ApiResponse ok_response(std::uint16_t status, nlohmann::json data, bool changed);
// The success envelope around data already written as compact JSON text.
std::string ok_envelope_text(std::string_view data_text);
// An unchanged success whose envelope is written: the exchange sends these bytes as they are.
ApiResponse written_response(std::uint16_t status, std::shared_ptr<const std::string> envelope);
ApiResponse error_response(std::uint16_t status, std::string_view code, std::string_view message);
// The answer a store error calls for by its kind: not found → 404 NOT_FOUND, invalid input →
// 400 BAD_REQUEST, anything else → 500 INTERNAL_ERROR. The text is the message unchanged.
ApiResponse db_error_response(const Error& store_error);

// "%XX" with two hex digits becomes that byte; a lone "%" stays; "+" becomes a space only when
// asked. The result is read as UTF-8 with invalid sequences replaced by U+FFFD.
enum class PlusAsSpace { no, yes };
std::string percent_decode(std::string_view text, PlusAsSpace plus);

// "1" and "true" in any ASCII case; everything else is false.
bool parse_bool_flag(std::string_view text);

}  // namespace orvane
