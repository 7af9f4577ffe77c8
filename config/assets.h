// The packed web pages: the build-time asset table, its lookups and the serving rules.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One file of the built pages, stored as a single Brotli stream.
struct PackedEntry {
    std::string_view key;  // URL path, beginning with "/"
    const unsigned char* data;
    std::size_t size;
};

// Further hash sources of one HTML page (its inline scripts).
struct PageHashes {
    std::string_view page;
    std::span<const std::string_view> hashes;
};

// Static read-only data; entries and page hashes sorted by key in byte order,
// script hashes sorted in byte order.
struct AssetTable {
    std::span<const PackedEntry> entries;
    std::span<const std::string_view> script_hashes;
    std::span<const PageHashes> page_hashes;
};

// The table the build generated from the front-end's output folder.
const AssetTable& packed_asset_table();

// Decompressed bytes of the entry whose key equals `path` byte for byte; nothing when no
// key matches or its stream does not decompress.
std::optional<std::string> packed_asset(const AssetTable& table, std::string_view path);
std::optional<std::string> packed_asset(std::string_view path);

// Every script hash of the build followed by the page's own hashes.
std::vector<std::string> page_script_hashes(const AssetTable& table, std::string_view page_path);
std::vector<std::string> page_script_hashes(std::string_view page_path);

struct ServedAsset {
    std::string key;  // the table key that answered
    std::string bytes;
    std::string content_type;
};

// Answers a page request: the query and fragment are not part of the path; one trailing "/"
// is dropped; an empty path means "index.html"; then the path, path + ".html",
// path + "/index.html" and finally "/index.html" are tried. Nothing when all are missing.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view request_path);

std::string_view content_type_for(std::string_view path);

// Decompresses one Brotli stream; nothing when the stream is damaged.
std::optional<std::string> brotli_decompress(std::span<const unsigned char> stream);

}  // namespace orvane
