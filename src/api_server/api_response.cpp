// The local API's answers and the helpers shared by the router and its routes.
#include "api_server/api_response.h"

#include "common/unicode_text.h"

namespace orvane {

using nlohmann::json;

// Answers are built either as a JSON body or as envelope text already written, and both success
// forms put "data" before "ok". Store errors are mapped to a status and code and then pass through
// error_response, so failures share one shape and never carry the change mark. The decoding
// helpers work on bytes and have no failure result: malformed escapes stay as text.
ApiResponse ok_response(std::uint16_t status, json data, bool changed) {
    json body = json::object();
    body["data"] = std::move(data);
    body["ok"] = true;
    return ApiResponse{std::move(body), status, changed, nullptr};
}

std::string ok_envelope_text(std::string_view data_text) {
    std::string text;
    // The wrapper adds 8 + 11 = 19 bytes, so the text is built without growing. The data is
    // inserted unchecked and must already be valid JSON.
    text.reserve(data_text.size() + 20);
    text += "{\"data\":";
    text += data_text;
    text += ",\"ok\":true}";
    return text;
}

ApiResponse written_response(std::uint16_t status, std::shared_ptr<const std::string> envelope) {
    ApiResponse answer;
    answer.status = status;
    answer.text = std::move(envelope);
    return answer;
}

ApiResponse error_response(std::uint16_t status, std::string_view code, std::string_view message) {
    json body = json::object();
    body["error"] = json{{"code", std::string(code)}, {"message", std::string(message)}};
    body["ok"] = false;
    return ApiResponse{std::move(body), status, false, nullptr};
}

ApiResponse db_error_response(const Error& store_error) {
    switch (store_error.kind()) {
        case ErrorKind::not_found:
            return error_response(404, "NOT_FOUND", store_error);
        case ErrorKind::invalid_input:
            return error_response(400, "BAD_REQUEST", store_error);
        case ErrorKind::lock_poisoned:
        case ErrorKind::internal:
            break;
    }
    return error_response(500, "INTERNAL_ERROR", store_error);
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string percent_decode(std::string_view text, PlusAsSpace plus) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Both digits must lie inside the text: "%41" becomes "A", while a final "%4" is kept as
        // it stands.
        if (c == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.push_back(static_cast<char>(high * 16 + low));
                // Skips the digits, so decoded bytes are not looked at again: "%2B" stays a plus
                // and "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        if (c == '+' && plus == PlusAsSpace::yes) {
            bytes.push_back(' ');
            continue;
        }
        bytes.push_back(c);
    }
    // Checked only once all bytes are joined, because one character may span several escapes, as
    // "%C3%A9" does for é.
    return utf8_lossy(bytes);
}

bool parse_bool_flag(std::string_view text) { return text == "1" || ascii_iequals(text, "true"); }

}  // namespace orvane
