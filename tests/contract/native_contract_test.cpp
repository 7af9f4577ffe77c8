// The native side's contract with the pages, written to web/src/contract/native-contract.json
// (committed, read by the pages' suites): the settings keys in their declared order, the keys of
// the local API's integration info, every event name the native side sends, the slot keys of the
// shortcut status, the store's error texts the pages match, and every command of the command
// table with the keys of the page arguments it decodes. The test fails when the committed file
// differs; ORVANE_UPDATE_CONTRACT=1 rewrites it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/command_table.h"
#include "common/event_names.h"
#include "db/store_errors.h"
#include "records/ai_squad.h"
#include "records/json_text.h"
#include "records/settings.h"
#include "state/window_state.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = ORVANE_SOURCE_DIR;
const fs::path kContractFile = kSourceRoot / "web/src/contract/native-contract.json";

std::string contract_text() {
    nlohmann::json contract = nlohmann::json::object();
    contract["settingsKeys"] = nlohmann::json::array();
    for (std::string_view key : settings_keys()) contract["settingsKeys"].push_back(key);
    contract["events"] = nlohmann::json::array();
    for (std::string_view name : kAllEventNames) contract["events"].push_back(name);
    contract["aiIntegrationInfoKeys"] = nlohmann::json::array();
    for (std::string_view key : ai_integration_info_keys()) {
        contract["aiIntegrationInfoKeys"].push_back(key);
    }
    // The keys of the shortcut status ("get_shortcut_status"), in slot order.
    contract["shortcutSlots"] = nlohmann::json::array();
    for (std::string_view key : kShortcutSlotKeys) contract["shortcutSlots"].push_back(key);
    contract["storeErrors"] = nlohmann::json::object();
    for (const auto& error : store_error::kMatchedByPages) {
        contract["storeErrors"][std::string(error.name)] = error.text;
    }
    contract["commands"] = nlohmann::json::object();
    for (const CommandRow& row : command_table()) {
        nlohmann::json keys = nlohmann::json::array();
        for (std::string_view key : row.argument_keys) keys.push_back(key);
        contract["commands"][std::string(row.name)] = std::move(keys);
    }
    return write_json_pretty(contract) + "\n";
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(NativeContract, TheCommittedFileIsTheOneTheNativeSideWrites) {
    const std::string expected = contract_text();
    const char* update = std::getenv("ORVANE_UPDATE_CONTRACT");
    if (update != nullptr && std::string(update) == "1") {
        fs::create_directories(kContractFile.parent_path());
        std::ofstream(kContractFile, std::ios::binary | std::ios::trunc) << expected;
    }
    EXPECT_EQ(read_file(kContractFile), expected)
        << kContractFile << " is out of date: run this test with ORVANE_UPDATE_CONTRACT=1 and "
        << "commit the file";
}

TEST(NativeContract, NamesAreListedOnce) {
    const std::set<std::string_view> events(std::begin(kAllEventNames), std::end(kAllEventNames));
    EXPECT_EQ(events.size(), std::size(kAllEventNames));
    const auto keys = settings_keys();
    EXPECT_EQ(std::set<std::string_view>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(keys.front(), "opacity");
}

// Senders name their events from the one list: no source outside the tests sends a literal.
TEST(NativeContract, NoSenderSpellsAnEventNameOfItsOwn) {
    const std::regex literal_send(R"(\bemit(_text|_record)?\s*\(\s*")");
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / "src")) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file()) continue;
        if (path.extension() != ".cpp" && path.extension() != ".h") continue;
        if (path.string().find("/tests/") != std::string::npos) continue;
        std::istringstream lines(read_file(path));
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            EXPECT_FALSE(std::regex_search(line, literal_send))
                << path.lexically_relative(kSourceRoot).string() << ":" << number << ": " << line;
        }
    }
}

}  // namespace
}  // namespace orvane
