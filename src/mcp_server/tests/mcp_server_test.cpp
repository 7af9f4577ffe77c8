// The MCP server's JSON-RPC handling, line by line and as a whole process loop.
#include "mcp_server/mcp_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "api_client/api_client.h"
#include "api_client/tests/fake_api_server.h"
#include "common/file_io.h"
#include "mcp_server/tool_catalogue.h"
#include "records/json_text.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using testing::TempDir;

// Checks the JSON-RPC handling at two levels: handle_mcp_line on single lines, and serve_mcp on
// real descriptors. For the loop, run_loop puts the input in a temporary file, lets serve_mcp run
// to its end and reads output and diagnostics back from two more files; the closed-output test
// uses a pipe instead. No local API runs here, so a known tool that is called must answer that the
// application is not running.
struct LineCase {
    std::string line;
    // nullopt means that the line gets no reply at all, so the loop must write nothing for it, not
    // even a line feed.
    std::optional<std::string> reply;
};

TEST(McpServer, AnswersEachLineByTheJsonRpcRules) {
    // The result when the client names no usable protocol version: the first case leaves it out
    // and case 4 sends the number 7, so both get the default. An empty string is still a string
    // and is echoed back. The server version is spelled out here, so these texts must change
    // together with kVersion.
    const std::string init =
        R"({"capabilities":{"tools":{"listChanged":false}},"protocolVersion":"2024-11-05","serverInfo":{"name":"orvane","version":"0.1.7"}})";
    // An id that is present, even null, asks for a reply; a missing id makes the line a
    // notification, and so does a method that starts with notifications/, whatever its id. Object
    // members come back sorted, so the id [1,{"b":2,"a":1}] returns as [1,{"a":1,"b":2}]. Columns
    // count from 1: the first ping object of the last case fills columns 1 to 24, a space is
    // column 25, and the second object is reported at column 26.
    const LineCase cases[] = {
        {R"({"jsonrpc":"2.0","id":1,"method":"initialize"})",
         R"({"id":1,"jsonrpc":"2.0","result":)" + init + "}"},
        {R"({"id":2,"method":"initialize","params":{"protocolVersion":"2025-06-18"}})",
         R"({"id":2,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},"protocolVersion":"2025-06-18","serverInfo":{"name":"orvane","version":"0.1.7"}}})"},
        {R"({"id":3,"method":"initialize","params":{"protocolVersion":""}})",
         R"({"id":3,"jsonrpc":"2.0","result":{"capabilities":{"tools":{"listChanged":false}},"protocolVersion":"","serverInfo":{"name":"orvane","version":"0.1.7"}}})"},
        {R"({"id":4,"method":"initialize","params":{"protocolVersion":7}})",
         R"({"id":4,"jsonrpc":"2.0","result":)" + init + "}"},
        {R"({"id":"a","method":"ping"})", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
        {R"({"id":null,"method":"ping"})", R"({"id":null,"jsonrpc":"2.0","result":{}})"},
        {R"({"id":1.5,"method":"ping"})", R"({"id":1.5,"jsonrpc":"2.0","result":{}})"},
        {R"({"id":[1,{"b":2,"a":1}],"method":"ping"})",
         R"({"id":[1,{"a":1,"b":2}],"jsonrpc":"2.0","result":{}})"},
        {R"({"id":true,"method":"ping","jsonrpc":"1.0"})",
         R"({"id":true,"jsonrpc":"2.0","result":{}})"},
        {" \t\r\n", std::nullopt},
        {"", std::nullopt},
        {R"({"method":"ping"})", std::nullopt},
        {R"({"method":"tools/call","params":{"name":"create_task","arguments":{"title":"x"}}})",
         std::nullopt},
        {R"({"id":5,"method":"notifications/initialized"})", std::nullopt},
        {R"({"id":5,"method":"notifications/"})", std::nullopt},
        {R"([{"id":1,"method":"ping"}])",
         R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
        {"[]",
         R"({"error":{"code":-32600,"message":"Invalid Request"},"id":null,"jsonrpc":"2.0"})"},
        {"42", std::nullopt},
        {R"("text")", std::nullopt},
        {R"({"params":{}})", std::nullopt},
        {R"({"id":6})",
         R"({"error":{"code":-32600,"message":"Invalid Request: missing method"},"id":6,"jsonrpc":"2.0"})"},
        {R"({"id":7,"method":3})",
         R"({"error":{"code":-32600,"message":"Invalid Request: missing method"},"id":7,"jsonrpc":"2.0"})"},
        {R"({"id":8,"method":"Ping"})",
         R"({"error":{"code":-32601,"message":"Method not found: Ping"},"id":8,"jsonrpc":"2.0"})"},
        {R"({"id":9,"method":"tools/call"})",
         R"({"error":{"code":-32602,"message":"Invalid params: missing tool name"},"id":9,"jsonrpc":"2.0"})"},
        {R"({"id":9,"method":"tools/call","params":{"name":5}})",
         R"({"error":{"code":-32602,"message":"Invalid params: missing tool name"},"id":9,"jsonrpc":"2.0"})"},
        {R"({"id":10,"method":"tools/call","params":{"name":"nope"}})",
         R"({"id":10,"jsonrpc":"2.0","result":{"content":[{"text":"[UNKNOWN_TOOL] Unknown tool: nope","type":"text"}],"isError":true}})"},
        {"hello",
         R"({"error":{"code":-32700,"message":"Parse error: expected value at line 1 column 1"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":1,"method":"ping"} {"id":2,"method":"ping"})",
         R"({"error":{"code":-32700,"message":"Parse error: trailing characters at line 1 column 26"},"id":null,"jsonrpc":"2.0"})"},
    };
    for (const LineCase& c : cases) {
        // The empty data folder does no harm here: the one case that gets as far as a tool names
        // an unknown one, which is refused by its name.
        EXPECT_EQ(handle_mcp_line(c.line, ""), c.reply) << c.line;
    }
}

