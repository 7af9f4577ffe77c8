// A lean generator of the burst of agents, so that what the load benchmark measures is the
// application and not its own generator:
//   load_driver run <api.json> <clients> <seconds>
//       `clients` clients, each sending one request at a time on a connection of its own, for
//       `seconds` seconds: a create with one subtask (35 %), a title update of one of the client's
//       own tasks (20 %), a focus-state toggle of one of them (15 %) or a read of the task list
//       (30 %). A client waits at most 3 s for an answer, from its connection on, as the
//       command-line client does. Prints one JSON document: per kind the count, the acknowledged
//       count, the failures by cause and p50/p99/max of the acknowledged requests (ms); what every
//       acknowledged write left behind (the ids created, the last title and focus state each task
//       was given) and what a write without an answer may have left (check.mjs compares them with
//       the store); and the driver's own CPU time.
//   load_driver standin <data dir>
//       a stand-in local API that answers every request at once with an answer of the
//       application's size (a created task, or a list of 2,000 tasks, about what the list holds
//       on average during a 60 s burst); it writes <data dir>/api.json and serves until it is
//       killed. The driver's figures against it are the generator's and the loopback's own
//       share of a request.
// The clients run on a few threads, each around one epoll set; an answer's body is counted, not
// kept, except a create's, whose task id is read from it.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "support/api_discovery.h"

namespace {

using Clock = std::chrono::steady_clock;
// Counted from Client::started, which is set before the socket is made, so the limit covers
// connecting, sending and receiving together. expire applies it and next_wait_ms plans the waits
// around it.
constexpr auto kReceiveLimit = std::chrono::milliseconds(3000);
constexpr int kStandinThreads = 4;
constexpr int kStandinTasks = 2000;
constexpr int kDriverThreads = 4;

[[noreturn]] void die(const std::string& message) { bench::die("load_driver", message); }

std::string read_file(const std::string& path) { return bench::read_file("load_driver", path); }

std::string discovery_field(const std::string& text, const std::string& key) {
    return bench::discovery_field("load_driver", text, key);
}

// Only the quote and the backslash are escaped; control characters go out as they are, so callers
// must pass text that holds none.
void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// User plus system time of all the process's threads since it started. The figure only grows, so a
// caller measures a stretch by the difference of two calls.
double cpu_seconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The string value of key "id" in the object under top-level key "data" of a JSON text, found by
// a walk that skips strings and counts depth; empty when there is none.
std::string data_id(std::string_view text) {
    // For {"data":{"id":"x"},"ok":true} the first brace gives depth 1, where "data" sets in_data;
    // the second gives depth 2, where "id" yields x. The id of a subtask lies at depth 4 and is
    // passed over.
    int depth = 0;
    bool in_data = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            // Finds the closing quote, stepping over an escaped character as a pair, so an escaped
            // quote does not end the string. The step of two can go past the end of a cut-off
            // text, which the check below catches.
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            if (end >= text.size()) return {};
            const std::string_view value = text.substr(i + 1, end - i - 1);
            std::size_t next = end + 1;
            // A string counts as a key only when the colon follows its closing quote directly, so
            // the walk expects JSON without spaces there. The match on "id" also needs the value's
            // opening quote right after the colon; a null id is therefore not taken.
            const bool is_key = next < text.size() && text[next] == ':';
            // Set anew by each top-level key, so an "id" inside the object of some other key is
            // not mistaken for the task's.
            if (is_key && depth == 1) in_data = value == "data";
            if (is_key && depth == 2 && in_data && value == "id" && next + 1 < text.size() &&
                text[next + 1] == '"') {
                const std::size_t close = text.find('"', next + 2);
                if (close == std::string_view::npos) return {};
                return std::string(text.substr(next + 2, close - next - 2));
            }
            // Jumps to the closing quote, so braces and brackets inside a string never change the
            // depth.
            i = end;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return {};
}

// kKinds is the number of kinds and sizes the arrays indexed by Kind. A new kind goes before it,
// with its name at the same position in kKindNames.
enum Kind { kCreate, kUpdate, kFocus, kRead, kKinds };
const char* const kKindNames[kKinds] = {"create", "update", "focus", "read"};

// The count of sent rises when a request is set up; finish then adds it either to acked or to one
// cause in failures.
struct KindStats {
    std::size_t sent = 0;
    std::size_t acked = 0;
    // Acknowledged requests only, in order of arrival until print sorts them for the percentiles.
    std::vector<double> latencies;
    std::map<std::string, std::size_t> failures;
    // Taken over failed requests too, so one that timed out shows here although it is absent from
    // latencies.
    double slowest = 0;
};

// One simulated client with at most one request under way. The identity, random state, own tasks
// and title counter last the whole run; the request and answer fields are reset by start_next for
// each request.
struct Client {
    // Unique across all threads, since it starts at the driver's m_first. Titles carry it, and the
    // client's position in m_all is this number less m_first.
    int index = 0;
    int fd = -1;
    std::mt19937_64 random;
    // Ids read from this client's acknowledged creates. Updates and focus changes pick their
    // target from here alone, so a client's writes to a task follow one another and the last
    // acknowledged value is well defined.
    std::vector<std::string> own;
    // Numbers the titles of creates and updates alike, so no two titles of one client are the
    // same.
    int n = 0;
    // The request on its way.
    Kind kind = kRead;
    std::string request;
    std::size_t written = 0;
    Clock::time_point started;
    std::string target_id;
    std::string value;  // the title or focus state a write sets
    // The answer as it comes: its head until the blank line, then the body's size (and the body
    // itself for a create).
    std::string head;
    bool head_done = false;
    std::size_t content_length = 0;
    std::size_t body_got = 0;
    std::string body;
    std::string ending;  // the body's last bytes
    int status = 0;
};

// The clients of one thread, around one epoll set.
class Driver {
  public:
    Driver(std::uint16_t port, std::string token, int first, int clients,
           Clock::time_point deadline)
        : m_port(port),
          m_token(std::move(token)),
          m_first(first),
          m_clients(clients),
          m_deadline(deadline) {}

