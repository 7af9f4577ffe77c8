// Export, import and the share image through a file dialog the test answers.
#include "app/file_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "api_server/api_server_state.h"
#include "app/tests/app_fixture.h"
#include "db/tests/ops_support_test.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Binary mode keeps every byte as stored, which the PNG check needs for its "\r\n". A file that
// cannot be opened yields an empty string rather than an error.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The stream is a temporary, so it is closed when the statement ends and the text is in the file
// before the next line runs. Existing content is truncated, and a failed write is not reported
// here.
void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs the whole set-up and then drains the events it caused, so a test that looks at events sees
// just those of the command it calls.
struct FileFixture : AppFixture {
    FileFixture() {
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(setup());
        take_events();
    }
    // Usable only after a successful set-up has filled app->db, since both dereferences assume a
    // value. The store stays owned by the application.
    DbGuard& db() { return **app->db.get(); }
    FakeFileDialogs& dialogs() { return desktop.fake_file_dialogs(); }
    fs::path out(const std::string& name) { return dir.path() / name; }
};

TEST(FileCommands, OnlyTheExactTextMdExportsTheDayPlan) {
    FileFixture f;
    ops_test::make_task(**f.db().lock(), "写周报");
    // Each row holds the format passed in, then the expected filter name, extension and suggested
    // file name. "MD" differs from "md" only in case and still expects JSON.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string>> cases = {
        {"md", "Markdown", "md", "Orvane-2025-03-01.md"},
        {"MD", "JSON", "json", "Orvane-backup-2025-03-01.json"},
        {"markdown", "JSON", "json", "Orvane-backup-2025-03-01.json"},
        {"", "JSON", "json", "Orvane-backup-2025-03-01.json"},
    };
    for (const auto& [format, filter, extension, name] : cases) {
        // The format is part of the name, so the cases do not overwrite each other. The empty
        // format writes "export-", which is read again after the loop.
        const fs::path target = f.out("export-" + format);
        f.dialogs().answer_with_path(target.string());
        auto path = export_to_file(f.db(), f.dialogs(), format, "2025-03-01");
        ASSERT_TRUE(path) << path.error();
        // The target has no extension, so equality also shows that the chosen path is used as
        // given, with nothing appended.
        EXPECT_EQ(path->value(), target.string());
        const auto asked = f.dialogs().asked().back();
        EXPECT_EQ(asked.kind, "save");
        EXPECT_EQ(asked.request.filter_name, filter) << format;
        EXPECT_EQ(asked.request.extension, extension);
        EXPECT_EQ(asked.request.default_name, name);
        EXPECT_EQ(asked.request.parent_label, "main");
        const std::string written = read_file(target);
        if (format == "md") {
            EXPECT_EQ(written, f.db().lock().value()->daily_summary_markdown("2025-03-01").value());
        } else {
            EXPECT_EQ(nlohmann::json::parse(written).at("version"), 1) << format;
        }
    }
    // The JSON content does not depend on the day it is named after.
    f.dialogs().answer_with_path(f.out("other-day").string());
    ASSERT_TRUE(export_to_file(f.db(), f.dialogs(), "json", "2030-01-01"));
    EXPECT_EQ(nlohmann::json::parse(read_file(f.out("other-day"))).at("tasks"),
              nlohmann::json::parse(read_file(f.out("export-"))).at("tasks"));
}

