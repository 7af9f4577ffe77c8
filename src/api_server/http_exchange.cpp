// The local API's HTTP exchange. The checks run in a fixed order — the head's framing and limits,
// then the token, then the body — so an unauthenticated client still learns that its request was
// malformed or too large, but is never waited for beyond its head.
#include "api_server/http_exchange.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "common/unicode_text.h"
#include "records/json_text.h"

namespace orvane {

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kHeaderReadSize = 4096;
constexpr std::size_t kBodyReadSize = 65536;
constexpr std::chrono::milliseconds kMaxLinger{1000};

tl::unexpected<HttpFailure> failure(std::uint16_t status, std::string message) {
    return tl::unexpected<HttpFailure>(HttpFailure{status, std::move(message)});
}

// The head of a request and what of its body came with it.
struct ReceivedHead {
    HttpHead head;
    std::size_t content_length = 0;
    std::string body_start;
};

// One exchange's connection, non-blocking. Each call first tries the socket and waits only
// when it would block; a wait ends at the per-call limit or the deadline (errno EAGAIN, which
// a receive time-out gives too) or at the server's stop (errno ECANCELED).
class ExchangeSocket {
  public:
    ExchangeSocket(int fd, int stop_fd, Clock::time_point deadline,
                   std::chrono::milliseconds per_call)
        : m_fd(fd), m_stop_fd(stop_fd), m_deadline(deadline), m_per_call(per_call) {}

    void set_deadline(Clock::time_point deadline) { m_deadline = deadline; }
    void set_per_call(std::chrono::milliseconds per_call) { m_per_call = per_call; }

    // The byte count (0 at the peer's end) or -1 with errno set.
    ssize_t receive(char* buffer, std::size_t capacity) {
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, capacity, MSG_DONTWAIT);
            if (got >= 0) return got;
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
            if (!wait_for(POLLIN)) return -1;
        }
    }

    // Sends the parts in order, in as few system calls as the socket's buffer allows.
    bool send_parts(std::string_view first, std::string_view second) {
        iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                          {const_cast<char*>(second.data()), second.size()}};
        iovec* next = parts;
        int left = second.empty() ? 1 : 2;
        while (left > 0) {
            msghdr message{};
            message.msg_iov = next;
            message.msg_iovlen = static_cast<std::size_t>(left);
            const ssize_t sent = ::sendmsg(m_fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
                if (!wait_for(POLLOUT)) return false;
                continue;
            }
            auto done = static_cast<std::size_t>(sent);
            while (left > 0 && done >= next->iov_len) {
                done -= next->iov_len;
                ++next;
                --left;
            }
            if (left > 0) {
                next->iov_base = static_cast<char*>(next->iov_base) + done;
                next->iov_len -= done;
            }
        }
        return true;
    }

  private:
    bool wait_for(short events) {
        const auto until = std::min<Clock::time_point>(m_deadline, Clock::now() + m_per_call);
        for (;;) {
            const auto left = until - Clock::now();
            if (left <= Clock::duration::zero()) {
                errno = EAGAIN;
                return false;
            }
            // Rounded up, so a wait never ends a little before its limit and spins.
            const auto wait_ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            pollfd watch[2] = {{m_fd, events, 0}, {m_stop_fd, POLLIN, 0}};
            const int ready = ::poll(watch, m_stop_fd >= 0 ? 2 : 1, static_cast<int>(wait_ms));
            if (ready < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (ready == 0) continue;  // the loop turns it into EAGAIN once the limit is reached
            if (m_stop_fd >= 0 && watch[1].revents != 0) {
                errno = ECANCELED;
                return false;
            }
            return true;  // ready, or an error or hang-up that the next call reports
        }
    }

    int m_fd;
    int m_stop_fd;
    Clock::time_point m_deadline;
    std::chrono::milliseconds m_per_call;
};

// Whether the close waits for what the peer may still send.
enum class Linger {
    always,      // answered before the whole request was read: its rest may still be coming
    if_pending,  // the request was read to its end: wait only if more bytes came after it
};