    // Runs on the driver's own thread. The deadline only stops new requests from starting; those
    // under way may still get their answer or reach the receive limit, so a run can outlast the
    // deadline by about that limit.
    void run() {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        if (m_epoll < 0) die("epoll_create1");
        std::random_device seed;
        // Sized once, before the first request: the epoll events carry positions in this vector,
        // and references to its clients are held while requests run.
        m_all.resize(static_cast<std::size_t>(m_clients));
        for (int i = 0; i < m_clients; ++i) {
            Client& client = m_all[static_cast<std::size_t>(i)];
            client.index = m_first + i;
            // random_device gives 32 bits a draw, so two draws fill the 64-bit seed.
            client.random.seed((static_cast<std::uint64_t>(seed()) << 32) ^ seed());
            start_next(client);
        }
        std::vector<epoll_event> ready(256);
        while (m_active > 0) {
            const int count =
                ::epoll_wait(m_epoll, ready.data(), static_cast<int>(ready.size()), next_wait_ms());
            // An interrupted wait leaves count at -1, so the loop below does nothing and the pass
            // goes on to expire.
            if (count < 0 && errno != EINTR) die("epoll_wait");
            for (int i = 0; i < count; ++i) {
                Client& client = m_all[ready[static_cast<std::size_t>(i)].data.u32];
                if (client.fd >= 0) step(client, ready[static_cast<std::size_t>(i)].events);
            }
            // Done after every wait, also one that brought no event: a server that stays silent
            // produces none, and its requests would otherwise never be given up.
            expire();
        }
        ::close(m_epoll);
    }

    // Takes in what another thread's clients recorded (each client touches only its own tasks).
    void merge(Driver& other) {
        // Takes no lock, so both drivers' threads must have been joined first. The other driver's
        // maps give up their entries to this one.
        for (int kind = 0; kind < kKinds; ++kind) {
            KindStats& mine = m_stats[kind];
            KindStats& theirs = other.m_stats[kind];
            mine.sent += theirs.sent;
            mine.acked += theirs.acked;
            // The joined list is no longer in any order; percentile needs it sorted, which print
            // does after all merges.
            mine.latencies.insert(mine.latencies.end(), theirs.latencies.begin(),
                                  theirs.latencies.end());
            mine.slowest = std::max(mine.slowest, theirs.slowest);
            for (const auto& [cause, n] : theirs.failures) mine.failures[cause] += n;
        }
        m_created.insert(m_created.end(), other.m_created.begin(), other.m_created.end());
        // The merge of two maps keeps the entry already here when both hold the same id, so it
        // relies on different threads having written to different tasks.
        m_titles.merge(other.m_titles);
        m_focus_states.merge(other.m_focus_states);
        m_unanswered_titles.merge(other.m_unanswered_titles);
        m_unanswered_states.merge(other.m_unanswered_states);
    }

