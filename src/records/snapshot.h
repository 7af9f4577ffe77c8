// The day's snapshot (result of `get_snapshot`) and the database status inside it; written only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/settings.h"
#include "records/task.h"

namespace orvane {

struct DbStatus {
    bool db_ok = false;
    std::string db_path;
    std::optional<std::string> last_backup_at;  // "YYYY-MM-DD" of the newest backup
    std::uint64_t backup_count = 0;

    bool operator==(const DbStatus&) const = default;
};

struct Snapshot {
    std::string logical_today;
    std::vector<Task> today_tasks;
    std::vector<Task> rollover_tasks;
    std::vector<Task> upcoming_tasks;
    std::int64_t today_focused_sec = 0;
    Settings settings;
    DbStatus backup_status;

    bool operator==(const Snapshot&) const = default;
};

void serialize_db_status_json(const DbStatus& status, std::string& out);
// Compact text, keys in declaration order (logicalToday first, backupStatus last).
std::string snapshot_to_json(const Snapshot& snapshot);

}  // namespace orvane
