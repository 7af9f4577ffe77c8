// The MCP server loop over buffered descriptors, and the JSON-RPC handling of one line.
#include "mcp_server/mcp_server.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/unicode_text.h"
#include "config/identity.h"
#include "mcp_server/tool_calls.h"
#include "mcp_server/tool_catalogue.h"
#include "records/json_text.h"

namespace orvane {

namespace {

using json = nlohmann::json;

constexpr std::size_t kBufferSize = 8192;

std::string os_error_text(int error) {
    return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

// Reads lines through an 8 KiB buffer; a line may be of any length.
class LineReader {
  public:
    explicit LineReader(int fd) : m_fd(fd) {}

    // The next line with its line feed (the last one may lack it); empty at the end of the
    // input; the error number of a failed read.
    tl::expected<std::string, int> next_line() {
        std::string line;
        for (;;) {
            const std::size_t feed = m_buffer.find('\n', m_start);
            if (feed != std::string::npos) {
                line.append(m_buffer, m_start, feed + 1 - m_start);
                m_start = feed + 1;
                return line;
            }
            line.append(m_buffer, m_start);
            m_buffer.resize(kBufferSize);
            m_start = 0;
            ssize_t got = 0;
            do {
                got = ::read(m_fd, m_buffer.data(), kBufferSize);
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                m_buffer.clear();
                return tl::unexpected(errno);
            }
            m_buffer.resize(static_cast<std::size_t>(got));
            if (got == 0) return line;
        }
    }

  private:
    int m_fd;
    std::string m_buffer;
    std::size_t m_start = 0;
};

// Writes through an 8 KiB buffer; errors carry the error number.
class BufferedWriter {
  public:
    explicit BufferedWriter(int fd) : m_fd(fd) {}

    std::optional<int> write(std::string_view bytes) {
        if (m_buffer.size() + bytes.size() > kBufferSize) {
            if (auto error = flush()) return error;
            if (bytes.size() > kBufferSize) return write_through(bytes);
        }
        m_buffer.append(bytes);
        return std::nullopt;
    }

    std::optional<int> flush() {
        auto error = write_through(m_buffer);
        m_buffer.clear();
        return error;
    }

  private:
    std::optional<int> write_through(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t written = ::write(m_fd, bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return errno;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return std::nullopt;
    }

    int m_fd;
    std::string m_buffer;
};

void diagnostic(int err_fd, const std::string& text) {
    const std::string line = "[orvane-mcp] " + text + "\n";
    // Nothing is left to report a failure of the diagnostic channel to.
    [[maybe_unused]] const ssize_t ignored = ::write(err_fd, line.data(), line.size());
}

std::string success(json id, json result) {
    return write_json_compact(
        json{{"id", std::move(id)}, {"jsonrpc", "2.0"}, {"result", std::move(result)}});
}

json initialize_result(const json& params) {
    std::string version = "2024-11-05";
    if (params.is_object()) {
        auto requested = params.find("protocolVersion");
        if (requested != params.end() && requested->is_string())
            version = requested->get<std::string>();
    }
    return {{"capabilities", {{"tools", {{"listChanged", false}}}}},
            {"protocolVersion", version},
            {"serverInfo", {{"name", "orvane"}, {"version", kVersion}}}};
}

}  // namespace

std::string jsonrpc_error(json id, int code, const std::string& message) {
    return write_json_compact(json{{"error", {{"code", code}, {"message", message}}},
                                   {"id", std::move(id)},
                                   {"jsonrpc", "2.0"}});
}

bool append_mcp_reply(ByteBuffer& reply, std::string_view raw_line,
                      const std::filesystem::path& data_dir) {
    const auto answer = [&](const std::string& text) {
        reply.append(text);
        return true;
    };
    const std::string_view line = trim_unicode_space(raw_line);
    if (line.empty()) return false;
    // A line that is not UTF-8 is refused by the reader like any other unreadable text, so one
    // bad byte costs one error reply, not the session.
    auto parsed = parse_json_text(line, DuplicateKeys::keep_last);
    if (!parsed) return answer(jsonrpc_error(nullptr, -32700, "Parse error: " + parsed.error()));
    const json& request = *parsed;
    // Batches are not served; one error answers the whole array, so the client never waits for
    // replies that will not come.
    if (request.is_array()) return answer(jsonrpc_error(nullptr, -32600, "Invalid Request"));
    if (!request.is_object()) return false;

    auto id = request.find("id");
    auto method = request.find("method");
    const bool has_id = id != request.end();
    if (method == request.end() || !method->is_string()) {
        if (!has_id) return false;
        return answer(jsonrpc_error(*id, -32600, "Invalid Request: missing method"));
    }
    const std::string& name = method->get_ref<const std::string&>();
    if (!has_id || name.rfind("notifications/", 0) == 0) return false;

    auto params_member = request.find("params");
    const json params = params_member == request.end() ? json::object() : *params_member;
    if (name == "initialize") return answer(success(*id, initialize_result(params)));
    if (name == "ping") return answer(success(*id, json::object()));
    if (name == "tools/list") return answer(success(*id, json{{"tools", tool_definitions()}}));
    if (name == "tools/call") {
        const json* tool = nullptr;
        if (params.is_object()) {
            auto found = params.find("name");
            if (found != params.end() && found->is_string()) tool = &*found;
        }
        if (tool == nullptr)
            return answer(jsonrpc_error(*id, -32602, "Invalid params: missing tool name"));
        json arguments = json::object();
        if (auto given = params.find("arguments"); given != params.end()) arguments = *given;
        // The result's text can be large (a whole task list): it is laid into the reply as
        // text, straight after the envelope's head.
        std::string head = "{\"id\":";
        append_json_compact(head, *id);
        head += ",\"jsonrpc\":\"2.0\",\"result\":";
        reply.append(head);
        append_tool_call_compact(reply, tool->get<std::string>(), arguments, data_dir);
        reply.push_back('}');
        return true;
    }
    return answer(jsonrpc_error(*id, -32601, "Method not found: " + name));
}

std::optional<std::string> handle_mcp_line(std::string_view line,
                                           const std::filesystem::path& data_dir) {
    ByteBuffer reply;
    if (!append_mcp_reply(reply, line, data_dir)) return std::nullopt;
    return std::string(reply.view());
}

int serve_mcp(int in_fd, int out_fd, int err_fd, const std::filesystem::path& data_dir) {
    LineReader reader(in_fd);
    BufferedWriter writer(out_fd);
    // A pipe's room is 64 KiB by default: a reply of megabytes then wakes the reader and the
    // server in turn hundreds of times. Where the system allows, it holds up to 1 MiB.
    static_cast<void>(::fcntl(out_fd, F_SETPIPE_SZ, 1 << 20));
    // One reply buffer for the whole session: a reply of megabytes reuses the room of the last.
    ByteBuffer reply;
    for (;;) {
        auto line = reader.next_line();
        if (!line) {
            diagnostic(err_fd, "stdin read error: " + os_error_text(line.error()));
            return 1;
        }
        if (line->empty()) return 0;
        reply.clear();
        if (!append_mcp_reply(reply, *line, data_dir)) continue;
        reply.push_back('\n');
        if (auto error = writer.write(reply.view())) {
            diagnostic(err_fd, "stdout write error: " + os_error_text(*error));
            return 1;
        }
        if (auto error = writer.flush()) {
            diagnostic(err_fd, "stdout flush error: " + os_error_text(*error));
            return 1;
        }
    }
}

}  // namespace orvane
