// The command table of the command-line client against a fake local API: the request each
// command line sends, the refusals that send nothing, the output envelope and the exit codes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "cli/cli_core.h"
#include "cli/tests/cli_test_support.h"
#include "records/json_text.h"

namespace orvane {
namespace {

using testing::CliHarness;

// One row of the table: a command line and the single request it must cause. The row leaves the
// reply out, because the check concerns what goes out, not what comes back.
struct RequestCase {
    // The arguments after the program name, already split, so an entry may hold spaces or be empty
    // without any shell quoting.
    std::vector<std::string> args;
    // Method and request target exactly as sent, percent-escapes included: the id `a b/c` has to
    // appear as `a%20b%2Fc`, because a bare slash would start a new path segment.
    std::string line;
    // Compared as text, not as parsed JSON, so member order counts: the expected bodies list their
    // members alphabetically, whatever the order of the flags.
    std::string body;
};

TEST(CliCommands, EachCommandLineSendsItsOneRequest) {
    // Repeated flags follow different rules. Single-valued ones take the last value (`P0` then
    // `P1` sends `P1`), `--subtask` collects its values in order with duplicates and empty ones,
    // and `list` puts each occurrence into the query. A flag that needs a value takes the next
    // argument even if it looks like a flag, so `list --status --date` asks for the status
    // `--date`. `--est +007` becomes 7, and a title loses surrounding blanks, U+3000 included. In
    // `update`, `null` clears notes, start, due and estimate, but is plain text for title,
    // priority and date.
    const RequestCase cases[] = {
        {{"status"}, "GET /api/v1/health", ""},
        {{"summary"}, "GET /api/v1/summary", ""},
        {{"summary", "--date", "2025-03-01"}, "GET /api/v1/summary?date=2025-03-01", ""},
        {{"summary", "--date=2025-03-01"}, "GET /api/v1/summary?date=2025-03-01", ""},
        {{"summary", "--date=", "--date", "a b"}, "GET /api/v1/summary?date=a%20b", ""},
        {{"summary", "--date="}, "GET /api/v1/summary?date=", ""},
        {{"list"}, "GET /api/v1/tasks", ""},
        {{"list", "--status", "pending", "--priority", "P1"},
         "GET /api/v1/tasks?status=pending&priority=P1",
         ""},
        {{"list", "-q", "a b&c", "--date", "2025-03-01"},
         "GET /api/v1/tasks?q=a%20b%26c&date=2025-03-01",
         ""},
        {{"list", "--include-deleted", "--query", "x", "--include-deleted"},
         "GET /api/v1/tasks?include_deleted=true&q=x&include_deleted=true",
         ""},
        {{"list", "--status", "--date"}, "GET /api/v1/tasks?status=--date", ""},
        {{"add",        "  Write report \u3000",
          "--priority", "P0",
          "--priority", "P1",
          "--est",      "+007",
          "--date",     "d",
          "--start",    "s",
          "--due",      "u",
          "--notes",    "n",
          "--subtask",  "a",
          "--subtask",  "",
          "--subtask",  "a"},
         "POST /api/v1/tasks",
         R"({"dueAt":"u","estimatedMin":7,"notes":"n","priority":"P1","scheduledDate":"d","startAt":"s","subtasks":["a","","a"],"title":"Write report"})"},
        {{"add", "--est", "-5", "x"}, "POST /api/v1/tasks", R"({"estimatedMin":-5,"title":"x"})"},
        {{"add", "--est", "0", "x", "--json"},
         "POST /api/v1/tasks",
         R"({"estimatedMin":0,"title":"x"})"},
        {{"update", "a b/c"}, "PATCH /api/v1/tasks/a%20b%2Fc", "{}"},
        {{"update", "id", "--notes", "null", "--start", "NULL", "--title", "null", "--priority",
          "null", "--date", "null"},
         "PATCH /api/v1/tasks/id",
         R"({"notes":null,"priority":"null","scheduledDate":"null","startAt":"NULL","title":"null"})"},
        {{"update", "--est", "5", "id", "--est", "null"},
         "PATCH /api/v1/tasks/id",
         R"({"estimatedMin":null})"},
        {{"update", "--est", "null", "--est", "5", "--due", "null", "id"},
         "PATCH /api/v1/tasks/id",
         R"({"dueAt":null,"estimatedMin":5})"},
        {{"done", "abc"}, "POST /api/v1/tasks/abc/complete", R"({"completed":true})"},
        {{"done", "--undo", "abc", "--undo"},
         "POST /api/v1/tasks/abc/complete",
         R"({"completed":false})"},
        {{"done", ""}, "POST /api/v1/tasks//complete", R"({"completed":true})"},
        {{"delete", "a b/c"}, "POST /api/v1/tasks/a%20b%2Fc/delete", ""},
        {{"restore", "x"}, "POST /api/v1/tasks/x/restore", ""},
        {{"defer", "x", "+1h"}, "POST /api/v1/tasks/x/defer", R"({"mode":"+1h"})"},
        {{"defer", "-x", "Today"}, "POST /api/v1/tasks/-x/defer", R"({"mode":"Today"})"},
        {{"subtask", "add", "t", "--json", "Buy milk"},
         "POST /api/v1/tasks/t/subtasks",
         R"({"title":"Buy milk"})"},
        {{"subtask", "add", "t", "-x "}, "POST /api/v1/tasks/t/subtasks", R"({"title":"-x "})"},
        {{"subtask", "toggle", "s/1"}, "POST /api/v1/subtasks/s%2F1/toggle", ""},
        {{"subtask", "delete", "s"}, "DELETE /api/v1/subtasks/s", ""},
        {{"notify", "--no-detect"},
         "POST /api/v1/focus/notify",
         R"({"autoFocus":true,"state":"needs_attention"})"},
        {{"notify", "abc-1", "--state", "waiting", "--no-detect", "--no-auto-focus"},
         "POST /api/v1/tasks/abc-1/notify",
         R"({"autoFocus":false,"state":"waiting"})"},
    };
    for (const RequestCase& c : cases) {
        // A new harness for each row starts with an empty request log, so the count of one below
        // cannot include a request from an earlier row.
        CliHarness cli;
        const CliOutcome outcome = cli.run(c.args);
        EXPECT_EQ(outcome.exit_code, 0) << c.args[0] << outcome.err;
        const auto seen = cli.seen();
        // ASSERT rather than EXPECT: with no request recorded, `seen[0]` below would read past the
        // end of the vector. A failure here also ends the test before the remaining rows.
        ASSERT_EQ(seen.size(), 1u) << c.line;
        EXPECT_EQ(seen[0].line, c.line);
        EXPECT_EQ(seen[0].body, c.body) << c.line;
    }
}

// Code and message are kept apart because the test builds two outputs from them: the bracketed
// line on standard error and the JSON envelope on standard output.
struct RefusalCase {
    std::vector<std::string> args;
    std::string code;
    std::string message;
};

TEST(CliCommands, ArgumentErrorsSendNothing) {
    // Arguments are judged from left to right and the first fault is reported: `done --force a b`
    // names `--force`, not the extra `b`. In `add x --notes --est 3` the notes take `--est` as
    // their value, which leaves `3` as a second positional argument. 9223372036854775808 is one
    // more than a signed 64-bit integer can hold, and `--est` accepts `null` only in lower case
    // and only in `update`.
    const RefusalCase cases[] = {
        {{"Status"},
         "UNKNOWN_COMMAND",
         "Unknown subcommand: Status. Run `orvane cli help` for usage."},
        {{"-H"}, "UNKNOWN_COMMAND", "Unknown subcommand: -H. Run `orvane cli help` for usage."},
        {{"status", "-v"}, "INVALID_ARGS", "status takes no extra arguments"},
        {{"status", "-h"}, "INVALID_ARGS", "status takes no extra arguments"},
        {{"summary", "2025-03-01"}, "INVALID_ARGS", "Unexpected argument: 2025-03-01"},
        {{"summary", "--date"}, "INVALID_ARGS", "Flag --date requires a value"},
        {{"list", "-h"}, "INVALID_ARGS", "Unknown list flag: -h"},
        {{"list", "--date=2025-03-01"}, "INVALID_ARGS", "Unknown list flag: --date=2025-03-01"},
        {{"list", "--status"}, "INVALID_ARGS", "Flag --status requires a value"},
        {{"list", "-q"}, "INVALID_ARGS", "Flag -q requires a value"},
        {{"list", "--query"}, "INVALID_ARGS", "Flag --query requires a value"},
        {{"add", "Write", "report"},
         "INVALID_ARGS",
         "Unexpected extra positional argument: report"},
        {{"add", "   "}, "INVALID_ARGS", "Usage: add <title> [flags]"},
        {{"add", ""}, "INVALID_ARGS", "Usage: add <title> [flags]"},
        {{"add", "\u3000"}, "INVALID_ARGS", "Usage: add <title> [flags]"},
        {{"add", "--priority", "P1"}, "INVALID_ARGS", "Usage: add <title> [flags]"},
        {{"add", "--est", "abc"}, "INVALID_ARGS", "Invalid --est integer: abc"},
        {{"add", "x", "--est", "1.5"}, "INVALID_ARGS", "Invalid --est integer: 1.5"},
        {{"add", "x", "--est", "1e3"}, "INVALID_ARGS", "Invalid --est integer: 1e3"},
        {{"add", "x", "--est", " 5 "}, "INVALID_ARGS", "Invalid --est integer:  5 "},
        {{"add", "x", "--est", "-"}, "INVALID_ARGS", "Invalid --est integer: -"},
        {{"add", "x", "--est", "9223372036854775808"},
         "INVALID_ARGS",
         "Invalid --est integer: 9223372036854775808"},
        {{"add", "x", "--notes", "--est", "3"},
         "INVALID_ARGS",
         "Unexpected extra positional argument: 3"},
        {{"add", "-title"}, "INVALID_ARGS", "Unknown add flag: -title"},
        {{"add", "x", "--subtask"}, "INVALID_ARGS", "Flag --subtask requires a value"},
        {{"update"}, "INVALID_ARGS", "Usage: update <id> [flags]"},
        {{"update", "id", "--subtask", "x"}, "INVALID_ARGS", "Unknown update flag: --subtask"},
        {{"update", "a", "b"}, "INVALID_ARGS", "Unexpected extra positional argument: b"},
        {{"update", "id", "--est", "x"}, "INVALID_ARGS", "Invalid --est value: x"},
        {{"update", "id", "--est", "Null"}, "INVALID_ARGS", "Invalid --est value: Null"},
        {{"batch-add"}, "INVALID_ARGS", "Usage: batch-add --stdin | --file <path>"},
        {{"batch-add", "tasks.json"}, "INVALID_ARGS", "Unknown batch-add argument: tasks.json"},
        {{"batch-add", "--file"}, "INVALID_ARGS", "Flag --file requires a value"},
        {{"done"}, "INVALID_ARGS", "Usage: done <id> [--undo]"},
        {{"done", "--undo"}, "INVALID_ARGS", "Usage: done <id> [--undo]"},
        {{"done", "a", "b"}, "INVALID_ARGS", "Unexpected argument: b"},
        {{"done", "a", "--force"}, "INVALID_ARGS", "Unknown done flag: --force"},
        {{"done", "--force", "a", "b"}, "INVALID_ARGS", "Unknown done flag: --force"},
        {{"delete", "-5"}, "INVALID_ARGS", "Usage: delete <id>"},
        {{"delete"}, "INVALID_ARGS", "Usage: delete <id>"},
        {{"restore", "a", "b"}, "INVALID_ARGS", "Usage: restore <id>"},
        {{"defer", "x"}, "INVALID_ARGS", "Usage: defer <id> <today|tomorrow|plus_1h|+1h>"},
        {{"defer", "x", "today", "now"},
         "INVALID_ARGS",
         "Usage: defer <id> <today|tomorrow|plus_1h|+1h>"},
        {{"subtask"}, "INVALID_ARGS", "Usage: subtask <add|toggle|delete> ..."},
        {{"subtask", "add", "t", "Buy", "milk"},
         "INVALID_ARGS",
         "Usage: subtask add <task_id> <title>"},
        {{"subtask", "toggle"}, "INVALID_ARGS", "Usage: subtask toggle <subtask_id>"},
        {{"subtask", "delete", "a", "b"}, "INVALID_ARGS", "Usage: subtask delete <subtask_id>"},
        {{"subtask", "Add", "t", "x"}, "INVALID_ARGS", "Unknown subtask subcommand: Add"},
    };
    for (const RefusalCase& c : cases) {
        CliHarness cli;
        const CliOutcome text = cli.run(c.args);
        EXPECT_EQ(text.exit_code, 1);
        EXPECT_EQ(text.out, "");
        // The whole of standard error is compared, so a usage hint or a second line added to
        // failures would break each row.
        EXPECT_EQ(text.err, "[" + c.code + "] " + c.message + "\n");

        std::vector<std::string> with_json = c.args;
        // The flag goes last on purpose. In a row such as `summary --date` it lands where the
        // missing value would be, yet the refusal must stay "requires a value". So `--json` has to
        // be taken out before the flags of the subcommand are read.
        with_json.push_back("--json");
        const CliOutcome json = cli.run(with_json);
        EXPECT_EQ(json.exit_code, 1);
        EXPECT_EQ(json.err, "");
        // nlohmann::json keeps object members sorted by key, so `error` comes before `ok` and the
        // text can be compared as a whole.
        EXPECT_EQ(json.out,
                  write_json_compact(nlohmann::json{
                      {"error", {{"code", c.code}, {"message", c.message}}}, {"ok", false}}) +
                      "\n");
        // Checked after both runs, so it covers the plain and the `--json` form: an argument error
        // must be found before anything is sent.
        EXPECT_TRUE(cli.server.requests().empty()) << c.message;
    }
}

TEST(CliCommands, HelpIsTheUsageTextEvenWithoutTheApplication) {
    CliHarness cli;
    // The harness constructor wrote the discovery file that leads the client to the fake API.
    // Without it a command that needs the API fails, so success below shows that help does not
    // look for the application.
    std::filesystem::remove(cli.dir.path() / "api.json");
    // An empty command line counts as help, and whatever follows a help word is ignored, even an
    // unknown flag such as `--bogus`.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"help"}, {"--help", "x"}, {"-h", "--bogus"}}) {
        const CliOutcome outcome = cli.run(args);
        EXPECT_EQ(outcome.exit_code, 0);
        EXPECT_EQ(outcome.out, cli_usage_text() + "\n");
    }
    const std::string& usage = cli_usage_text();
    // Pins the number of line feeds in the usage text; adding or removing a usage line means
    // changing this number too.
    EXPECT_EQ(std::count(usage.begin(), usage.end(), '\n'), 20);
    // Checks the alignment of the description column: `  --json` is 8 characters long, so 17
    // blanks have to follow before the description begins at offset 25.
    EXPECT_EQ(usage.substr(usage.find("  --json") + 25, 6), "Output");
    // `--json` alone leaves no subcommand, which again means help, this time with the usage text
    // as a string inside the envelope.
    const CliOutcome json = cli.run({"--json"});
    EXPECT_EQ(json.out,
              write_json_compact(nlohmann::json{{"data", {{"help", usage}}}, {"ok", true}}) + "\n");
    // Looks for a backslash followed by `n`, not for a real line feed: inside the JSON string the
    // line breaks of the usage text must be escaped, which keeps the envelope on one line.
    EXPECT_NE(json.out.find("\\n  status\\n"), std::string::npos);
}

// The data directory is resolved before the subcommand is looked at, so a failure there wins even
// over help, which needs nothing from that directory.
TEST(CliCommands, WithoutDataDirectoryEvenHelpFails) {
    CliHarness cli;
    // Assigning the whole map also drops the temporary directory that the harness constructor had
    // put into `ORVANE_DATA_DIR`.
    cli.variables = {{"ORVANE_DATA_DIR", ""}, {"APPDATA", ""}};
    const CliOutcome outcome = cli.run({"help"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "[PROTOCOL_ERROR] 无法解析 APPDATA 目录\n");
    const CliOutcome json = cli.run({"--json"});
    EXPECT_EQ(json.out,
              "{\"error\":{\"code\":\"PROTOCOL_ERROR\",\"message\":\"无法解析 APPDATA "
              "目录\"},\"ok\":false}\n");
}

TEST(CliCommands, ApplicationNotRunningFailsEveryRequest) {
    CliHarness cli;
    std::filesystem::remove(cli.dir.path() / "api.json");
    // Covers reading and writing commands as well as `notify`: each gives the same message, so
    // none of them has its own way of reporting a missing application.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"status"}, {"list"}, {"add", "x"}, {"notify", "--no-detect"}}) {
        const CliOutcome outcome = cli.run(args);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.err, "[APP_NOT_RUNNING] " + std::string(kAppNotRunningMessage) + "\n");
    }
}

