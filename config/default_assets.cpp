// Lookups in the build's own asset table; compiled with the generated table it reads.
#include "config/assets.h"

namespace orvane {

std::optional<std::string> packed_asset(std::string_view path) {
    return packed_asset(packed_asset_table(), path);
}

std::vector<std::string> page_script_hashes(std::string_view page_path) {
    return page_script_hashes(packed_asset_table(), page_path);
}

}  // namespace orvane