// Ends our side of the exchange. Unread request bytes would turn the close into a reset that
// could destroy the answer before the peer has read it, so then we send FIN and read and drop
// what the peer still sends for at most `linger`. A request read to its end with nothing after
// it is closed at once, and the worker is free without waiting for the peer's close.
void close_after_answer(UniqueFd connection, ExchangeSocket& socket, Linger when,
                        std::chrono::milliseconds linger) {
    if (when == Linger::if_pending) {
        char probe = 0;
        const ssize_t waiting = ::recv(connection.get(), &probe, 1, MSG_DONTWAIT | MSG_PEEK);
        if (waiting <= 0) return;  // nothing unread, or the peer has closed: a plain close
    }
    ::shutdown(connection.get(), SHUT_WR);
    socket.set_deadline(Clock::now() + linger);
    socket.set_per_call(linger);
    char sink[4096];
    while (socket.receive(sink, sizeof sink) > 0) {
    }
}

// Reads the head in steps of at most 4096 bytes, so that the token can be checked before any
// of the body is waited for; the body size is checked against its limit here.
tl::expected<ReceivedHead, HttpFailure> read_request_head(ExchangeSocket& socket) {
    std::string buffer;
    buffer.reserve(2048);
    std::size_t head_end = std::string::npos;
    while (head_end == std::string::npos) {
        const std::size_t held = buffer.size();
        buffer.resize(held + kHeaderReadSize);
        const ssize_t got = socket.receive(buffer.data() + held, kHeaderReadSize);
        buffer.resize(held + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got < 0) return failure(400, "read request: " + errno_text(errno));
        if (got == 0) return failure(400, "empty HTTP request");
        const std::size_t searched = held >= 3 ? held - 3 : 0;
        if (buffer.size() >= 4) head_end = buffer.find("\r\n\r\n", searched);
        if (head_end == std::string::npos && buffer.size() > kMaxHeaderBlock) {
            return failure(431, "HTTP headers too large");
        }
    }
    const std::string_view block(buffer.data(), head_end);
    if (!is_valid_utf8(block)) return failure(400, "non-UTF8 HTTP headers");
    auto head = parse_request_head(block);
    if (!head) return tl::unexpected<HttpFailure>(std::move(head.error()));

    std::uint64_t length = 0;
    if (const auto header = head->headers.find("content-length"); header != head->headers.end()) {
        length = parse_content_length(header->second).value_or(0);
    }
    if (length > kMaxBody) return failure(413, "request body too large");
    buffer.erase(0, head_end + 4);
    return ReceivedHead{std::move(*head), static_cast<std::size_t>(length), std::move(buffer)};
}

tl::expected<std::string, HttpFailure> read_request_body(ExchangeSocket& socket,
                                                         ReceivedHead& received) {
    std::string body = std::move(received.body_start);
    const std::size_t wanted = received.content_length;
    if (body.size() < wanted) {
        body.reserve(wanted);
        while (body.size() < wanted) {
            const std::size_t held = body.size();
            const std::size_t ask = std::min(kBodyReadSize, wanted - held);
            body.resize(held + ask);
            const ssize_t got = socket.receive(body.data() + held, ask);
            body.resize(held + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
            if (got < 0) return failure(400, "read request body: " + errno_text(errno));
            if (got == 0) return failure(400, "unexpected EOF while reading body");
        }
    }
    body.resize(wanted);
    return body;
}

std::vector<std::string_view> split_crlf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (;;) {
        const std::size_t at = text.find("\r\n");
        if (at == std::string_view::npos) {
            lines.push_back(text);
            return lines;
        }
        lines.push_back(text.substr(0, at));
        text.remove_prefix(at + 2);
    }
}

// The path with one trailing "/" allowed, compared exactly.
bool path_is(std::string_view path, std::string_view expected) {
    if (path == expected) return true;
    return path.size() == expected.size() + 1 && path.starts_with(expected) && path.back() == '/';
}

bool path_ends_with(std::string_view path, std::string_view suffix) {
    if (path.ends_with(suffix)) return true;
    return path.ends_with('/') && path.substr(0, path.size() - 1).ends_with(suffix);
}

json member(const json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    const auto found = data.find(key);
    return found == data.end() ? json(nullptr) : *found;
}