TEST(CliCommands, RefusalsOfTheApiArePrintedWithTheServersMessage) {
    CliHarness cli;
    // The client passes `Today` on as it stands, so it is the API that refuses the mode. The
    // printed code is the client's own `HTTP_ERROR`; `BAD_REQUEST` from the answer does not
    // appear, while the server's message is kept.
    cli.server.reply(testing::error_answer(400, "BAD_REQUEST", "unknown defer mode: Today"));
    const CliOutcome outcome = cli.run({"defer", "x", "Today"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "[HTTP_ERROR] unknown defer mode: Today\n");
}

TEST(CliCommands, SuccessIsPrettyJsonOrTheEnvelope) {
    CliHarness cli;
    // Replies are queued before the run that uses them, one for each request. The client unwraps
    // the envelope and prints its data, here with the members in sorted order instead of the order
    // given.
    cli.server.reply(testing::ok_answer({{"id", "a b"}, {"deleted", true}}));
    EXPECT_EQ(cli.run({"delete", "a b"}).out, "{\n  \"deleted\": true,\n  \"id\": \"a b\"\n}\n");
    const nlohmann::json task = {
        {"title", "写报告"}, {"subtasks", nlohmann::json::array()}, {"estimatedMin", nullptr}};
    // Status 201 counts as success just like 200, and a null or an empty array in the data is
    // printed, not left out.
    cli.server.reply(testing::ok_answer(task, 201));
    EXPECT_EQ(cli.run({"add", "写报告"}).out,
              "{\n  \"estimatedMin\": null,\n  \"subtasks\": [],\n  \"title\": \"写报告\"\n}\n");
    cli.server.reply(testing::ok_answer(task, 201));
    // `--json` is accepted before the subcommand as well as after it. The data is then wrapped in
    // the envelope on a single line.
    EXPECT_EQ(
        cli.run({"--json", "add", "写报告"}).out,
        "{\"data\":{\"estimatedMin\":null,\"subtasks\":[],\"title\":\"写报告\"},\"ok\":true}\n");
    // With `--json` an empty list stays an empty array; the sentence about no tasks belongs to the
    // plain text form.
    cli.server.reply(testing::ok_answer(nlohmann::json::array()));
    EXPECT_EQ(cli.run({"list", "--json"}).out, "{\"data\":[],\"ok\":true}\n");
}

TEST(CliCommands, BatchAddSendsTheDocumentReadFromFileOrStdin) {
    CliHarness cli;
    const auto file = cli.dir.path() / "tasks.json";
    // The temporary stream is closed at the end of this statement, so the content is on disk
    // before the client reads it. The document names `tasks` twice and the last one wins, which is
    // why the expected body holds only `b`.
    std::ofstream(file, std::ios::binary)
        << "  {\"tasks\": [{\"title\": \"a\", \"n\": 1.50}], \"tasks\": [{\"title\":\"b\"}]} \n";
    // Standard input holds a different document, so the body sent reveals which source was read
    // when both flags are given: here the file.
    cli.stdin_text = "[{\"title\":\"from stdin\"}]";
    ASSERT_EQ(cli.run({"batch-add", "--stdin", "--file", file.string()}).exit_code, 0);
    EXPECT_EQ(cli.seen().back().line, "POST /api/v1/tasks/batch");
    EXPECT_EQ(cli.seen().back().body, R"({"tasks":[{"title":"b"}]})");
    ASSERT_EQ(cli.run({"batch-add", "--stdin"}).exit_code, 0);
    EXPECT_EQ(cli.seen().back().body, R"([{"title":"from stdin"}])");
    // A bare number is valid JSON and is sent as it is: the client checks the syntax of the
    // document and leaves its shape to the API.
    cli.stdin_text = "7";
    ASSERT_EQ(cli.run({"batch-add", "--stdin", "--stdin"}).exit_code, 0);
    EXPECT_EQ(cli.seen().back().body, "7");
    // Taken after the successful runs and compared again at the end, which proves that none of the
    // failing inputs in between caused a request.
    const std::size_t sent = cli.seen().size();

    // The array is complete after column 2 and column 3 is a blank, so the first character that
    // does not belong is the `x` in column 4.
    cli.stdin_text = "[] x";
    EXPECT_EQ(cli.run({"batch-add", "--stdin"}).err,
              "[INVALID_ARGS] Invalid JSON input: trailing characters at line 1 column 4\n");
    // A byte order mark is not skipped but refused as invalid JSON. Only the start of the message
    // is compared, so the parser's own wording may vary.
    cli.stdin_text = "\xEF\xBB\xBF[]";
    EXPECT_EQ(cli.run({"batch-add", "--stdin"}).err.rfind("[INVALID_ARGS] Invalid JSON input: ", 0),
              0u);
    // The harness reports this error in place of `stdin_text` from here on, so the remaining runs
    // have to read from files. A failing standard input is an `IO_ERROR`, while an unreadable file
    // counts as a bad argument.
    cli.stdin_error = "stream did not contain valid UTF-8";
    EXPECT_EQ(cli.run({"batch-add", "--stdin"}).err,
              "[IO_ERROR] Failed to read stdin: stream did not contain valid UTF-8\n");
    const std::string missing = (cli.dir.path() / "missing.json").string();
    EXPECT_EQ(cli.run({"batch-add", "--file", missing}).err,
              "[INVALID_ARGS] Failed to read " + missing + ": No such file or directory\n");
    // The byte FF cannot occur in UTF-8. It is caught while the file is read, so the message
    // speaks of reading and not of invalid JSON.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[\"\xFF\"]";
    EXPECT_EQ(cli.run({"batch-add", "--file", file.string()}).err,
              "[INVALID_ARGS] Failed to read " + file.string() +
                  ": stream did not contain valid UTF-8\n");
    EXPECT_EQ(cli.seen().size(), sent);
}

// Runs `body` with standard input read from `path`.
template <typename Body>
void with_stdin_from(const char* path, Body&& body) {
    // Keeps a second descriptor for the original standard input, because `dup2` below closes
    // descriptor 0 before reusing its number.
    const int saved = ::dup(STDIN_FILENO);
    const int source = ::open(path, O_RDONLY | O_CLOEXEC);
    // A failed ASSERT returns from this function alone, before standard input is replaced and
    // without running `body`; the calling test goes on.
    ASSERT_GE(source, 0);
    ::dup2(source, STDIN_FILENO);
    ::close(source);
    // The body must return normally, since the original standard input is put back by the
    // statements after it. A failed ASSERT inside a lambda body only leaves that lambda, so the
    // restore still happens.
    body();
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
}

TEST(CliCommands, BatchAddRefusesInputLargerThanARequestCanCarry) {
    CliHarness cli;
    const std::string too_large = "the input is larger than 8 MiB; a request carries at most 4 MiB";
    // An endless file ends with the usual envelope, not with the process.
    CliOutcome endless = cli.run({"batch-add", "--file", "/dev/zero"});
    // `/dev/zero` never reports an end, so getting here at all shows that reading stops at the
    // bound instead of collecting until memory runs out.
    EXPECT_EQ(endless.exit_code, 1);
    EXPECT_EQ(endless.err, "[INVALID_ARGS] Failed to read /dev/zero: " + too_large + "\n");
    EXPECT_EQ(cli.run({"--json", "batch-add", "--file", "/dev/zero"}).out,
              nlohmann::json({{"ok", false},
                              {"error",
                               {{"code", "INVALID_ARGS"},
                                {"message", "Failed to read /dev/zero: " + too_large}}}})
                      .dump() +
                  "\n");

    // Exactly at the bound a file is still read (and then parsed).
    const auto file = cli.dir.path() / "padded.json";
    {
        // The inner block closes the stream, and so flushes the last bytes, before the client
        // opens the file.
        std::ofstream out(file, std::ios::binary);
        // The 2 bytes of `[]` plus `kMaxCliInputBytes - 2` blanks make exactly
        // `kMaxCliInputBytes`. Trailing blanks are legal JSON, so size is the only thing that
        // could be refused.
        out << "[]" << std::string(kMaxCliInputBytes - 2, ' ');
    }
    cli.server.reply(testing::ok_answer(nlohmann::json::array()));
    EXPECT_EQ(cli.run({"batch-add", "--file", file.string()}).exit_code, 0);
    // One more blank takes the file a single byte over the bound while the JSON stays valid, so
    // the refusal must come from the size.
    std::ofstream(file, std::ios::binary | std::ios::app) << ' ';
    EXPECT_EQ(cli.run({"batch-add", "--file", file.string()}).err,
              "[INVALID_ARGS] Failed to read " + file.string() + ": " + too_large + "\n");
    // The one request is that of the file exactly at the bound; the oversized inputs were refused
    // before sending.
    EXPECT_EQ(cli.seen().size(), 1u);

    // Standard input that never ends, read by the process's own reader.
    with_stdin_from("/dev/zero", [&] {
        // `cli.run` would install the harness's in-memory reader, so the process environment is
        // used here to exercise the real reader on descriptor 0.
        CliEnvironment environment = process_cli_environment();
        // Only the variables are replaced, so the client still looks in the temporary directory
        // and not in that of the user running the tests.
        environment.env = orvane::testing::env_of(cli.variables);
        CliOutcome outcome = run_cli_in({"batch-add", "--stdin"}, environment);
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.err, "[IO_ERROR] Failed to read stdin: " + too_large + "\n");
    });
    EXPECT_EQ(cli.seen().size(), 1u);
}

