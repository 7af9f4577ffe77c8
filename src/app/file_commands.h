// Export to JSON or Markdown and import from JSON through the file dialogs, and the share image
// saved as a PNG. Each runs off the main thread: the dialogs wait for the user there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_context.h"
#include "platform/commands.h"
#include "platform/desktop_services.h"

namespace orvane {

// The largest backup an import reads. Reading a backup takes several times its size in memory
// while it is parsed and written; far past the largest store a person keeps, a file this size
// still imports without the machine running short of memory.
inline constexpr std::size_t kMaxImportBytes = std::size_t{64} << 20;

// The day plan in Markdown when `format` is exactly "md", else the whole data as JSON, written
// to the file the user chose; its path, or null when the dialog was cancelled. DbState is held
// only while the content is built, never while the dialog is open.
CommandResult export_to_file(DbGuard& db, FileDialogs& dialogs, const std::string& format,
                             const std::string& logical_today);

// Reads the chosen JSON backup, merges its tasks and takes its settings; then, without the
// store lock, the local API, the tray and every window follow the imported settings. The count
// of imported tasks; 0 when the dialog was cancelled.
CommandResult import_from_file(AppContext& app, DbGuard& db);

// Saves the image bytes (base64 text or a list of byte values) to the file the user chose; its
// path, or null when cancelled.
CommandResult save_share_image(FileDialogs& dialogs, const std::optional<std::string>& bytes_base64,
                               const std::optional<std::vector<std::uint8_t>>& bytes,
                               const std::string& default_name);

// Standard base64: blanks, line breaks and "=" are skipped wherever they stand, any other byte
// outside the alphabet fails with "invalid base64 byte: {}" (its value), left-over bits are
// dropped.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace orvane