json activity(std::string_view kind, json task_id, json title, json source_app) {
    return json{{"detail", nullptr},
                {"kind", std::string(kind)},
                {"sourceApp", std::move(source_app)},
                {"taskId", std::move(task_id)},
                {"title", std::move(title)}};
}

// Runs the slot's emitter for each payload while the slot stays locked; a poisoned or empty
// slot sends nothing.
void emit_through(const std::shared_ptr<EmitterSlot>& slot, const std::vector<json>& payloads) {
    if (!slot || payloads.empty()) return;
    auto locked = slot->lock();
    if (!locked) return;
    const std::optional<Emitter>& emitter = **locked;
    if (!emitter) return;
    for (const json& payload : payloads) (*emitter)(payload);
}

}  // namespace

tl::expected<HttpHead, HttpFailure> parse_request_head(std::string_view block) {
    const std::vector<std::string_view> lines = split_crlf(block);
    const std::vector<std::string_view> words = split_unicode_space(lines.front());
    if (words.empty()) return failure(400, "missing HTTP method");
    if (words.size() < 2) return failure(400, "missing HTTP target");
    HttpHead head;
    head.method = ascii_upper(words[0]);
    head.target = std::string(words[1]);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        std::string name = ascii_lower(trim_unicode_space(line.substr(0, colon)));
        head.headers[std::move(name)] = std::string(trim_unicode_space(line.substr(colon + 1)));
    }
    return head;
}

std::optional<std::uint64_t> parse_content_length(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
    // Every byte of the expected text is looked at whatever the given one holds, so the time
    // taken tells nothing about how much of a guess was right.
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const unsigned char given = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        difference |= static_cast<unsigned>(given ^ static_cast<unsigned char>(b[i]));
    }
    return difference == 0;
}

bool bearer_matches(const std::optional<std::string>& authorization, std::string_view token) {
    if (!authorization) return false;
    const std::string_view value = *authorization;
    const std::size_t space = value.find(' ');
    if (space == std::string_view::npos) return false;
    if (!ascii_iequals(value.substr(0, space), "bearer")) return false;
    return constant_time_equal(trim_unicode_space(value.substr(space + 1)), token);
}

std::vector<json> activity_events(std::string_view method, std::string_view path,
                                  const json& data) {
    std::vector<json> events;
    if (method == "POST" && path_is(path, "/api/v1/tasks/batch")) {
        if (!data.is_array()) return events;
        for (const json& item : data) {
            const json title = member(item, "title");
            if (!title.is_string()) continue;
            events.push_back(
                activity("created", member(item, "id"), title, member(item, "sourceApp")));
        }
        return events;
    }
    const json title = member(data, "title");
    if (path.starts_with("/api/v1/subtasks/")) {
        if (title.is_string()) {
            events.push_back(activity("updated", member(data, "taskId"), title, nullptr));
        }
        return events;
    }
    if (method == "POST" && path.starts_with("/api/v1/tasks/") &&
        path_ends_with(path, "/subtasks")) {
        if (title.is_string()) {
            events.push_back(activity("subtask_added", member(data, "taskId"), title, nullptr));
        }
        return events;
    }
    if (!title.is_string()) return events;
    const json focus_state = member(data, "focusState");
    std::string_view kind = "updated";
    if (focus_state == "waiting") {
        kind = "waiting";
    } else if (focus_state == "needs_attention") {
        kind = "needs_attention";
    } else if (path_ends_with(path, "/complete")) {
        kind = "completed";
    } else if (member(data, "status") == "completed") {
        kind = "completed";
    } else if (method == "POST" && path_is(path, "/api/v1/tasks")) {
        kind = "created";
    }
    events.push_back(activity(kind, member(data, "id"), title, member(data, "sourceApp")));
    return events;
}

std::optional<json> attention_pulse(std::string_view path, const json& data) {
    if (!path_ends_with(path, "/notify")) return std::nullopt;
    if (member(data, "focusState") != "needs_attention") return std::nullopt;
    return json{{"focusState", member(data, "focusState")},
                {"message", member(data, "attentionMessage")},
                {"sourceApp", member(data, "sourceApp")},
                {"taskId", member(data, "id")},
                {"title", member(data, "title")}};
}