TEST(FileCommands, ExportCancelledOrRefusedWritesNothing) {
    FileFixture f;
    // No answer is queued, which the fake dialog treats as a cancel. A cancel is a success whose
    // value is null, not an error.
    auto cancelled = export_to_file(f.db(), f.dialogs(), "json", "2025-03-01");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->value(), nullptr);

    // Replaces an existing file.
    write_file(f.out("old.json"), std::string(100000, 'x'));
    f.dialogs().answer_with_path(f.out("old.json").string());
    ASSERT_TRUE(export_to_file(f.db(), f.dialogs(), "json", "2025-03-01"));
    // The old content was all "x", so a leading "{" can only come from the new JSON.
    EXPECT_EQ(read_file(f.out("old.json")).front(), '{');

    // A choice with a URI but no local path, as for a remote location. The error must quote the
    // URI so the user can see which choice was refused.
    f.dialogs().answer_with(std::optional<ChosenFile>(ChosenFile{std::nullopt, "sftp://host/x"}));
    EXPECT_EQ(export_to_file(f.db(), f.dialogs(), "json", "2025-03-01").error(),
              "invalid export path: sftp://host/x is not a local file");
    // The export does not create missing parent directories; the system's own error text follows
    // the prefix.
    f.dialogs().answer_with_path(f.out("missing/dir/x.json").string());
    EXPECT_EQ(export_to_file(f.db(), f.dialogs(), "json", "2025-03-01").error(),
              "write export file: No such file or directory");
    // A failure of the dialog itself is passed on without any prefix.
    f.dialogs().answer_with(fail("shell stopped"));
    EXPECT_EQ(export_to_file(f.db(), f.dialogs(), "json", "2025-03-01").error(), "shell stopped");

    f.db().poison();
    // The content is built before the dialog opens, so a store that cannot be locked must leave
    // this count unchanged. Import works the other way round and asks first.
    const auto asked = f.dialogs().asked().size();
    EXPECT_EQ(export_to_file(f.db(), f.dialogs(), "json", "2025-03-01").error(),
              "db lock poisoned");
    EXPECT_EQ(f.dialogs().asked().size(), asked);  // no dialog without content
}

// Runs `body` with files limited to `limit` bytes: a write past it fails with EFBIG, as on a full
// disk, instead of ending the process.
template <typename Body>
void with_file_size_limit(rlim_t limit, Body&& body) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Ignored before the limit is lowered, so there is no moment at which a write past it could
    // raise the signal with its default action. The limit is likewise raised again before the old
    // handler returns.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes. The hard limit stays, because an unprivileged process could not
    // raise that one again.
    rlimit limited = before;
    limited.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // A fatal assertion inside a lambda returns only from the lambda, so the limit and the handler
    // are still restored below.
    body();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, old_handler);
}

// Directory iteration has no fixed order, hence the sort. Names beginning with a dot are listed
// too, so a hidden temporary file would show up.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileCommands, AnExportThatFailsLeavesTheEarlierFileAsItWas) {
    FileFixture f;
    // Twenty tasks make the JSON longer than the 2048 bytes allowed below; with too few, the
    // export would fit and the failure would not happen.
    for (int i = 0; i < 20; ++i) ops_test::make_task(**f.db().lock(), "任务 " + std::to_string(i));
    const fs::path folder = f.out("exports");
    // A folder of its own, so that its listing holds the export and whatever the export leaves
    // behind, but none of the store's files.
    fs::create_directories(folder);
    const fs::path target = folder / "Orvane-backup.json";
    const std::string earlier = "{\"version\": 1, \"the\": \"earlier backup\"}";
    write_file(target, earlier);
    // Mode 0640 is set explicitly so the later check can tell whether a replacement took over the
    // old file's permissions.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    f.dialogs().answer_with_path(target.string());
    with_file_size_limit(2048, [&] {
        auto failed = export_to_file(f.db(), f.dialogs(), "json", "2025-03-01");
        ASSERT_FALSE(failed);
        // "File too large" is the system text for EFBIG, so this also confirms that the limit
        // caused the failure and not something earlier.
        EXPECT_EQ(failed.error(), "write export file: File too large");
    });
    EXPECT_EQ(read_file(target), earlier) << "the earlier export is untouched";
    EXPECT_THAT(names_in(folder), ElementsAre("Orvane-backup.json")) << "no temporary file left";

    // A successful export replaces the file whole and keeps its permissions.
    f.dialogs().answer_with_path(target.string());
    ASSERT_TRUE(export_to_file(f.db(), f.dialogs(), "json", "2025-03-01"));
    EXPECT_EQ(nlohmann::json::parse(read_file(target)).at("tasks").size(), 20u);
    // The mask keeps the nine read, write and execute bits, so an added permission fails the check
    // just as a lost one does.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_THAT(names_in(folder), ElementsAre("Orvane-backup.json"));

    // Through a link, the file it names is replaced and the link stays.
    fs::create_symlink(target, folder / "latest.json");
    f.dialogs().answer_with_path((folder / "latest.json").string());
    ASSERT_TRUE(export_to_file(f.db(), f.dialogs(), "md", "2025-03-01"));
    EXPECT_TRUE(fs::is_symlink(folder / "latest.json"));
    // rfind with position 0 can match only at the start, so 0 means the text begins with "#
    // Orvane". The target held JSON until now, so the Markdown must have gone through the link.
    EXPECT_EQ(read_file(target).rfind("# Orvane", 0), 0u);
}

