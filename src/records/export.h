// Records kept in files: the export document and the local API's discovery file `api.json`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "records/settings.h"
#include "records/task.h"

namespace orvane {

// The one version of the export document there is; an import refuses any other.
inline constexpr std::uint32_t kExportVersion = 1;

struct ExportPayload {
    std::uint32_t version = kExportVersion;
    std::string exported_at;
    Settings settings;
    std::vector<Task> tasks;

    bool operator==(const ExportPayload&) const = default;
};

struct ApiDiscoveryFile {
    std::string host;
    std::uint16_t port = 0;
    std::string token;
    std::uint32_t pid = 0;
    std::string version;

    bool operator==(const ApiDiscoveryFile&) const = default;
};

// One whole JSON document each; errors carry a position.
Result<ExportPayload> deserialize_export_payload(std::string_view text);
Result<ApiDiscoveryFile> deserialize_api_discovery_file(std::string_view text);

// Pretty forms (two-space indentation, keys in declaration order), as the files hold them.
std::string export_payload_to_pretty(const ExportPayload& payload);
std::string api_discovery_file_to_pretty(const ApiDiscoveryFile& file);
void serialize_export_payload_pretty(const ExportPayload& payload, std::string& out,
                                     int indent_level = 0);

}  // namespace orvane