std::shared_ptr<EmitterSlot> new_emitter_slot() {
    return std::make_shared<EmitterSlot>("emitter slot lock poisoned");
}

std::string_view reason_phrase(std::uint16_t status) {
    switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 413:
            return "Payload Too Large";
        case 431:
            return "Request Header Fields Too Large";
        default:
            return "Internal Server Error";
    }
}

std::string response_head(std::uint16_t status, std::size_t length) {
    std::string text;
    text.reserve(128);
    text += "HTTP/1.1 ";
    text += std::to_string(status);
    text += ' ';
    text += reason_phrase(status);
    text += "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: ";
    text += std::to_string(length);
    text += "\r\nConnection: close\r\n\r\n";
    return text;
}

std::string response_text(std::uint16_t status, const json& body) {
    const std::string payload = write_json_compact(body);
    return response_head(status, payload.size()) + payload;
}

void write_response(int fd, std::uint16_t status, const json& body) {
    send_all(fd, response_text(status, body));
}

void handle_connection(UniqueFd connection, const ExchangeContext& context) {
    const auto deadline = Clock::now() + context.exchange_limit;
    ExchangeSocket socket(connection.get(), context.stop_fd, deadline, context.io_timeout);
    const auto linger = std::min(context.io_timeout, kMaxLinger);
    // The head and the body go out together: one system call when the socket's buffer takes
    // them, and a written answer's text is sent from where it is kept, never copied.
    Linger when = Linger::always;
    const auto send_and_close = [&](std::uint16_t status, std::string_view envelope) {
        socket.set_deadline(std::max(deadline, Clock::now() + context.io_timeout));
        socket.send_parts(response_head(status, envelope.size()), envelope);
        close_after_answer(std::move(connection), socket, when, linger);
    };
    const auto answer_and_close = [&](const ApiResponse& answer) {
        if (answer.text) return send_and_close(answer.status, *answer.text);
        send_and_close(answer.status, write_json_compact(answer.body));
    };
    const auto refuse = [&](const HttpFailure& problem) {
        answer_and_close(error_response(problem.status, "BAD_REQUEST", problem.message));
    };

    auto received = read_request_head(socket);
    if (!received) return refuse(received.error());
    HttpHead& head = received->head;
    std::optional<std::string> authorization;
    if (const auto found = head.headers.find("authorization"); found != head.headers.end()) {
        authorization = std::move(found->second);
    }
    // The token is checked as soon as the head is in: a client without it never makes the
    // server wait for, or hold, a body. The lingering close drains what it still sends.
    if (!bearer_matches(authorization, context.token)) {
        return answer_and_close(
            error_response(401, "UNAUTHORIZED", "Missing or invalid Bearer token"));
    }
    // Bytes past the body in the same read (a second request, say) are left unanswered: the
    // close then waits for the peer as for an early refusal.
    const bool overran = received->body_start.size() > received->content_length;
    auto body = read_request_body(socket, *received);
    if (!body) return refuse(body.error());
    if (!overran) when = Linger::if_pending;

    ApiRequest request;
    request.method = std::move(head.method);
    const std::string_view target = head.target;
    if (const std::size_t question = target.find('?'); question != std::string_view::npos) {
        request.path = std::string(target.substr(0, question));
        request.query = std::string(target.substr(question + 1));
    } else {
        request.path = std::move(head.target);
    }
    request.body = std::move(*body);

    ApiResponse answer;
    try {
        answer = context.route(request);
    } catch (const std::exception& error) {
        // A worker serves one connection after another: nothing may escape it and end the
        // process.
        answer =
            error_response(500, "INTERNAL_ERROR", std::string("internal error: ") + error.what());
    }
    if (answer.changed) {
        // A failed send is ignored: the change is stored and the client still gets its answer.
        try {
            if (context.on_change) context.on_change();
            if (answer.status <= 299) {
                const json data = member(answer.body, "data");
                emit_through(context.activity, activity_events(request.method, request.path, data));
                if (auto pulse = attention_pulse(request.path, data)) {
                    emit_through(context.attention, {std::move(*pulse)});
                }
            }
        } catch (const std::exception&) {
        }
    }
    answer_and_close(answer);
}

}  // namespace orvane
