// What the clients print for the application's own task lists, byte for byte: the command-line
// client's text and JSON output and the MCP server's reply line, for no task, one task and many,
// with Unicode, quotes, backslashes and control characters in every text field. The expected
// outputs are held as their lengths and SHA-256 digests, so a change to how the clients read and
// write their answers cannot change a single byte of what they print.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "api_client/tests/fake_api_server.h"
#include "cli/run_cli.h"
#include "common/sha256.h"
#include "mcp_server/mcp_server.h"
#include "records/json_text.h"
#include "records/task.h"
#include "support/env.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using testing::FakeApiServer;
using testing::TempDir;

// Texts that exercise every road of the writers and renderers: plain ASCII, CJK, a four-byte
// character, combining marks, the JSON escapes, C0 and C1 controls, DEL and a long text.
const std::vector<std::string>& tricky_texts() {
    static const std::vector<std::string> texts = {
        "Write report",
        "写报告 – 季度总结",
        "quote \" backslash \\ slash / end",
        "controls \x01\x1b[31mred\x1b[0m\x7f",
        "C1 \u0085 next line \u009b2J and \u00a0 no-break",
        "emoji \U0001F600 and e\u0301 combining",
        "tab\tline\nfeed\rreturn\f\b",
        std::string(300, 'x') + " long",
        "",
    };
    return texts;
}

const std::string& text_at(std::size_t i) {
    const auto& texts = tricky_texts();
    return texts[i % texts.size()];
}

std::string padded(std::size_t value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width - text.size(), '0') + text;
}

// `count` tasks as the application answers them, every optional field set on some and absent on
// others.
std::vector<Task> fixture_tasks(std::size_t count) {
    static const char* const kStatuses[] = {"pending", "completed", "abandoned"};
    static const std::optional<std::int64_t> kEstimates[] = {
        std::nullopt, 0, -5, 30, std::numeric_limits<std::int64_t>::max()};
    std::vector<Task> tasks;
    for (std::size_t i = 0; i < count; ++i) {
        Task task;
        task.id = "00000000-0000-4000-8000-" + padded(i, 12);
        task.title = text_at(i);
        task.priority = "P" + std::to_string(i % 4);
        task.estimated_min = kEstimates[i % 5];
        if (i % 3 == 0) task.start_at = "2026-03-10T09:00:00Z";
        if (i % 4 == 1) task.due_at = "2026-03-10T17:30:00+01:00";
        if (i % 2 == 0) task.notes = text_at(i + 3) + "\nsecond line";
        task.scheduled_date = "2026-03-" + padded(1 + i % 28, 2);
        if (i % 7 == 2) task.recurrence = "daily";
        task.status = kStatuses[i % 3];
        task.is_focused = i % 11 == 0;
        if (task.is_focused) task.focus_started_at = "2026-03-10T10:00:00+01:00";
        task.focus_state = i % 5 == 4 ? "needs_attention" : "focusing";
        if (i % 5 == 4) task.attention_message = text_at(i + 5);
        if (i % 6 == 1) {
            task.source_app = "Terminal \u2014 zsh";
            task.source_bundle_id = "org.example.term";
            task.source_window_title = text_at(i + 1);
            task.source_pid = static_cast<std::int64_t>(4000000000LL + i);
            task.source_cwd = "/home/user/项目/" + padded(i, 3);
        }
        task.actual_sec = static_cast<std::int64_t>(i * 61);
        task.manual_order = static_cast<std::int64_t>(i);
        task.created_at = "2026-03-10T08:" + padded(i % 60, 2) + ":00+01:00";
        task.updated_at = task.created_at;
        if (task.status == "completed") task.completed_at = "2026-03-10T18:00:00+01:00";
        if (i % 9 == 8) task.deleted_at = "2026-03-11T07:00:00+01:00";
        for (std::size_t k = 0; k < i % 4; ++k) {
            task.subtasks.push_back(Subtask{"sub-" + padded(i, 5) + "-" + std::to_string(k),
                                            task.id, text_at(i + k + 2), k % 2 == 1,
                                            static_cast<std::int64_t>(k), task.created_at});
        }
        tasks.push_back(std::move(task));
    }
    return tasks;
}

// The local API's success answer of a task list, as its route writes it.
std::string list_answer(const std::vector<Task>& tasks) {
    std::string body = "{\"data\":";
    append_task_list_value_text(tasks, body);
    body += ",\"ok\":true}";
    return testing::http_answer(200, body);
}

struct Printed {
    std::size_t size;
    std::string digest;
};

Printed printed(const std::string& text) {
    std::string hex;
    for (const std::uint8_t byte : sha256(text)) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        hex += pair;
    }
    return {text.size(), hex};
}

void expect_printed(const std::string& text, const Printed& expected, const std::string& what) {
    const Printed actual = printed(text);
    EXPECT_EQ(actual.size, expected.size) << what;
    EXPECT_EQ(actual.digest, expected.digest) << what;
}