  private:
    Kind pick_kind(Client& client) {
        // A draw from 0 up to 100 is cut at the running sums of the shares: 40 lies between 35 and
        // 55 and gives an update, 60 a focus change, 80 a read.
        const double roll = std::uniform_real_distribution<double>(0, 100)(client.random);
        Kind kind = roll < 35 ? kCreate : roll < 55 ? kUpdate : roll < 70 ? kFocus : kRead;
        // A client without a task of its own has nothing to change and creates one instead, so
        // creates take more than their 35 % share early in a run.
        if ((kind == kUpdate || kind == kFocus) && client.own.empty()) kind = kCreate;
        return kind;
    }

    std::string http_request(std::string_view method, std::string_view path,
                             std::string_view body) const {
        std::string text;
        text.reserve(256 + body.size());
        text += method;
        text += ' ';
        text += path;
        text += " HTTP/1.1\r\nHost: 127.0.0.1:";
        text += std::to_string(m_port);
        text += "\r\nAuthorization: Bearer ";
        text += m_token;
        text += "\r\nConnection: close\r\n";
        // Without a body, as for the reads, no content headers are sent. With one, the length is
        // in bytes, which is what std::string counts.
        if (!body.empty()) {
            text += "Content-Type: application/json\r\nContent-Length: ";
            text += std::to_string(body.size());
            text += "\r\n";
        }
        text += "\r\n";
        text += body;
        return text;
    }

    // A body that gives the client's next title (kept as the value the write sets), then `rest`.
    static std::string titled(Client& client, std::string_view ending, std::string_view rest) {
        // The first title of client 3 with the create's ending is "Load 3-0: review the change
        // set". The value is kept unescaped for the result document; only its copy in the body is
        // escaped. `rest` has to close the JSON object.
        client.value = "Load " + std::to_string(client.index) + "-" + std::to_string(client.n++);
        client.value += ending;
        std::string body = "{\"title\":";
        append_json_string(body, client.value);
        body += rest;
        return body;
    }

    // Starts the client's next request, or retires it once the run's time is up.
    void start_next(Client& client) {
        // Returning here leaves the client without a descriptor, which run, expire and
        // next_wait_ms take as having nothing under way.
        if (Clock::now() >= m_deadline) return;
        client.kind = pick_kind(client);
        client.target_id.clear();
        client.value.clear();
        std::string body;
        if (client.kind == kCreate) {
            body = titled(client, ": review the change set", ",\"subtasks\":[\"read the diff\"]}");
            client.request = http_request("POST", "/api/v1/tasks", body);
        } else if (client.kind == kUpdate || client.kind == kFocus) {
            // pick_kind has made sure that own is not empty, so size() - 1 cannot wrap around.
            client.target_id = client.own[std::uniform_int_distribution<std::size_t>(
                0, client.own.size() - 1)(client.random)];
            if (client.kind == kUpdate) {
                body = titled(client, ": renamed", "}");
                client.request = http_request("PATCH", "/api/v1/tasks/" + client.target_id, body);
            } else {
                // The toggle starts from the last acknowledged state: a task without one is set to
                // "waiting", then to "focusing", and so on. A toggle that failed changes nothing
                // in the map, so the next one for that task sends the same state again.
                const auto known = m_focus_states.find(client.target_id);
                client.value = known != m_focus_states.end() && known->second == "waiting"
                                   ? "focusing"
                                   : "waiting";
                // Both states are fixed words without characters to escape, so the body can be put
                // together directly.
                body = "{\"state\":\"" + client.value + "\",\"autoFocus\":false}";
                client.request =
                    http_request("POST", "/api/v1/tasks/" + client.target_id + "/notify", body);
            }
        } else {
            client.request = http_request("GET", "/api/v1/tasks", {});
        }
        // Counted before the socket exists, so an attempt that cannot even connect is in sent as
        // well as in failures.
        m_stats[client.kind].sent += 1;
        client.written = 0;
        client.head.clear();
        client.head_done = false;
        client.content_length = 0;
        client.body_got = 0;
        client.body.clear();
        client.ending.clear();
        client.status = 0;
        // Taken after the request text is built and before the connection is opened, so latencies
        // include connecting but not the preparation.
        client.started = Clock::now();

        client.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (client.fd < 0) return finish(client, std::string("socket: ") + std::strerror(errno));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A non-blocking connect normally reports EINPROGRESS. Its outcome comes later through
        // epoll: writable when connected, an error event when refused, which the send in step
        // turns into a cause.
        if (::connect(client.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            errno != EINPROGRESS) {
            return finish(client, errno == ECONNREFUSED ? "ECONNREFUSED" : "ECONNECT");
        }
        epoll_event event{};
        event.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP;
        // The position in m_all rather than the global index: client 27 of a driver whose m_first
        // is 25 is stored as 2.
        event.data.u32 = static_cast<std::uint32_t>(client.index - m_first);
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, client.fd, &event) != 0) die("epoll_ctl");
        ++m_active;
    }

