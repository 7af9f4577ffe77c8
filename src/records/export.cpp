// The export document and the discovery file of the local API: pretty writers and readers.
#include "records/export.h"

#include "records/record_fields.h"

namespace orvane {

Result<ExportPayload> deserialize_export_payload(std::string_view text) {
    return read_json_document<ExportPayload>(text);
}

Result<ApiDiscoveryFile> deserialize_api_discovery_file(std::string_view text) {
    return read_json_document<ApiDiscoveryFile>(text);
}

std::string export_payload_to_pretty(const ExportPayload& payload) {
    return to_pretty_json(payload);
}

std::string api_discovery_file_to_pretty(const ApiDiscoveryFile& file) {
    return to_pretty_json(file);
}

void serialize_export_payload_pretty(const ExportPayload& payload, std::string& out,
                                     int indent_level) {
    Codec<ExportPayload>::write_pretty(out, payload, indent_level);
}

}  // namespace orvane
