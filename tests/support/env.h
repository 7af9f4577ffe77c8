// A fixed environment for code that reads variables through an `EnvLookup`.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "common/data_dir.h"

namespace orvane::testing {

// Looks names up in `values`; an empty value reads as unset, as it does in the process
// environment.
inline EnvLookup env_of(std::map<std::string, std::string> values) {
    return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
        const auto found = values.find(name);
        if (found == values.end() || found->second.empty()) return std::nullopt;
        return found->second;
    };
}

}  // namespace orvane::testing