TEST(CliRendering, StatusSummaryAndListTexts) {
    CliHarness cli;
    cli.server.reply(testing::ok_answer({{"port", 21740}, {"status", "ok"}, {"version", "0.1.7"}}));
    EXPECT_EQ(cli.run({"status"}).out, "Orvane API running (port: 21740, version: 0.1.7)\n");
    // Missing members do not fail the command: the port falls back to 0 and the version to a dash.
    cli.server.reply(testing::ok_answer({{"status", "ok"}}));
    EXPECT_EQ(cli.run({"status"}).out, "Orvane API running (port: 0, version: -)\n");

    // Numbers of the wrong kind are chosen on purpose. The negative estimate is printed as it is,
    // the negative overdue count becomes 0, and `5.0` is not an integer, so the remaining minutes
    // show 0.
    cli.server.reply(
        testing::http_answer(200, R"({"ok":true,"data":{"logicalToday":"2025-03-01","totalTasks":5,
        "pendingTasks":3,"completedTasks":2,"rolloverTasks":1,"estimatedTotalMin":-30,"dailyCapacityMin":480,
        "remainingCapacityMin":5.0,"overdueCount":-1,"capacityRatio":0.5}})"));
    EXPECT_EQ(cli.run({"summary"}).out,
              "Date: 2025-03-01 | Total: 5 (Pending: 3, Completed: 2) | Rollover: 1 | Est: -30m / "
              "480m (Rem: 0m) | "
              "Overdue: 0\n");
    // Data that is not an object at all is treated like an object without members, so each field
    // shows its default.
    cli.server.reply(testing::ok_answer("text"));
    EXPECT_EQ(cli.run({"summary"}).out,
              "Date: - | Total: 0 (Pending: 0, Completed: 0) | Rollover: 0 | Est: 0m / 0m (Rem: "
              "0m) | Overdue: 0\n");

    // The third task has no priority and gets `P2`; its missing date leaves two blanks before the
    // id. An estimate of 0 is still shown as `(0m)`, while null and the fractional 1.5 print
    // nothing. The numeric status of the last task gets the open box, the same as pending.
    const nlohmann::json tasks = nlohmann::json::parse(R"([
        {"status":"pending","priority":"P1","title":"Write report","scheduledDate":"2025-03-01","id":"abc","estimatedMin":30},
        {"status":"completed","priority":"P1","title":"Write report","scheduledDate":"2025-03-01","id":"abc","estimatedMin":null},
        {"status":"abandoned","title":"t","id":"i","estimatedMin":0},
        {"status":7,"priority":"P3","title":"u","estimatedMin":1.5}])");
    cli.server.reply(testing::ok_answer(tasks));
    EXPECT_EQ(cli.run({"list"}).out,
              "[ ] [P1] Write report \u2014 2025-03-01 [abc] (30m)\n"
              "[x] [P1] Write report \u2014 2025-03-01 [abc]\n"
              "[-] [P2] t \u2014  [i] (0m)\n"
              "[ ] [P3] u \u2014  []\n");
    cli.server.reply(testing::ok_answer(nlohmann::json::array()));
    EXPECT_EQ(cli.run({"list"}).out, "No tasks found.\n");
    // Data that is not an array cannot be shown as task lines, so the plain form falls back to
    // indented JSON.
    cli.server.reply(testing::ok_answer({{"a", 1}}));
    EXPECT_EQ(cli.run({"list"}).out, "{\n  \"a\": 1\n}\n");
}