    // Carries one client's request forward by one event: first the rest of the request, then
    // whatever of the answer has arrived. After any call of finish it must return at once, since
    // the client may already hold its next request on another descriptor.
    void step(Client& client, std::uint32_t events) {
        if (client.written < client.request.size() && (events & (EPOLLOUT | EPOLLERR))) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error code; without it
            // SIGPIPE could end the whole driver.
            const ssize_t sent =
                ::send(client.fd, client.request.data() + client.written,
                       client.request.size() - client.written, MSG_NOSIGNAL | MSG_DONTWAIT);
            // A full socket buffer or an interruption is no failure; the unsent rest goes out at a
            // later event. Errors other than a refusal are all recorded as ECONNRESET.
            if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                return finish(client, errno == ECONNREFUSED ? "ECONNREFUSED" : "ECONNRESET");
            }
            if (sent > 0) client.written += static_cast<std::size_t>(sent);
            if (client.written == client.request.size()) {
                // EPOLLOUT is dropped once the request is out. The set is level-triggered, so a
                // socket that stays writable would wake every wait until the answer came.
                epoll_event event{};
                event.events = EPOLLIN | EPOLLRDHUP;
                event.data.u32 = static_cast<std::uint32_t>(client.index - m_first);
                ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, client.fd, &event);
            }
        }
        if (!(events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR))) return;
        // Reads on until the socket is drained, the answer is whole or the connection ends. After
        // an interruption it simply returns, because unread bytes are reported again at the next
        // wait.
        for (;;) {
            const ssize_t got = ::recv(client.fd, m_buffer, sizeof m_buffer, MSG_DONTWAIT);
            if (got < 0) {
                if (errno == EAGAIN || errno == EINTR) return;
                return finish(client, "ECONNRESET");
            }
            if (got == 0) return finish(client, complete(client) ? "" : "ECONNRESET");
            take(client, std::string_view(m_buffer, static_cast<std::size_t>(got)));
            // Ends the request as soon as the announced length is in, so the latency does not
            // include the server's closing of the connection.
            if (complete(client)) return finish(client, "");
        }
    }

    static bool complete(const Client& client) {
        // Relies on the answer's Content-Length, which take reads from the head; content_length is
        // 0 until then, so head_done has to be checked as well.
        return client.head_done && client.body_got >= client.content_length;
    }

    void take(Client& client, std::string_view bytes) {
        if (!client.head_done) {
            // The blank line may be split between two reads, so the head is gathered and searched
            // as a whole each time.
            client.head.append(bytes);
            const std::size_t end = client.head.find("\r\n\r\n");
            if (end == std::string::npos) return;
            client.head_done = true;
            // Body bytes that arrived with the end of the head are copied out before resize cuts
            // them off.
            const std::string rest = client.head.substr(end + 4);
            client.head.resize(end);
            // In "HTTP/1.1 200 OK" the status begins at offset 9. The min keeps a shorter head in
            // range, and atoi then gives 0, which finish does not accept as success.
            client.status = std::atoi(client.head.c_str() + std::min<std::size_t>(9, end));
            // Header names are case-insensitive, so the search runs on a lower-case copy.
            std::string lower = client.head;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The leading line break ties the match to the start of a header name. The whole
            // pattern is 17 characters long, hence the offset below; strtoull skips the space
            // after the colon.
            const std::size_t length = lower.find("\r\ncontent-length:");
            if (length != std::string::npos) {
                client.content_length = std::strtoull(lower.c_str() + length + 17, nullptr, 10);
            }
            return body_bytes(client, rest);
        }
        body_bytes(client, bytes);
    }

    static void body_bytes(Client& client, std::string_view bytes) {
        client.body_got += bytes.size();
        // Only a create's answer is needed afterwards, for its task id; a list answer would cost a
        // copy of all its bytes.
        if (client.kind == kCreate) client.body.append(bytes);
        client.ending.append(bytes);
        // Sixteen bytes are enough for the ten-character ending that finish looks for, also when
        // that ending came split over two reads.
        if (client.ending.size() > 16) client.ending.erase(0, client.ending.size() - 16);
    }

    // Ends the client's request with its outcome (empty: an answer came) and starts the next.
    void finish(Client& client, const std::string& error) {
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - client.started).count();
        // There is no descriptor to give back when the socket itself could not be made.
        if (client.fd >= 0) {
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, client.fd, nullptr);
            ::close(client.fd);
            --m_active;
            client.fd = -1;
        }
        KindStats& entry = m_stats[client.kind];
        entry.slowest = std::max(entry.slowest, ms);
        // An acknowledgement needs a complete answer, a 2xx status and a body that ends exactly in
        // the envelope's ok. A 200 with any other ending, even a trailing line feed, is a failure
        // with the cause "HTTP 200".
        const bool ok = error.empty() && client.status >= 200 && client.status < 300 &&
                        client.ending.ends_with("\"ok\":true}");
        if (ok) {
            entry.acked += 1;
            entry.latencies.push_back(ms);
            if (client.kind == kCreate) {
                const std::string id = data_id(client.body);
                // A create whose id cannot be read still counts as acknowledged, but its task is
                // neither listed nor used for later writes.
                if (!id.empty()) {
                    client.own.push_back(id);
                    m_created.push_back(id);
                    m_titles[id] = client.value;
                }
            } else if (client.kind == kUpdate) {
                // Overwrites the title of the create or of an earlier update, so the map ends with
                // the last acknowledged one.
                m_titles[client.target_id] = client.value;
            } else if (client.kind == kFocus) {
                m_focus_states[client.target_id] = client.value;
            }
        } else {
            const std::string cause =
                !error.empty() ? error : "HTTP " + std::to_string(client.status);
            entry.failures[cause] += 1;
            // Without a complete answer the server may or may not have carried out the write, so
            // its value is noted as possible. An answer with an error status is only counted, and
            // a create has no id under which it could be noted.
            if (!error.empty() && client.kind == kUpdate) {
                m_unanswered_titles[client.target_id].push_back(client.value);
            } else if (!error.empty() && client.kind == kFocus) {
                m_unanswered_states[client.target_id].push_back(client.value);
            }
        }
        start_next(client);
    }

    // Gives up on the requests past the receive limit.
    void expire() {
        const auto now = Clock::now();
        for (Client& client : m_all) {
            // A client restarted by finish gets a start time later than `now`, so this pass does
            // not give up its new request as well.
            if (client.fd >= 0 && now - client.started >= kReceiveLimit) finish(client, "TIMEOUT");
        }
    }

    int next_wait_ms() const {
        auto earliest = Clock::time_point::max();
        for (const Client& client : m_all) {
            if (client.fd >= 0) earliest = std::min(earliest, client.started + kReceiveLimit);
        }
        // No request is open, so there is no limit to wait for.
        if (earliest == Clock::time_point::max()) return 100;
        // Rounded up, because 0.4 ms left would otherwise become a wait of 0 and the loop would
        // spin until the limit was reached.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - Clock::now());
        // With 2,500 ms left the wait is 100 ms; for a request already overdue it is 0, since a
        // negative timeout would block without end.
        return static_cast<int>(std::clamp<long>(left.count(), 0, 100));
    }

    // Needs a sorted list that is not empty: for an empty one size() - 1 would wrap around. Of 5
    // values p50 takes index 2, the middle one; of 50 values p99 takes index 49, the last. The min
    // keeps p = 100 in range.
    static double percentile(const std::vector<double>& sorted, double p) {
        return sorted[std::min(
            sorted.size() - 1,
            static_cast<std::size_t>(p / 100 * static_cast<double>(sorted.size())))];
    }

  public:
    // Writes the result document of the run, with the process's CPU time over it.
    void print(double wall, double cpu, std::size_t threads) {
        std::string out = "{\"generator\":\"load_driver\",\"wallSeconds\":";
        out += std::to_string(wall);
        out += ",\"threads\":";
        out += std::to_string(threads);
        out += ",\"generatorCpuSeconds\":";
        out += std::to_string(cpu);
        std::size_t sent = 0;
        // Requests per second count everything sent, acknowledged or not, over a wall time that
        // includes the wait for the last answers after the deadline.
        for (const KindStats& entry : m_stats) sent += entry.sent;
        out += ",\"requestsPerSecond\":";
        out += std::to_string(static_cast<double>(sent) / wall);
        out += ",\"kinds\":{";
        for (int kind = 0; kind < kKinds; ++kind) {
            KindStats& entry = m_stats[kind];
            std::sort(entry.latencies.begin(), entry.latencies.end());
            if (kind) out += ',';
            append_json_string(out, kKindNames[kind]);
            out += ":{\"sent\":";
            out += std::to_string(entry.sent);
            out += ",\"acked\":";
            out += std::to_string(entry.acked);
            out += ",\"failures\":{";
            bool first = true;
            for (const auto& [cause, n] : entry.failures) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, cause);
                out += ':';
                out += std::to_string(n);
            }
            out += "}";
            // A figure without a value is written as null, which is how p50 and p99 appear for a
            // kind with no acknowledged request.
            const auto add = [&](const char* key, std::optional<double> value) {
                out += ",\"";
                out += key;
                out += "\":";
                out += value ? std::to_string(*value) : "null";
            };
            const bool any = !entry.latencies.empty();
            add("p50", any ? std::optional(percentile(entry.latencies, 50)) : std::nullopt);
            add("p99", any ? std::optional(percentile(entry.latencies, 99)) : std::nullopt);
            // Comes from slowest, so it is a number even when both percentiles are null, and it
            // can belong to a failed request.
            add("max", entry.slowest);
            out += "}";
        }
        out += "},\"created\":[";
        for (std::size_t i = 0; i < m_created.size(); ++i) {
            if (i) out += ',';
            append_json_string(out, m_created[i]);
        }
        // Writes one id-keyed object. `value` appends the entry itself: `text` for the maps of
        // single strings, `list` for those that hold several values.
        const auto add_map = [&](const char* key, const auto& map, auto&& value) {
            out += ",\"";
            out += key;
            out += "\":{";
            bool first = true;
            for (const auto& [id, entry] : map) {
                if (!first) out += ',';
                first = false;
                append_json_string(out, id);
                out += ':';
                value(entry);
            }
            out += '}';
        };
        const auto text = [&](const std::string& value) { append_json_string(out, value); };
        const auto list = [&](const std::vector<std::string>& values) {
            out += '[';
            for (std::size_t i = 0; i < values.size(); ++i) {
                if (i) out += ',';
                append_json_string(out, values[i]);
            }
            out += ']';
        };
        // Closes the "created" array; the lambdas defined in between write nothing until they are
        // called.
        out += ']';
        add_map("titles", m_titles, text);
        add_map("focusStates", m_focus_states, text);
        add_map("unansweredTitles", m_unanswered_titles, list);
        add_map("unansweredStates", m_unanswered_states, list);
        out += "}\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    }

  private:
    std::uint16_t m_port;
    std::string m_token;
    int m_first;
    int m_clients;
    Clock::time_point m_deadline;
    int m_epoll = -1;
    int m_active = 0;
    std::vector<Client> m_all;
    KindStats m_stats[kKinds];
    std::vector<std::string> m_created;
    std::unordered_map<std::string, std::string> m_titles;
    std::unordered_map<std::string, std::string> m_focus_states;
    // A list for each id, since several writes to the same task may go unanswered; a later
    // acknowledged write does not remove them.
    std::unordered_map<std::string, std::vector<std::string>> m_unanswered_titles;
    std::unordered_map<std::string, std::vector<std::string>> m_unanswered_states;
    // Shared by all clients of the driver, which works because take has consumed each piece before
    // the next recv and a single thread runs them.
    char m_buffer[1 << 16];
};

