// The client of the local API: discovery, one loopback connection per request, the exact
// request bytes, the answer's head, body and envelope.
#include "api_client/api_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "api_client/decimal.h"
#include "api_client/file_text.h"
#include "common/listener_owner.h"
#include "common/socket_io.h"
#include "common/unicode_text.h"
#include "records/export.h"
#include "records/json_text.h"

namespace orvane {

namespace {

constexpr int kConnectTimeoutMs = 250;
constexpr int kSendReceiveTimeoutSec = 3;
constexpr std::size_t kPieceSize = 4096;
// The body has no limit that depends on how it is cut into reads, so it is read in larger
// pieces, each as much as the connection holds: a 6 MB task list takes a few dozen system calls,
// not thousands.
constexpr std::size_t kBodyPieceSize = std::size_t{1} << 20;
constexpr std::size_t kMaxHeadBytes = 65536;
// Room reserved ahead for a body of announced length; beyond it the buffer grows as bytes come.
constexpr std::uint64_t kMaxReservedBody = std::uint64_t{64} << 20;

std::string os_error_text(int error) {
    std::string text = std::strerror(error);
    if (error == EAGAIN || error == EWOULDBLOCK) text += ", no answer within 3 s";
    return text + " (os error " + std::to_string(error) + ")";
}

bool has_control_character(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// Reads api.json; any fault means no usable discovery file.
std::optional<ApiDiscoveryFile> read_discovery(const std::filesystem::path& data_dir) {
    auto text = read_utf8_file(data_dir / "api.json");
    if (!text) return std::nullopt;
    auto file = deserialize_api_discovery_file(*text);
    if (!file) return std::nullopt;
    // Only a loopback host is ever contacted, and nothing from the file may bend the request
    // head.
    if (has_control_character(file->host) || has_control_character(file->token))
        return std::nullopt;
    return std::move(*file);
}

bool is_loopback(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    return false;
}

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// The address of a loopback host from api.json: a literal, or localhost through the resolver
// (its first answer only).
std::optional<Address> resolve_address(const ApiDiscoveryFile& discovery) {
    Address address;
    if (discovery.host == "127.0.0.1") {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&address.storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(discovery.port);
        inet_pton(AF_INET, "127.0.0.1", &v4->sin_addr);
        address.length = sizeof(sockaddr_in);
        return address;
    }
    if (discovery.host == "::1") {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(discovery.port);
        v6->sin6_addr = in6addr_loopback;
        address.length = sizeof(sockaddr_in6);
        return address;
    }
    if (discovery.host != "localhost") return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(discovery.port);
    if (getaddrinfo(discovery.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        return std::nullopt;
    }
    std::optional<Address> result;
    if (is_loopback(found->ai_addr) && found->ai_addrlen <= sizeof(address.storage)) {
        std::memcpy(&address.storage, found->ai_addr, found->ai_addrlen);
        address.length = found->ai_addrlen;
        result = address;
    }
    freeaddrinfo(found);
    return result;
}

// Connects within the time limit and leaves the socket blocking with its send and receive
// limits set.
std::optional<UniqueFd> connect_with_timeout(const Address& address) {
    UniqueFd socket(
        ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int fd = socket.get();
    if (fd < 0) return std::nullopt;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
        if (errno != EINPROGRESS) return std::nullopt;
        pollfd waiter{fd, POLLOUT, 0};
        int ready = 0;
        do {
            ready = ::poll(&waiter, 1, kConnectTimeoutMs);
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return std::nullopt;
        int error = 0;
        socklen_t length = sizeof(error);
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            return std::nullopt;
        }
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::nullopt;
    timeval limit{kSendReceiveTimeoutSec, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    return socket;
}

// One piece of at most `piece_size` bytes received straight into the end of `buffer`: its size
// (0 at the end of the stream), or -errno.
long receive_piece(int fd, ByteBuffer& buffer, std::size_t piece_size) {
    const ssize_t got = receive_some(fd, buffer.room(piece_size), piece_size);
    if (got < 0) return -errno;
    buffer.commit(static_cast<std::size_t>(got));
    return static_cast<long>(got);
}

std::string request_head(const ApiDiscoveryFile& discovery, std::string_view method,
                         std::string_view path, const std::optional<std::string>& body) {
    std::string head;
    head.append(method).append(" ").append(path).append(" HTTP/1.1\r\n");
    head.append("Host: ").append(discovery.host).append(":").append(std::to_string(discovery.port));
    head.append("\r\nAuthorization: Bearer ").append(discovery.token);
    head.append("\r\nConnection: close\r\n");
    if (body) {
        head.append("Content-Type: application/json\r\nContent-Length: ");
        head.append(std::to_string(body->size())).append("\r\n");
    }
    head.append("\r\n");
    return head;
}

// Status and content length from the head (the bytes before the blank line).
ClientResult<std::pair<unsigned, std::optional<std::uint64_t>>> read_head(
    std::string_view head_bytes) {
    const std::string head = utf8_lossy(head_bytes);
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = head.find("\r\n", start);
        lines.push_back(std::string_view(head).substr(
            start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 2;
    }
    const std::string_view status_line = lines.front();
    const auto words = split_unicode_space(status_line);
    std::optional<std::uint64_t> status;
    if (words.size() >= 2) status = parse_decimal_u64(words[1]);
    if (!status || *status > 65535) {
        return tl::unexpected(protocol_error("invalid status line: " + std::string(status_line)));
    }
    std::optional<std::uint64_t> content_length;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(':');
        if (colon == std::string_view::npos) continue;
        if (ascii_lower(trim_unicode_space(lines[i].substr(0, colon))) != "content-length")
            continue;
        if (auto length = parse_decimal_u64(trim_unicode_space(lines[i].substr(colon + 1)))) {
            content_length = length;
        }
    }
    return std::make_pair(static_cast<unsigned>(*status), content_length);
}

ClientResult<nlohmann::json> unwrap_envelope(unsigned status, nlohmann::json value) {
    if (status >= 200 && status <= 299) {
        if (value.is_object()) {
            auto ok = value.find("ok");
            auto data = value.find("data");
            if (ok != value.end() && ok->is_boolean() && ok->get<bool>() && data != value.end()) {
                return std::move(*data);
            }
        }
        return value;
    }
    return tl::unexpected(http_error(status, api_error_message(value)));
}

}  // namespace

std::optional<std::string> api_error_message(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto error = value.find("error");
    if (error != value.end() && error->is_object()) {
        auto message = error->find("message");
        if (message != error->end() && message->is_string()) return message->get<std::string>();
    }
    auto message = value.find("message");
    if (message != value.end() && message->is_string()) return message->get<std::string>();
    return std::nullopt;
}

ClientError app_not_running_error() {
    return {"APP_NOT_RUNNING", std::string(kAppNotRunningMessage)};
}

ClientError protocol_error(std::string message) { return {"PROTOCOL_ERROR", std::move(message)}; }

ClientError http_error(unsigned status, std::optional<std::string> message) {
    if (message) {
        const std::string_view trimmed = trim_unicode_space(*message);
        if (!trimmed.empty()) return {"HTTP_ERROR", std::string(trimmed)};
    }
    return {"HTTP_ERROR", "HTTP " + std::to_string(status)};
}

ClientResult<std::filesystem::path> resolve_data_dir(const EnvLookup& env) {
    if (auto dir = client_data_dir(env)) return *dir;
    return tl::unexpected(protocol_error("无法解析 APPDATA 目录"));
}

namespace {

// A whole answer as it arrived: its status, and its head and body in one block, the body never
// copied out of it.
struct RawAnswer {
    unsigned status = 0;
    ByteBuffer bytes;
    std::size_t body_begin = 0;
    std::string_view body() const { return bytes.view().substr(body_begin); }
};

// The listener last found for the process and port that api.json names. A long session (the
// MCP server's) asks again and again: while the file names the same process and port and that
// process still holds the same listening socket, one look at that descriptor confirms it, in
// place of the kernel's listener tables and every descriptor of the process. A file that names
// another process or port, a socket that is gone and a failed connection all start the whole
// check again.
thread_local std::optional<ListenerProof> t_listener;

bool confirm_listener(const ApiDiscoveryFile& discovery) {
    if (t_listener && t_listener->pid == discovery.pid && t_listener->port == discovery.port &&
        process_still_holds_listener(*t_listener)) {
        return true;
    }
    t_listener = find_process_listener(discovery.pid, discovery.port);
    return t_listener.has_value();
}

void forget_listener() { t_listener.reset(); }

// Discovery, connection, request and the whole answer read; the body is not looked at.
ClientResult<RawAnswer> exchange(const std::filesystem::path& data_dir, std::string_view method,
                                 std::string_view path, const std::optional<nlohmann::json>& body) {
    if (data_dir.empty()) return tl::unexpected(app_not_running_error());
    const auto discovery = read_discovery(data_dir);
    if (!discovery) return tl::unexpected(app_not_running_error());
    // A file left behind by an application that ended abruptly names a port anyone may have
    // bound since: the token goes only to the process the file names, listening there itself.
    if (!confirm_listener(*discovery)) return tl::unexpected(app_not_running_error());
    const auto address = resolve_address(*discovery);
    if (!address) return tl::unexpected(app_not_running_error());
    auto socket = connect_with_timeout(*address);
    if (!socket) {
        forget_listener();
        return tl::unexpected(app_not_running_error());
    }
    const int fd = socket->get();

    std::optional<std::string> body_bytes;
    if (body) body_bytes = write_json_compact(*body);
    const std::string request = request_head(*discovery, method, path, body_bytes);
    if (!send_all(fd, request)) {
        return tl::unexpected(protocol_error("write request: " + os_error_text(errno)));
    }
    if (body_bytes && !send_all(fd, *body_bytes)) {
        return tl::unexpected(protocol_error("write body: " + os_error_text(errno)));
    }

    RawAnswer answer;
    ByteBuffer& buffer = answer.bytes;
    std::size_t terminator = std::string_view::npos;
    while (terminator == std::string_view::npos) {
        const std::size_t searched = buffer.size() >= 3 ? buffer.size() - 3 : 0;
        const long got = receive_piece(fd, buffer, kPieceSize);
        if (got < 0)
            return tl::unexpected(
                protocol_error("read response: " + os_error_text(static_cast<int>(-got))));
        if (got == 0) return tl::unexpected(protocol_error("unexpected EOF before HTTP headers"));
        if (buffer.size() >= 4) terminator = buffer.view().find("\r\n\r\n", searched);
        if (terminator == std::string_view::npos && buffer.size() > kMaxHeadBytes) {
            return tl::unexpected(protocol_error("HTTP response headers too large"));
        }
    }
    auto head = read_head(buffer.view().substr(0, terminator));
    if (!head) return tl::unexpected(head.error());
    const auto [status, content_length] = *head;
    answer.status = status;
    answer.body_begin = terminator + 4;

    const auto body_size = [&] { return buffer.size() - answer.body_begin; };
    if (content_length) {
        // A large answer announces its size: it is read into room made once.
        if (*content_length <= kMaxReservedBody)
            buffer.reserve(answer.body_begin + static_cast<std::size_t>(*content_length));
        while (body_size() < *content_length) {
            const std::uint64_t missing = *content_length - body_size();
            const long got = receive_piece(
                fd, buffer,
                static_cast<std::size_t>(std::min<std::uint64_t>(missing, kBodyPieceSize)));
            if (got < 0)
                return tl::unexpected(
                    protocol_error("read body: " + os_error_text(static_cast<int>(-got))));
            if (got == 0) break;
        }
        if (body_size() > *content_length)
            buffer.truncate(answer.body_begin + static_cast<std::size_t>(*content_length));
    } else {
        for (;;) {
            const long got = receive_piece(fd, buffer, kBodyPieceSize);
            if (got < 0)
                return tl::unexpected(
                    protocol_error("read body to EOF: " + os_error_text(static_cast<int>(-got))));
            if (got == 0) break;
        }
    }
    return answer;
}

// The body read as one JSON value and the envelope unwrapped.
ClientResult<nlohmann::json> decode_answer(unsigned status, std::string_view body) {
    auto value = parse_json_text(body, DuplicateKeys::keep_last);
    if (!value) {
        return tl::unexpected(protocol_error("invalid JSON response (" + std::to_string(status) +
                                             "): " + value.error() + " (" + utf8_lossy(body) +
                                             ")"));
    }
    return unwrap_envelope(status, std::move(*value));
}

// The success envelope as the local API writes it: {"data":...,"ok":true}, compact.
constexpr std::string_view kEnvelopeOpen = "{\"data\":";
constexpr std::string_view kEnvelopeClose = ",\"ok\":true}";

}  // namespace

ClientResult<nlohmann::json> api_request(const std::filesystem::path& data_dir,
                                         std::string_view method, std::string_view path,
                                         const std::optional<nlohmann::json>& body) {
    auto answer = exchange(data_dir, method, path, body);
    if (!answer) return tl::unexpected(answer.error());
    return decode_answer(answer->status, answer->body());
}

std::optional<std::string_view> ApiData::compact() const {
    const auto* kept = std::get_if<Kept>(&m_form);
    if (!kept) return std::nullopt;
    const std::string_view body = kept->bytes.view().substr(kept->body_begin);
    return body.substr(kEnvelopeOpen.size(),
                       body.size() - kEnvelopeOpen.size() - kEnvelopeClose.size());
}

std::optional<std::string_view> ApiData::envelope() const {
    const auto* kept = std::get_if<Kept>(&m_form);
    if (!kept) return std::nullopt;
    return kept->bytes.view().substr(kept->body_begin);
}

ClientResult<nlohmann::json> ApiData::value() const {
    if (const auto* kept = std::get_if<Kept>(&m_form))
        return decode_answer(kept->status, kept->bytes.view().substr(kept->body_begin));
    return std::get<nlohmann::json>(m_form);
}

ClientResult<ApiData> api_request_data(const std::filesystem::path& data_dir,
                                       std::string_view method, std::string_view path,
                                       const std::optional<nlohmann::json>& body) {
    auto answer = exchange(data_dir, method, path, body);
    if (!answer) return tl::unexpected(answer.error());
    const std::string_view text = answer->body();
    if (answer->status >= 200 && answer->status <= 299 &&
        text.size() > kEnvelopeOpen.size() + kEnvelopeClose.size() &&
        text.starts_with(kEnvelopeOpen) && text.ends_with(kEnvelopeClose)) {
        return ApiData(ApiData::Kept{answer->status, std::move(answer->bytes), answer->body_begin});
    }
    auto value = decode_answer(answer->status, text);
    if (!value) return tl::unexpected(value.error());
    return ApiData(std::move(*value));
}

std::string percent_encode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        }
    }
    return out;
}

}  // namespace orvane
