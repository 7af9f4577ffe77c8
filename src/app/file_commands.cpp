// Bodies of `export_to_file`, `import_from_file` and `save_share_image`.
#include "app/file_commands.h"

#include <exception>
#include <system_error>
#include <utility>

#include "api_server/local_api.h"
#include "app/app_events.h"
#include "app/shell_parts.h"
#include "common/file_io.h"
#include "common/try.h"
#include "common/unicode_text.h"
#include "config/main_window.h"
#include "shell/tray_menu.h"

namespace orvane {

namespace {

// The dialog's answer as a local path; `step` names the error ("invalid export path").
Result<std::optional<std::string>> chosen_path(const Result<std::optional<ChosenFile>>& answer,
                                               std::string_view step) {
    // There are three outcomes: an error, an empty optional when the user chose nothing, and a
    // path. Callers have to test the outer result before the inner optional.
    if (!answer) return fail(answer.error());
    if (!*answer) return std::optional<std::string>();
    // A chosen file may have only a URI. With the step "invalid import path" and a URI U, the
    // error reads "invalid import path: U is not a local file".
    if (!(*answer)->path) {
        return fail(std::string(step) + ": " + (*answer)->uri + " is not a local file");
    }
    return std::optional<std::string>(*(*answer)->path);
}

// Runs a body that waits on a dialog; should it throw, the error names the task.
template <typename Work>
auto blocking_task(std::string_view failure, Work&& work) -> decltype(work()) {
    // Errors that the work returns pass through unchanged; only exceptions get the prefix. Since
    // the return type is that of the work, fail() has to convert to it.
    try {
        return work();
    } catch (const std::exception& error) {
        return fail(std::string(failure) + ": " + error.what());
    } catch (...) {
        return fail(std::string(failure) + ": unknown error");
    }
}

FileDialogRequest request_of(std::string filter, std::string extension, std::string name) {
    // Filter, extension and name are all strings filled in by position, so their order must match
    // the struct.
    return FileDialogRequest{"", std::move(filter), std::move(extension), std::move(name),
                             std::string(kMainWindowLabel)};
}

}  // namespace

CommandResult export_to_file(DbGuard& db, FileDialogs& dialogs, const std::string& format,
                             const std::string& logical_today) {
    // Only the exact text "md" selects Markdown; any other format, "MD" included, exports JSON.
    const bool markdown = format == "md";
    // The lambda bounds the lock: the content is built under it, and the lock is released before
    // the dialog opens. The file therefore holds the data as it was before the user picked a name.
    Result<std::string> content = [&]() -> Result<std::string> {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        return markdown ? (*lock)->daily_summary_markdown(logical_today)
                        : (*lock)->export_payload();
    }();
    if (!content) return fail(content.error());
    const FileDialogRequest request =
        markdown ? request_of("Markdown", "md", "Orvane-" + logical_today + ".md")
                 : request_of("JSON", "json", "Orvane-backup-" + logical_today + ".json");

    auto saved =
        blocking_task("export dialog task failed", [&]() -> Result<std::optional<std::string>> {
            auto path = chosen_path(dialogs.save_file(request), "invalid export path");
            // Returning `path` here covers both an error and a cancelled dialog, so nothing is
            // written in either case.
            if (!path || !*path) return path;
            if (auto written = replace_file(**path, *content); !written) {
                return fail("write export file: " + written.error());
            }
            return path;
        });
    if (!saved) return fail(saved.error());
    // A cancelled dialog is a success answered with null; a finished export answers with its path.
    if (!*saved) return CommandValue(nullptr);
    return CommandValue(**saved);
}

CommandResult import_from_file(AppContext& app, DbGuard& db) {
    auto text =
        blocking_task("import dialog task failed", [&]() -> Result<std::optional<std::string>> {
            auto path =
                chosen_path(app.desktop.file_dialogs().open_file(request_of("JSON", "json", "")),
                            "invalid import path");
            if (!path || !*path) return path;
            auto read = read_file_bounded(**path, kMaxImportBytes);
            // An invalid_input error from the bounded read is reported as a file over the limit.
            // The shift by 20 turns bytes into MiB: 10485760 >> 20 is 10.
            if (!read && read.error().kind() == ErrorKind::invalid_input) {
                return fail(ErrorKind::invalid_input, "read import file: the file is larger than " +
                                                          std::to_string(kMaxImportBytes >> 20) +
                                                          " MiB, the most an import reads");
            }
            if (!read) return fail("read import file: " + read.error());
            // Checked before the store is locked, so a file in another encoding never reaches
            // import_payload.
            if (!is_valid_utf8(*read)) return fail("read import file: the file is not valid UTF-8");
            return std::optional<std::string>(std::move(*read));
        });
    if (!text) return fail(text.error());
    // Cancelling answers 0 and returns before any event is sent.
    if (!*text) return CommandValue(std::uint64_t{0});

    // Declared outside the lambda because the steps that use it run after the lock is gone.
    std::optional<Settings> settings;
    Result<std::size_t> imported = [&]() -> Result<std::size_t> {
        auto lock = db.lock();
        if (!lock) return fail(db_lock_poisoned_error());
        // A failed import leaves the lambda here, so neither settings nor events follow from it.
        ORVANE_TRY(count, (*lock)->import_payload(**text));
        // The backup's settings as the store normalised them; unreadable, nothing follows them.
        if (auto read = (*lock)->get_settings()) settings = std::move(*read);
        return count;
    }();
    if (!imported) return fail(imported.error());

    // Released DbState first: the local API's restart and the tray take their own locks.
    if (settings) {
        // The server may be absent, so both the lookup and its pointer are tested. The restart's
        // result is dropped on purpose: the import is already stored and still counts as done.
        if (auto api = app.api_server.get(); api && *api) (void)start_api_server(**api, *settings);
        refresh_tray_menu(*app.shell_parts->context, settings->window_mode, std::nullopt,
                          settings->shortcut_quick_capture);
        emit_settings_updated(*app.events, *settings);
    }
    // Outside the settings branch, so the pages hear of the import even when the settings could
    // not be read back.
    emit_tasks_updated(*app.events);
    return CommandValue(static_cast<std::uint64_t>(*imported));
}

CommandResult save_share_image(FileDialogs& dialogs, const std::optional<std::string>& bytes_base64,
                               const std::optional<std::vector<std::uint8_t>>& bytes,
                               const std::string& default_name) {
    std::vector<std::uint8_t> image;
    // Base64 wins when both forms are given. Decoding comes before the dialog, so bad data is
    // refused before the user is asked for a name.
    if (bytes_base64) {
        ORVANE_TRY(decoded, decode_base64(*bytes_base64));
        image = std::move(decoded);
    } else if (bytes) {
        image = *bytes;
    } else {
        return fail("missing image data");
    }
    auto saved =
        blocking_task("save share image task failed", [&]() -> Result<std::optional<std::string>> {
            auto path = chosen_path(dialogs.save_file(request_of("PNG Image", "png", default_name)),
                                    "invalid share image path");
            if (!path || !*path) return path;
            // Only a view of the bytes; `image` outlives it because blocking_task runs the work
            // before it returns.
            const std::string_view data(reinterpret_cast<const char*>(image.data()), image.size());
            if (auto written = replace_file(**path, data); !written) {
                return fail("write share image: " + written.error());
            }
            return path;
        });
    if (!saved) return fail(saved.error());
    if (!*saved) return CommandValue(nullptr);
    return CommandValue(**saved);
}

// Collects 6 bits per character and emits a byte once 8 are pending. For "TWFu", T and W (19, 22)
// make 1238 with 12 bits pending; 1238 >> 4 gives 77, and the 4 bits left over start the next
// byte, 97; u completes 110.
Result<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t bits = 0;
    int pending = 0;
    for (unsigned char c : text) {
        int value;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            // Skipped wherever they occur, not just at the end. "TWE=" yields two bytes, and the 2
            // bits left over are dropped without an error.
            value = 63;
        } else if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '=') {
            continue;
        } else {
            // `c` is printed as a number: '-' gives "invalid base64 byte: 45".
            return fail("invalid base64 byte: " + std::to_string(c));
        }
        // Old bits fall off the top of the unsigned value harmlessly, as at most 12 low bits are
        // still needed.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        pending += 6;
        if (pending >= 8) {
            pending -= 8;
            out.push_back(static_cast<std::uint8_t>((bits >> pending) & 0xff));
        }
    }
    return out;
}

}  // namespace orvane