// A backup document with the given tasks and the store's current settings changed by `change`.
std::string backup(FileFixture& f, const nlohmann::json& tasks,
                   const std::function<void(nlohmann::json&)>& change = {}) {
    // Starting from a real export gives the document the fields of a valid backup, and a test then
    // alters just the part it is about. This locks the store, so it has to run before a test
    // poisons it.
    nlohmann::json document =
        nlohmann::json::parse(f.db().lock().value()->export_payload().value());
    document["tasks"] = tasks;
    // An empty `change` leaves the settings as exported; otherwise it edits them in place before
    // the document is turned into text.
    if (change) change(document["settings"]);
    return document.dump();
}

// A pending task without subtasks. Only the id and the title vary, so a refused import can be
// traced to one of those two.
nlohmann::json task_json(const std::string& id, const std::string& title) {
    return {{"id", id},
            {"title", title},
            {"priority", "P2"},
            {"scheduledDate", "2025-03-10"},
            {"status", "pending"},
            {"isFocused", false},
            {"actualSec", 0},
            {"manualOrder", 0},
            {"createdAt", "2025-03-10T08:00:00+01:00"},
            {"updatedAt", "2025-03-10T08:00:00+01:00"},
            {"subtasks", nlohmann::json::array()}};
}

TEST(FileCommands, ImportTakesTheBackupAndEveryWindowFollows) {
    FileFixture f;
    write_file(f.out("empty.json"), backup(f, nlohmann::json::array(),
                                           [](nlohmann::json& s) { s["dailyCapacityMin"] = 300; }));
    f.dialogs().answer_with_path(f.out("empty.json").string());
    auto count = import_from_file(*f.app, f.db());
    ASSERT_TRUE(count) << count.error();
    // The result counts tasks, not changes: it is 0 here although the settings below were taken
    // over.
    EXPECT_EQ(count->value(), 0);
    EXPECT_EQ(f.db().lock().value()->get_settings()->daily_capacity_min, 300);
    // ElementsAre also fixes the order, with the settings event before the tasks event. Both are
    // sent even though the backup brings no task.
    EXPECT_THAT(f.take_events(), ElementsAre("settings-updated", "tasks-updated"));
    EXPECT_EQ(f.dialogs().asked().back().kind, "open");
    EXPECT_EQ(f.dialogs().asked().back().request.extension, "json");

    // Both elements are JSON objects, so nlohmann::json turns this list into an array and not into
    // a key and value pair.
    nlohmann::json two = {task_json("t-1", "读书"), task_json("t-2", "跑步")};
    write_file(f.out("two.json"), backup(f, two));
    f.dialogs().answer_with_path(f.out("two.json").string());
    EXPECT_EQ(import_from_file(*f.app, f.db())->value(), 2);
}