// The stand-in's answers: a created task of the application's shape for a write, a list of
// `tasks` such tasks for a read.
std::string answer_text(std::string_view body) {
    std::string text =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    text += body;
    return text;
}

std::string standin_task(int n) {
    char id[40];
    // For n = 1 this gives 00000001-0000-4000-8000-000000000001: 36 characters and the terminator,
    // which fit in the 40 bytes. The task and its subtask carry the same id.
    std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", n, n);
    return std::string(
               "{\"actualMin\":0,\"aiSource\":null,\"completedAt\":null,"
               "\"createdAt\":\"2026-12-27T10:00:00.000Z\",\"deletedAt\":null,"
               "\"dueAt\":null,\"estimatedMin\":null,\"focusState\":null,\"id\":\"") +
           id +
           "\",\"notes\":null,\"priority\":\"P2\",\"recurrenceRule\":null,"
           "\"scheduledDate\":\"2026-12-27\",\"sortOrder\":0,\"startAt\":null,\"status\":\"todo\","
           "\"subtasks\":[{\"completed\":false,\"id\":\"" +
           id +
           "\",\"sortOrder\":0,\"title\":\"read the diff\"}],"
           "\"title\":\"Load 0-0: review the change set\","
           "\"updatedAt\":\"2026-12-27T10:00:00.000Z\"}";
}