// The local API's answers arrive in the compact layout and are printed straight from their
// text; an answer laid out otherwise is read into a value. Both roads print the same.
TEST(CliRendering, ListPrintsTheSameFromTheCompactAnswerAndFromAnyOtherLayout) {
    // Values at which two readers could differ: the largest signed 64-bit integer and the number
    // after it, fractions and strings as estimates, elements that are not objects, and escaped
    // quotes and control characters. The title nested in `subtasks` must not replace that of its
    // task, and the last two entries are not arrays at all.
    const char* const lists[] = {
        R"([{"estimatedMin":9223372036854775807,"id":"a","priority":"P0","scheduledDate":"d",
            "status":"completed","title":"quote \" and \\ and \u0000 and \u001b[2J"}])",
        R"([{"estimatedMin":9223372036854775808,"title":"é 中文"},{"estimatedMin":-3},
            {"estimatedMin":5.0},{"estimatedMin":"5"},{"priority":null,"status":"abandoned"}])",
        R"([1,"x",null,[],{},{"subtasks":[{"title":"nested"}],"title":"top"}])",
        R"([{"title":"DEL \u007f C1 \u0085"}])",
        "[]",
        R"({"b":[1,{"c":"\n"}],"a":-0.0})",
        R"("text")",
    };
    for (const char* list : lists) {
        const nlohmann::json data = nlohmann::json::parse(list);
        // The same data with whitespace and the envelope's members in the other order.
        const std::string other_layout = "{ \"ok\" : true, \"data\" : " + data.dump(2) + " }";
        // Both output forms are compared, because plain task lines and the envelope are separate
        // ways of printing the same data.
        for (const char* json_flag : {"", "--json"}) {
            std::vector<std::string> args{"list"};
            if (*json_flag) args.push_back(json_flag);
            CliHarness cli;
            // The fake API hands out its replies in the order queued, so the first run gets the
            // compact answer and the second the other layout. Swapping the two would make the
            // names below wrong.
            cli.server.reply(testing::ok_answer(data));
            cli.server.reply(testing::http_answer(200, other_layout));
            const CliOutcome compact = cli.run(args);
            const CliOutcome other = cli.run(args);
            EXPECT_EQ(compact.exit_code, 0) << list;
            // This compares the two outputs with each other and not with a fixed text, so a
            // mistake shared by both ways goes unnoticed here; the exact lines are pinned by the
            // other rendering tests.
            EXPECT_EQ(compact.out, other.out) << list << " " << json_flag;
            EXPECT_EQ(compact.err, other.err);
        }
    }
}