TEST(McpServer, ToolsListIsTheWholeCatalogueInOrder) {
    // The cursor must be ignored: the catalogue is sent whole, so this reply has to equal the one
    // to a request without params, byte for byte.
    auto reply = handle_mcp_line(R"({"id":1,"method":"tools/list","params":{"cursor":"x"}})", "");
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, handle_mcp_line(R"({"id":1,"method":"tools/list"})", ""));
    const nlohmann::json parsed = *parse_json_text(*reply);
    // With tools as the only member there is no nextCursor, so a client does not ask for another
    // page.
    EXPECT_EQ(parsed["result"].size(), 1u);
    EXPECT_EQ(parsed["result"]["tools"], tool_definitions());
}

// Runs the loop over a file of input lines; returns exit code, output and diagnostics.
struct LoopRun {
    int exit_code;
    std::string out;
    std::string err;
};

// Regular files let one thread do everything: the whole input is there before the loop starts, its
// end plays the closed input, and output needs no reader to make room.
LoopRun run_loop(const std::string& input, const std::filesystem::path& data_dir = "") {
    TempDir dir;
    const auto in_path = dir.path() / "in", out_path = dir.path() / "out",
               err_path = dir.path() / "err";
    {
        const int fd = ::open(in_path.c_str(), O_WRONLY | O_CREAT, 0600);
        EXPECT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
        ::close(fd);
    }
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT, 0600);
    // serve_mcp returns only at the end of the input or on a failure, so the exit code is known
    // first and the two texts are filled in afterwards.
    LoopRun run{serve_mcp(in, out, err, data_dir), "", ""};
    ::close(in);
    ::close(out);
    ::close(err);
    run.out = *read_file_bounded(out_path, SIZE_MAX);
    run.err = *read_file_bounded(err_path, SIZE_MAX);
    return run;
}

TEST(McpServer, LoopServesLinesInOrderAndEndsCleanlyAtEndOfInput) {
    // Longer than the reader's 8192-byte buffer: the line with this title has to be joined from
    // three reads.
    const std::string long_title(20000, 'x');
    // Five lines, three replies. The first line ends in CR LF, the blank line and the ping without
    // an id get no answer, and the last line is served although it has no line feed.
    const LoopRun run = run_loop(
        "{\"id\":1,\"method\":\"ping\"}\r\n\n{\"method\":\"ping\"}\n"
        "{\"id\":2,\"method\":\"tools/"
        "call\",\"params\":{\"name\":\"create_task\",\"arguments\":{\"title\":\"" +
        long_title + "\"}}}\n{\"id\":3,\"method\":\"ping\"}");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    const std::string not_running = std::string(kAppNotRunningMessage);
    EXPECT_EQ(
        run.out,
        "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
        "{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":{\"content\":[{\"text\":\"[APP_NOT_RUNNING] " +
            not_running +
            "\",\"type\":\"text\"}],\"isError\":true}}\n"
            "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST(McpServer, InvalidUtf8IsAParseErrorAndTheLoopReadsOn) {
    const LoopRun run = run_loop(
        "{\"id\":1,\"method\":\"ping\"}\n{\"id\":2,\"method\":\"\xFF\"}\n\xC3\n{\"id\":3,"
        "\"method\":\"ping\"}\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":{}}\n"
              "{\"error\":{\"code\":-32700,\"message\":\"Parse error: invalid unicode code point "
              "at line 1 column 19\"},"
              "\"id\":null,\"jsonrpc\":\"2.0\"}\n"
              "{\"error\":{\"code\":-32700,\"message\":\"Parse error: expected value at line 1 "
              "column 1\"},"
              "\"id\":null,\"jsonrpc\":\"2.0\"}\n"
              "{\"id\":3,\"jsonrpc\":\"2.0\",\"result\":{}}\n");
}

TEST(McpServer, AClosedOutputEndsTheLoopWithExitCodeOne) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    ::close(pipe_fds[0]);  // nobody reads: writes fail with EPIPE (SIGPIPE is ignored below)
    TempDir dir;
    const auto in_path = dir.path() / "in", err_path = dir.path() / "err";
    {
        const int fd = ::open(in_path.c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string input = "{\"id\":1,\"method\":\"ping\"}\n";
        EXPECT_EQ(::write(fd, input.data(), input.size()), static_cast<ssize_t>(input.size()));
        ::close(fd);
    }
    // With the default action the write would kill the test process before serve_mcp could see
    // EPIPE. The action holds for the whole process, so the earlier one is put back afterwards.
    auto previous = ::signal(SIGPIPE, SIG_IGN);
    const int in = ::open(in_path.c_str(), O_RDONLY);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT, 0600);
    EXPECT_EQ(serve_mcp(in, pipe_fds[1], err, ""), 1);
    ::signal(SIGPIPE, previous);
    ::close(in);
    ::close(err);
    ::close(pipe_fds[1]);
    // The short reply fits the writer's buffer, so write succeeds and the broken pipe first shows
    // at the flush; a reply over 8192 bytes would be reported as a write error instead. Only the
    // start is compared, which leaves out the error number that follows.
    EXPECT_EQ(read_file_bounded(err_path, SIZE_MAX)
                  ->rfind("[orvane-mcp] stdout flush error: Broken pipe", 0),
              0u);
}

}  // namespace
}  // namespace orvane
