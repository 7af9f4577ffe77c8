// Lookups over the generated asset table and the page-serving rules.
#include "config/assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace orvane {

// Answers page requests from a table of Brotli streams held in memory. serve_asset turns a request
// path into candidate keys, find_entry looks each one up by binary search, and brotli_decompress
// unpacks the stream anew on every call, as no result is cached. A missing key and a stream that
// fails to unpack both come back as nullopt. The caller's table is only read, and its entries must
// be sorted by key.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (state == nullptr) return std::nullopt;
    std::string out;
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    char buffer[64 * 1024];
    // The decoder gets the whole stream at once, so this loop only drains output, 64 KiB a round.
    // A truncated stream ends it by asking for more input.
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        std::uint8_t* next_out = reinterpret_cast<std::uint8_t*>(buffer);
        std::size_t available_out = sizeof buffer;
        result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                               &next_out, nullptr);
        out.append(buffer, sizeof buffer - available_out);
    }
    // Bytes left over after a finished stream also count as damage.
    bool complete = result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0;
    BrotliDecoderDestroyInstance(state);
    if (!complete) return std::nullopt;
    return out;
}

namespace {

const PackedEntry* find_entry(const AssetTable& table, std::string_view path) {
    auto it = std::lower_bound(table.entries.begin(), table.entries.end(), path,
                               [](const PackedEntry& e, std::string_view p) { return e.key < p; });
    // lower_bound gives the first key not less than the path, so a missing path lands on its
    // neighbour or the end.
    if (it == table.entries.end() || it->key != path) return nullptr;
    return &*it;
}

}  // namespace

std::optional<std::string> packed_asset(const AssetTable& table, std::string_view path) {
    const PackedEntry* entry = find_entry(table, path);
    if (entry == nullptr) return std::nullopt;
    return brotli_decompress({entry->data, entry->size});
}

std::vector<std::string> page_script_hashes(const AssetTable& table, std::string_view page_path) {
    std::vector<std::string> out(table.script_hashes.begin(), table.script_hashes.end());
    // Pages are compared one by one; an unknown page gets just the shared hashes.
    for (const PageHashes& page : table.page_hashes) {
        if (page.page == page_path) out.insert(out.end(), page.hashes.begin(), page.hashes.end());
    }
    return out;
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path) {
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    if (!path.empty() && path.back() == '/') path.remove_suffix(1);
    std::string base = path.empty() ? std::string("index.html") : std::string(path);
    // "/notes/?a=1" tries "/notes", "/notes.html", "/notes/index.html", then "/index.html". For
    // "/" the base is "index.html"; with keys that begin with "/", the last candidate answers.
    const std::string candidates[] = {base, base + ".html", base + "/index.html", "/index.html"};
    for (const std::string& key : candidates) {
        if (find_entry(table, key) == nullptr) continue;
        // A damaged stream counts as missing: try the next candidate.
        if (auto bytes = packed_asset(table, key)) {
            // The type follows the key found, so "/notes" answered by "/notes.html" is sent as
            // HTML.
            return ServedAsset{key, std::move(*bytes), std::string(content_type_for(key))};
        }
    }
    return std::nullopt;
}

std::string_view content_type_for(std::string_view path) {
    struct Kind {
        std::string_view suffix, type;
    };
    static constexpr Kind kKinds[] = {{".html", "text/html; charset=utf-8"},
                                      {".js", "text/javascript; charset=utf-8"},
                                      {".css", "text/css; charset=utf-8"},
                                      {".png", "image/png"},
                                      {".svg", "image/svg+xml"},
                                      {".json", "application/json"},
                                      {".woff2", "font/woff2"},
                                      {".ico", "image/x-icon"},
                                      {".wav", "audio/wav"},
                                      {".mp3", "audio/mpeg"}};
    for (const Kind& kind : kKinds) {
        // The order of kinds is free: "a.json" does not end with ".js". Case matters.
        if (path.ends_with(kind.suffix)) return kind.type;
    }
    return "application/octet-stream";
}

}  // namespace orvane