TEST(FileCommands, ImportMovesTheLocalApiToTheBackupsPort) {
    FileFixture f;
    // Taken before the import, so the check at the end asks the same server state that was seen
    // running here.
    auto api = *f.app->api_server.get();
    ASSERT_TRUE(api->running_port());
    write_file(f.out("port.json"), backup(f, nlohmann::json::array(),
                                          [](nlohmann::json& s) { s["aiApiEnabled"] = false; }));
    f.dialogs().answer_with_path(f.out("port.json").string());
    ASSERT_TRUE(import_from_file(*f.app, f.db()));
    // The backup has aiApiEnabled set to false, so the import itself must stop the running server,
    // without a restart of the application.
    EXPECT_EQ(api->running_port(), std::nullopt);
}

TEST(FileCommands, ImportCancelledOrRefusedChangesNothing) {
    FileFixture f;
    // With no answer queued the dialog is cancelled, which counts as a successful import of 0
    // tasks.
    auto cancelled = import_from_file(*f.app, f.db());
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->value(), 0);
    EXPECT_THAT(f.take_events(), IsEmpty());

    nlohmann::json tasks = nlohmann::json::array();
    for (int i = 1; i <= 10; ++i) {
        // Tasks 1 to 9 are valid and only the tenth has a title made of spaces, so the fault comes
        // last, after nine tasks that could have been stored.
        tasks.push_back(task_json("t-" + std::to_string(i), i == 10 ? "   " : "任务"));
    }
    write_file(f.out("blank.json"), backup(f, tasks));
    f.dialogs().answer_with_path(f.out("blank.json").string());
    EXPECT_EQ(import_from_file(*f.app, f.db()).error(), "导入失败：备份中存在空 ID 或空标题的任务");
    // A count of 0 rather than 9 shows that an import is all or nothing.
    EXPECT_EQ(ops_test::count_of(**f.db().lock(), "SELECT COUNT(*) FROM tasks"), 0);
    EXPECT_THAT(f.take_events(), IsEmpty());

    // The byte 0xE9 is "é" in Latin-1 but starts a longer sequence in UTF-8, which the quote after
    // it breaks off.
    write_file(f.out("latin1.json"), "{\"version\":1,\"title\":\"caf\xe9\"}");
    f.dialogs().answer_with_path(f.out("latin1.json").string());
    EXPECT_EQ(import_from_file(*f.app, f.db()).error(),
              "read import file: the file is not valid UTF-8");
    // Past the bound the file is refused before it is read, whatever it holds.
    write_file(f.out("huge.json"), "{");
    // Growing the file fills it with zero bytes up to one byte past the bound, the smallest size
    // that must be refused. The content is not valid JSON, so a parse error here would mean the
    // file had been read.
    fs::resize_file(f.out("huge.json"), kMaxImportBytes + 1);
    f.dialogs().answer_with_path(f.out("huge.json").string());
    EXPECT_EQ(import_from_file(*f.app, f.db()).error(),
              "read import file: the file is larger than 64 MiB, the most an import reads");
    f.dialogs().answer_with_path(f.out("nowhere.json").string());
    EXPECT_EQ(import_from_file(*f.app, f.db()).error(),
              "read import file: No such file or directory");
    f.dialogs().answer_with(
        std::optional<ChosenFile>(ChosenFile{std::nullopt, "smb://nas/b.json"}));
    EXPECT_EQ(import_from_file(*f.app, f.db()).error(),
              "invalid import path: smb://nas/b.json is not a local file");

    // The lock is taken only after the dialog: a poisoned store still lets the user choose.
    write_file(f.out("ok.json"), backup(f, nlohmann::json::array()));
    f.dialogs().answer_with_path(f.out("ok.json").string());
    // Poisoned only now, because backup() needed the lock to build the file above.
    f.db().poison();
    EXPECT_EQ(import_from_file(*f.app, f.db()).error(), "db lock poisoned");
    EXPECT_THAT(f.take_events(), IsEmpty());
}