class ClientOutputGolden : public ::testing::Test {
  protected:
    void SetUp() override { server.write_discovery(dir.path()); }

    CliOutcome cli(const std::vector<std::string>& args) {
        CliEnvironment environment;
        environment.env = testing::env_of({{"ORVANE_DATA_DIR", dir.path().string()}});
        environment.current_dir = [] { return std::optional<std::string>("/"); };
        environment.read_stdin = []() -> Result<std::string> { return std::string(); };
        return run_cli_in(args, environment);
    }

    std::string mcp_list_reply() {
        return handle_mcp_line(
                   R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"list_tasks","arguments":{}}})",
                   dir.path())
            .value_or("no reply");
    }

    TempDir dir;
    FakeApiServer server;
};

struct GoldenCase {
    std::size_t tasks;
    Printed list;
    Printed list_json;
    Printed mcp_list;
};

TEST_F(ClientOutputGolden, TaskListsPrintTheSameBytes) {
    const GoldenCase cases[] = {
        {0,
         {16, "5a8c0aae04eec82ac3a65775a25269a136bf4e67a0171d5cc5e8ec36b3efaae8"},
         {22, "b9cd4ca8dcc16bd2fa0061d3c0109fbf5cb5e9666a384486d937dd3ed592823a"},
         {91, "ec544b488b7dc8e75b361be16ed16dfdac54081b891dbd34630e5d0fffb88b4f"}},
        {1,
         {76, "5c91aceaf7e9faa8594df6df9ef25f877133c2e6b70d400018e332d70a4daeb3"},
         {668, "6671702f0eb2a0a40bbee1d566a71cfc04c1ca30779d9e8b3ca2d1e964df6a34"},
         {1007, "416f907be9811f31724c1ef94b5c7350e4dcb6aedf19830c73b531218a3352ef"}},
        {60,
         {7600, "98ce94dc04fba9b50df90c1c7875efe050b488559106888a0adc3d9ebb2cd83b"},
         {60334, "265bf889fea100d7331202665ee385f316bef6f4e6c0b7efae314fc6b882a821"},
         {85943, "61f6f387a9a9cc6e6a47b7fc26ff99a706ba93ad66c427938b055b01d0a1ae3e"}},
    };
    // The smallest outputs in full.
    server.reply(list_answer({}));
    EXPECT_EQ(cli({"list"}).out, "No tasks found.\n");
    server.reply(list_answer({}));
    EXPECT_EQ(cli({"list", "--json"}).out, "{\"data\":[],\"ok\":true}\n");
    server.reply(list_answer({}));
    EXPECT_EQ(mcp_list_reply(),
              R"({"id":7,"jsonrpc":"2.0","result":{"content":[{"text":"[]","type":"text"}],)"
              R"("isError":false}})");
    for (const GoldenCase& c : cases) {
        const std::string answer = list_answer(fixture_tasks(c.tasks));
        const std::string n = std::to_string(c.tasks) + " tasks";
        server.reply(answer);
        const CliOutcome text = cli({"list"});
        EXPECT_EQ(text.exit_code, 0) << n;
        EXPECT_EQ(text.err, "") << n;
        expect_printed(text.out, c.list, "cli list, " + n);

        server.reply(answer);
        const CliOutcome json = cli({"list", "--json"});
        EXPECT_EQ(json.exit_code, 0) << n;
        expect_printed(json.out, c.list_json, "cli list --json, " + n);

        server.reply(answer);
        expect_printed(mcp_list_reply(), c.mcp_list, "mcp list_tasks, " + n);
    }
}

// A task answered by a change (add, update, done ...) is printed as indented JSON, and the MCP
// server's result text holds it indented too.
TEST_F(ClientOutputGolden, OneTaskAnswersPrintTheSameBytes) {
    const auto tasks = fixture_tasks(12);
    std::string printed_all;
    std::string replied_all;
    for (const Task& task : tasks) {
        std::string body = "{\"data\":";
        body += write_json_compact(serialize_task_value(task));
        body += ",\"ok\":true}";
        server.reply(testing::http_answer(201, body));
        const CliOutcome added = cli({"add", "x"});
        EXPECT_EQ(added.exit_code, 0);
        printed_all += added.out;
        server.reply(testing::http_answer(201, body));
        replied_all +=
            handle_mcp_line(
                R"({"jsonrpc":"2.0","id":"a","method":"tools/call","params":{"name":"create_task","arguments":{"title":"x"}}})",
                dir.path())
                .value_or("no reply");
    }
    expect_printed(printed_all,
                   {14349, "b0b20421fc9773f3dcb33e8f577c06b10405d9ea718e8347597b33814fcf4bb0"},
                   "cli add");
    expect_printed(replied_all,
                   {17143, "8edf39779b3aaf65fcecdaa7c185d7ff4309679048ad49b4e423d50f32662b85"},
                   "mcp create_task");
}

}  // namespace
}  // namespace orvane