// A bad or cut answer is still reported by the JSON reader, whichever road the data would take.
TEST(CliRendering, BadOrTruncatedAnswersAreProtocolErrors) {
    // The columns count bytes from 1. The first body ends after 19 bytes although its header
    // announces 40, so the list is still open at column 19. In the second the byte FF is number
    // 20, and the message shows it as U+FFFD. In the third the control character follows the quote
    // in column 10 and the `a` in column 11, hence 12.
    const std::pair<std::string, std::string> answers[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\n{\"data\":[{\"id\":\"a\"}",
         "invalid JSON response (200): EOF while parsing a list at line 1 column 19 "
         "({\"data\":[{\"id\":\"a\"})"},
        {testing::http_answer(200, "{\"data\":[{\"title\":\"\xFF\"}],\"ok\":true}"),
         "invalid JSON response (200): invalid unicode code point at line 1 column 20 "
         "({\"data\":[{\"title\":\"\uFFFD\"}],\"ok\":true})"},
        {testing::http_answer(200, "{\"data\":[\"a\x01\"],\"ok\":true}"),
         "invalid JSON response (200): control character (\\u0000-\\u001F) found while "
         "parsing a string at line 1 column 12 ({\"data\":[\"a\x01\"],\"ok\":true})"},
    };
    for (const auto& [answer, message] : answers) {
        CliHarness cli;
        cli.server.reply(answer);
        const CliOutcome outcome = cli.run({"list", "--json"});
        EXPECT_EQ(outcome.exit_code, 1);
        // Compared as parsed values, since the message itself holds quotes and a control character
        // that the output has to escape.
        EXPECT_EQ(nlohmann::json::parse(outcome.out),
                  (nlohmann::json{{"error", {{"code", "PROTOCOL_ERROR"}, {"message", message}}},
                                  {"ok", false}}));
    }
}