// Serves the connections the listener hands this epoll set until the process is killed.
[[noreturn]] void serve_connections(int poller, int listener, const std::string& read_answer,
                                    const std::string& write_answer) {
    // Per connection: what of the request came in, and what of the answer is still to be sent.
    struct Connection {
        std::string in;
        // Null while the request is still being read, and so also the connection's state. It
        // points at one of the two answers shared by all threads, which must outlive every
        // connection.
        const std::string* answer = nullptr;
        std::size_t sent = 0;
    };
    // Belongs to this thread alone, as does each accepted descriptor's place in its epoll set, so
    // no lock is needed.
    std::unordered_map<int, Connection> connections;
    char buffer[1 << 16];
    epoll_event ready[256];
    for (;;) {
        const int count = ::epoll_wait(poller, ready, 256, -1);
        for (int i = 0; i < count; ++i) {
            const int fd = ready[i].data.fd;
            if (fd == listener) {
                // Takes all waiting connections in one go. The listener is non-blocking, so
                // accept4 fails once none is left or when another thread was quicker, and the loop
                // ends.
                for (;;) {
                    const int accepted =
                        ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (accepted < 0) break;
                    epoll_event watch{};
                    watch.events = EPOLLIN;
                    watch.data.fd = accepted;
                    ::epoll_ctl(poller, EPOLL_CTL_ADD, accepted, &watch);
                    connections[accepted] = {};
                }
                continue;
            }
            Connection& connection = connections[fd];
            bool done = false;
            if (!connection.answer) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (got <= 0) {
                    // A closed connection or a real error ends it; when there is just nothing to
                    // read, it stays open for the next event.
                    done = got == 0 || (errno != EAGAIN && errno != EINTR);
                } else {
                    connection.in.append(buffer, static_cast<std::size_t>(got));
                    const std::size_t end = connection.in.find("\r\n\r\n");
                    if (end != std::string::npos) {
                        std::size_t body = 0;
                        // Looks for the header exactly as http_request spells it, 16 characters
                        // with the space, and only before the blank line, so the same words in a
                        // body do not match.
                        const std::size_t at = connection.in.find("Content-Length: ");
                        if (at != std::string::npos && at < end) {
                            body = std::strtoull(connection.in.c_str() + at + 16, nullptr, 10);
                        }
                        // With the blank line at 180 and a length of 70 the request is whole at
                        // 254 bytes. Answering earlier could close the connection while the driver
                        // is still sending its body.
                        if (connection.in.size() >= end + 4 + body) {
                            connection.answer =
                                connection.in.starts_with("GET") ? &read_answer : &write_answer;
                            epoll_event watch{};
                            // From here only room for sending matters. The first send is tried
                            // below in the same pass, without waiting for this event.
                            watch.events = EPOLLOUT;
                            watch.data.fd = fd;
                            ::epoll_ctl(poller, EPOLL_CTL_MOD, fd, &watch);
                        }
                    }
                }
            }
            if (connection.answer && !done) {
                const ssize_t sent = ::send(fd, connection.answer->data() + connection.sent,
                                            connection.answer->size() - connection.sent,
                                            MSG_NOSIGNAL | MSG_DONTWAIT);
                // A long answer seldom fits into the socket buffer at once; `sent` remembers where
                // the next send goes on.
                if (sent > 0) connection.sent += static_cast<std::size_t>(sent);
                done = connection.sent == connection.answer->size() ||
                       (sent < 0 && errno != EAGAIN && errno != EINTR);
            }
            if (done) {
                ::epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
                ::close(fd);
                // The entry goes together with the descriptor, whose number the system may give to
                // a later connection. `connection` refers to nothing after this.
                connections.erase(fd);
            }
        }
    }
}

