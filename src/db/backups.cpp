// The day's backup with retention, the trash purge of start-up maintenance, and the backup status.
#include <algorithm>
#include <system_error>
#include <vector>

#include "common/file_io.h"
#include "common/time_format.h"
#include "common/unicode_text.h"
#include "db/database.h"
#include "records/snapshot.h"

namespace orvane {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kBackupsKept = 7;
constexpr auto kTrashAge = std::chrono::seconds{2592000};  // 30 days
constexpr std::string_view kBackupPrefix = "velloran-";
constexpr std::string_view kBackupSuffix = ".db";

// Names of the folder's backups in ascending byte order; entries that cannot be read are skipped.
Result<std::vector<std::string>> list_backups(const fs::path& dir) {
    std::error_code error;
    fs::directory_iterator entries(dir, error);
    if (error) return fail(error.message());
    std::vector<std::string> names;
    for (fs::directory_iterator end; entries != end; entries.increment(error)) {
        if (error) break;
        std::string name = entries->path().filename().string();
        if (is_backup_file_name(name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool is_backup_file_name(std::string_view name) {
    return is_valid_utf8(name) && name.starts_with(kBackupPrefix) && name.ends_with(kBackupSuffix);
}

void Database::run_maintenance() {
    const std::string cutoff = store_timestamp(now() - kTrashAge);
    (void)sql::execute(
        m_connection, "DELETE FROM tasks WHERE deleted_at IS NOT NULL AND deleted_at < ?1", cutoff);
    (void)daily_backup();
    // The purge and a first start's writes are in the database file from now on, not only in
    // its log.
    (void)checkpoint();
}

Status Database::daily_backup() {
    std::error_code error;
    fs::create_directories(m_backups_dir, error);
    if (error) return fail(step_error("create backup dir", error.message()));

    const std::string date = local_date_text(now(), zone());
    const fs::path final_path = m_backups_dir / (std::string(kBackupPrefix) + date + ".db");
    const fs::path temp_path = m_backups_dir / (std::string(kBackupPrefix) + date + ".db.tmp");

    if (!fs::exists(final_path, error) && fs::exists(m_db_path, error)) {
        fs::remove(temp_path, error);
        // The target is a bound value, so no character of the path can change the statement.
        if (auto copied = sql::execute(m_connection, "VACUUM INTO ?1", temp_path.string());
            !copied) {
            fs::remove(temp_path, error);
            return fail(step_error("vacuum backup", copied.error()));
        }
        // Synced before the rename, so a crash never leaves a final name on a partial copy.
        if (auto committed = commit_temporary_file(temp_path, final_path); !committed) {
            return fail(step_error("finalize backup rename", committed.error()));
        }
    }

    auto names = list_backups(m_backups_dir);
    if (!names) return fail(step_error("read backup dir", names.error()));
    if (names->size() > kBackupsKept) {
        for (std::size_t i = 0; i < names->size() - kBackupsKept; ++i) {
            fs::remove(m_backups_dir / (*names)[i], error);
        }
    }
    return {};
}

DbStatus Database::backup_status() const {
    DbStatus status;
    if (auto probe = sql::Statement::prepare(m_connection, "SELECT 1")) {
        auto row = probe->step();
        status.db_ok = row && *row;
    }
    // Non-UTF-8 bytes of the path are replaced by the JSON writers when the status is sent.
    status.db_path = m_db_path.string();

    std::error_code error;
    if (fs::is_directory(m_backups_dir, error)) {
        auto names = list_backups(m_backups_dir);
        if (names && !names->empty()) {
            status.backup_count = names->size();
            std::string_view newest = names->back();
            while (newest.starts_with(kBackupPrefix)) newest.remove_prefix(kBackupPrefix.size());
            while (newest.ends_with(kBackupSuffix)) newest.remove_suffix(kBackupSuffix.size());
            status.last_backup_at = std::string(newest);
        }
    }
    return status;
}

}  // namespace orvane