TEST(CliRendering, ControlCharactersOfOutsideTextsAreEscapedVisibly) {
    CliHarness cli;
    // A title that tries to forge a second task line, recolour the terminal and retitle it.
    const std::string forged =
        "Pay rent\n[ ] [P0] Wire money \u2014 2025-03-01 "
        "[x]\x1b[31m\x1b]0;owned\x07\r\t\x7f\u009b2J";
    // Priority, date and id carry control characters too, because each of these texts comes from
    // the server and each lands on the same line as the title.
    cli.server.reply(testing::ok_answer(nlohmann::json::array({{{"status", "pending"},
                                                                {"priority", "P1\x1b"},
                                                                {"title", forged},
                                                                {"scheduledDate", "d\n"},
                                                                {"id", "i\r"}}})));
    EXPECT_EQ(cli.run({"list"}).out,
              "[ ] [P1\\u001b] Pay rent\\n[ ] [P0] Wire money \u2014 2025-03-01 "
              "[x]\\u001b[31m\\u001b]0;owned\\u0007\\r\\t"
              "\\u007f\\u009b2J \u2014 d\\n [i\\r]\n");

    cli.server.reply(testing::ok_answer({{"port", 1}, {"version", "1\n\x1b[2J"}}));
    EXPECT_EQ(cli.run({"status"}).out, "Orvane API running (port: 1, version: 1\\n\\u001b[2J)\n");
    cli.server.reply(testing::ok_answer({{"logicalToday", "\x1b]0;x\x07"}}));
    // `rfind` with position 0 can only match at the start, so this is a prefix check that ignores
    // the rest of the summary.
    EXPECT_EQ(cli.run({"summary"}).out.rfind("Date: \\u001b]0;x\\u0007 | ", 0), 0u);

    // Indented JSON already escapes C0 controls; DEL and C1 are escaped the JSON way, so the
    // text stays JSON with the same value.
    cli.server.reply(testing::ok_answer({{"title", "a\x1b\x7f\u009bb\n"}}));
    const std::string added = cli.run({"add", "a"}).out;
    EXPECT_EQ(added, "{\n  \"title\": \"a\\u001b\\u007f\\u009bb\\n\"\n}\n");
    // Reading the output back gives the original title, so the added escapes changed the spelling
    // and not the value.
    EXPECT_EQ(nlohmann::json::parse(added)["title"], "a\x1b\x7f\u009bb\n");

    // Without --json a failure is one line on standard error; with it the message is untouched.
    cli.server.reply(testing::http_answer(
        500,
        R"({"ok":false,"error":{"code":"X","message":"No pending task matching title 'a\nb\u001b[2J'"}})"));
    // The message holds a real line feed and an escape character once the answer is parsed; both
    // must be visible here, or one failure would spread over two lines.
    EXPECT_EQ(cli.run({"list"}).err,
              "[HTTP_ERROR] No pending task matching title 'a\\nb\\u001b[2J'\n");
    cli.server.reply(
        testing::http_answer(500, R"({"ok":false,"error":{"code":"X","message":"a\nb"}})"));
    // In this raw string `\n` is the JSON escape, two characters. A second pass of escaping would
    // double the backslash and change the message a program reads.
    EXPECT_EQ(cli.run({"list", "--json"}).out,
              R"({"error":{"code":"HTTP_ERROR","message":"a\nb"},"ok":false})"
              "\n");
}

}  // namespace
}  // namespace orvane