int standin(const std::string& data_dir) {
    const int tasks = kStandinTasks;
    const std::string write_answer = answer_text("{\"data\":" + standin_task(1) + ",\"ok\":true}");
    std::string list = "{\"data\":[";
    for (int i = 0; i < tasks; ++i) {
        if (i) list += ',';
        list += standin_task(i);
    }
    list += "],\"ok\":true}";
    const std::string read_answer = answer_text(list);

    // Non-blocking, as the accept loop in serve_connections needs an error rather than a wait when
    // no connection is left.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in `address` is 0, so bind picks a free one and getsockname writes it back. The
    // socket already listens before api.json names it, so a reader of that file can connect at
    // once.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        die("listen");
    }
    {
        // Written whole and then renamed, so a reader never sees half of it.
        std::ofstream out(data_dir + "/api.json.tmp");
        out << "{\n  \"host\": \"127.0.0.1\",\n  \"port\": " << ntohs(address.sin_port)
            << ",\n  \"token\": \"standin\",\n  \"pid\": " << ::getpid() << "\n}";
    }
    // The block above has closed the stream and so flushed it; renaming before that could publish
    // an incomplete file.
    std::rename((data_dir + "/api.json.tmp").c_str(), (data_dir + "/api.json").c_str());
    // A few threads, each with its own epoll set and connections, so the stand-in's own sending
    // is not what limits the driver.
    const auto serve = [&] {
        const int poller = ::epoll_create1(EPOLL_CLOEXEC);
        epoll_event event{};
        // The listener is in every thread's epoll set; EPOLLEXCLUSIVE keeps one new connection
        // from waking all of them.
        event.events = EPOLLIN | EPOLLEXCLUSIVE;
        event.data.fd = listener;
        ::epoll_ctl(poller, EPOLL_CTL_ADD, listener, &event);
        serve_connections(poller, listener, read_answer, write_answer);
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kStandinThreads; ++i) threads.emplace_back(serve);
    // serve_connections does not return, so this join waits until the process is killed and keeps
    // the answers that the threads refer to alive.
    for (std::thread& thread : threads) thread.join();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc == 5) {
        const std::string discovery = read_file(argv[2]);
        const auto port =
            static_cast<std::uint16_t>(std::atoi(discovery_field(discovery, "port").c_str()));
        const std::string token = discovery_field(discovery, "token");
        const int clients = std::atoi(argv[3]);
        const double seconds = std::atof(argv[4]);
        // Also catches arguments that are not numbers, for which atoi and atof give 0.
        if (clients <= 0 || seconds <= 0) die("clients and seconds must be positive");
        // The clients are spread over a few threads: at thousands of requests a second, the
        // megabytes of each list answer are more than one thread takes in without adding to the
        // latencies it measures.
        const int threads = std::min(clients, kDriverThreads);
        const double cpu_before = cpu_seconds();
        const auto started = Clock::now();
        const auto deadline = started + std::chrono::duration_cast<Clock::duration>(
                                            std::chrono::duration<double>(seconds));
        std::vector<std::unique_ptr<Driver>> drivers;
        for (int t = 0; t < threads; ++t) {
            // Integer division at both ends leaves no gap and no overlap: 10 clients on 4 threads
            // start at 0, 2, 5 and 7 and make groups of 2, 3, 2 and 3.
            const int first = t * clients / threads;
            const int count = (t + 1) * clients / threads - first;
            drivers.push_back(std::make_unique<Driver>(port, token, first, count, deadline));
        }
        std::vector<std::thread> running;
        // Each thread holds a reference to an element of `drivers`, so that vector must not change
        // before the joins below.
        for (auto& driver : drivers) running.emplace_back([&driver] { driver->run(); });
        for (std::thread& thread : running) thread.join();
        const double wall = std::chrono::duration<double>(Clock::now() - started).count();
        // Runs only after all threads have ended, as merge and print read the drivers' records
        // without a lock.
        for (std::size_t t = 1; t < drivers.size(); ++t) drivers[0]->merge(*drivers[t]);
        drivers[0]->print(wall, cpu_seconds() - cpu_before, drivers.size());
        return 0;
    }
    if (mode == "standin" && argc == 3) return standin(argv[2]);
    std::cerr << "usage: load_driver run <api.json> <clients> <seconds>\n"
                 "       load_driver standin <data dir>\n";
    return 2;
}