TEST(ShareImage, Base64IsDecodedAsTheSymbolsSay) {
    // Each symbol adds six bits, and bits that do not fill a byte are dropped. "AAE=" gives 0, 0
    // and 4, that is 18 bits: the bytes 0 and 1 with two bits left. A lone "Q" has too few bits
    // for a byte. In "QQ==QQ" four symbols of value 16 make 24 bits: 65, 4, 16.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"AAE=", {0, 1}},
        {"A A\nE=", {0, 1}},
        {"Q", {}},
        {"QQ", {65}},
        {"QQ==QQ", {65, 4, 16}},  // "=" is skipped: text after it still decodes
        {"/+8=", {0xff, 0xef}},
        {"", {}},
    };
    for (const auto& [text, bytes] : cases) {
        auto decoded = decode_base64(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(*decoded, bytes) << text;
    }
    // The number is the decimal value of the first byte refused. In the data URL the letters of
    // "data" are valid symbols, so the colon, 58, is the first to fail. The URL-safe symbol "-" is
    // refused as 45.
    for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
             {"AA*", "invalid base64 byte: 42"},
             {"data:image/png;base64,AAE=", "invalid base64 byte: 58"},
             {"AA-_", "invalid base64 byte: 45"}}) {
        EXPECT_EQ(decode_base64(text).error(), error);
    }
}

TEST(ShareImage, SavedBytesAreThePagesOnes) {
    testing::TempDir dir;
    FakeFileDialogs dialogs;
    EXPECT_EQ(save_share_image(dialogs, std::nullopt, std::nullopt, "a.png").error(),
              "missing image data");
    EXPECT_EQ(save_share_image(dialogs, std::string("AA*"), std::nullopt, "a.png").error(),
              "invalid base64 byte: 42");
    // Neither missing nor undecodable data opens a dialog: the image is checked before the user is
    // asked for a place.
    EXPECT_THAT(dialogs.asked(), IsEmpty());

    const fs::path target = dir.path() / "share.png";
    dialogs.answer_with_path(target.string());
    auto saved =
        save_share_image(dialogs, std::string("iVBORw0KGgo="), std::nullopt, "orvane-7d.png");
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->value(), target.string());
    // The text decodes to the eight bytes that begin every PNG file. Nothing checks for a complete
    // image, so this signature alone is saved.
    EXPECT_EQ(read_file(target), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(dialogs.asked().back().request.filter_name, "PNG Image");
    EXPECT_EQ(dialogs.asked().back().request.extension, "png");
    EXPECT_EQ(dialogs.asked().back().request.default_name, "orvane-7d.png");

    // Byte values, when no base64 text comes.
    dialogs.answer_with_path(target.string());
    ASSERT_TRUE(save_share_image(dialogs, std::nullopt, std::vector<std::uint8_t>{1, 2, 255}, "b"));
    // The same target held eight bytes before, so equality with three also shows that no tail of
    // the older file remains.
    EXPECT_EQ(read_file(target), std::string("\x01\x02\xff", 3));

    const fs::path untouched = dir.path() / "never.png";
    // The earlier answers are used up, so this dialog is cancelled. Valid image data then still
    // ends in success with a null value.
    auto cancelled = save_share_image(dialogs, std::string("AAE="), std::nullopt, "c.png");
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->value(), nullptr);
    EXPECT_FALSE(fs::exists(untouched));
    dialogs.answer_with(std::optional<ChosenFile>(ChosenFile{std::nullopt, "mtp://phone/x.png"}));
    EXPECT_EQ(save_share_image(dialogs, std::string("AAE="), std::nullopt, "c.png").error(),
              "invalid share image path: mtp://phone/x.png is not a local file");
    dialogs.answer_with_path((dir.path() / "no/such/dir.png").string());
    EXPECT_EQ(save_share_image(dialogs, std::string("AAE="), std::nullopt, "c.png").error(),
              "write share image: No such file or directory");
}

}  // namespace
}  // namespace orvane
