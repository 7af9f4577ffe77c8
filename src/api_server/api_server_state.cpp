// Start, restart and stop of the local API; the workers that accept and serve its connections.
#include "api_server/api_server_state.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "common/unicode_text.h"
#include "config/identity.h"
#include "records/json_text.h"

namespace orvane {

namespace {

constexpr std::chrono::milliseconds kAcceptPause{25};
constexpr int kPortFallbacks = 20;

struct Bound {
    UniqueFd listener;
    std::uint16_t port = 0;
};

// One listener on 127.0.0.1:port; the errno of the failing call otherwise.
tl::expected<UniqueFd, int> listen_on(std::uint16_t port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return tl::unexpected<int>(errno);
    // Lets a restart take the same port while closed connections linger in TIME_WAIT; on this
    // system it does not let two listeners share a port, so the fallback still works.
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return tl::unexpected<int>(errno);
    }
    if (::listen(fd.get(), SOMAXCONN) != 0) return tl::unexpected<int>(errno);
    // A connection reaches a worker once its first bytes are in, so the worker starts reading
    // at once instead of waiting for them; one that stays silent is handed over after about a
    // second anyway and then gets its time limits as usual. Not having it costs only that wait.
    const int defer_seconds = 1;
    ::setsockopt(fd.get(), IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer_seconds, sizeof defer_seconds);
    return fd;
}

std::optional<std::uint16_t> local_port(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return std::nullopt;
    }
    return ntohs(address.sin_port);
}

Result<Bound> bind_listener(std::uint16_t configured) {
    if (configured == 0) {
        auto fd = listen_on(0);
        if (!fd) return fail("bind ephemeral port: " + errno_text(fd.error()));
        const auto port = local_port(fd->get());
        if (!port) return fail("local_addr: " + errno_text(errno));
        return Bound{std::move(*fd), *port};
    }
    const int last = std::min(65535, static_cast<int>(configured) + kPortFallbacks);
    for (int port = configured; port <= last; ++port) {
        auto fd = listen_on(static_cast<std::uint16_t>(port));
        if (!fd) continue;
        const auto actual = local_port(fd->get()).value_or(static_cast<std::uint16_t>(port));
        return Bound{std::move(*fd), actual};
    }
    return fail("无法绑定本地 AI API 端口 (" + std::to_string(configured) +
                "..=" + std::to_string(last) + ")");
}

bool accept_should_pause(int error) {
    // Out of descriptors or memory, say: the connection stays queued and the listener ready, so
    // the worker pauses before it tries again rather than spinning.
    return error != EAGAIN && error != EWOULDBLOCK && error != EINTR && error != ECONNABORTED;
}

}  // namespace

// The workers of one running server. Each waits on the shared listener, accepts one connection,
// serves its whole exchange and goes back to waiting, so a request costs no thread start and
// no hand-over between threads. The listener sits in every idle worker's epoll set as an
// exclusive wait: a connection wakes one idle worker, not all of them.
//
// The pool starts with one worker and adds one whenever the last idle worker takes a
// connection, up to `max_connections`: that many connections are served at once and further
// ones wait in the listen queue until a worker is free. Together with the token checked before
// any body and the time limit of each exchange, this keeps the threads and the memory that
// clients without the token can pin small and bounded. After a burst the pool shrinks back: a
// worker that waits `idle_retire` without a connection ends while more than one worker is left,
// and the one that brings the pool back to a single worker hands the memory the burst freed
// back to the system, so an application that served a burst of agents does not keep its
// threads and their memory for the rest of the day.
//
// The stop sets the flag and makes the stop descriptor readable; idle workers return at once,
// and a worker inside an exchange stops waiting for its client (see `ExchangeContext::stop_fd`).
// Every worker is joined before the listener closes, so none outlives what it uses.
class ApiServerState::WorkerPool {
  public:
    static Result<std::unique_ptr<WorkerPool>> start(UniqueFd listener,
                                                     std::shared_ptr<ExchangeContext> context,
                                                     std::size_t max_workers,
                                                     std::chrono::milliseconds idle_retire) {
        UniqueFd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!stop.valid()) return fail("create stop event: " + errno_text(errno));
        context->stop_fd = stop.get();
        std::unique_ptr<WorkerPool> pool(new WorkerPool(
            std::move(listener), std::move(stop), std::move(context), max_workers, idle_retire));
        std::lock_guard<std::mutex> guard(pool->m_mutex);
        if (auto spawned = pool->spawn_locked(); !spawned) return fail(spawned.error());
        return pool;
    }

    ~WorkerPool() {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_stopping = true;
        }
        ::eventfd_write(m_stop.get(), 1);
        std::vector<std::thread> workers;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            workers.swap(m_workers);
        }
        for (std::thread& worker : workers) worker.join();
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

  private:
    WorkerPool(UniqueFd listener, UniqueFd stop, std::shared_ptr<ExchangeContext> context,
               std::size_t max_workers, std::chrono::milliseconds idle_retire)
        : m_listener(std::move(listener)),
          m_stop(std::move(stop)),
          m_context(std::move(context)),
          m_max_workers(std::max<std::size_t>(1, max_workers)),
          m_idle_retire(idle_retire) {
        // Room for every worker up front: adding one never reallocates, so it cannot fail on
        // memory half-way.
        m_workers.reserve(m_max_workers);
    }

    // Joins the workers that have ended; m_mutex is held. A retired worker records itself only
    // as its last step under the lock, so joining it here never waits for the lock.
    void reap_locked() {
        for (const std::thread::id id : m_retired) {
            const auto found = std::find_if(m_workers.begin(), m_workers.end(),
                                            [&](const std::thread& t) { return t.get_id() == id; });
            if (found == m_workers.end()) continue;
            found->join();
            m_workers.erase(found);
        }
        m_retired.clear();
    }

    // Ends the calling worker when more than one is left and it is idle; whether it ended, and
    // whether it was the one that brought the pool back to a single worker.
    std::pair<bool, bool> retire_if_spare() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_stopping || m_live <= 1 || m_idle <= 1) return {false, false};
        reap_locked();
        --m_idle;
        --m_live;
        m_retired.push_back(std::this_thread::get_id());
        return {true, m_live == 1};
    }

    // Adds one worker with its own epoll set; m_mutex is held.
    Status spawn_locked() {
        reap_locked();
        UniqueFd poller(::epoll_create1(EPOLL_CLOEXEC));
        if (!poller.valid()) return fail("create epoll set: " + errno_text(errno));
        epoll_event listener_event{};
        listener_event.events = EPOLLIN | EPOLLEXCLUSIVE;
        listener_event.data.fd = m_listener.get();
        epoll_event stop_event{};
        stop_event.events = EPOLLIN;
        stop_event.data.fd = m_stop.get();
        if (::epoll_ctl(poller.get(), EPOLL_CTL_ADD, m_listener.get(), &listener_event) != 0 ||
            ::epoll_ctl(poller.get(), EPOLL_CTL_ADD, m_stop.get(), &stop_event) != 0) {
            return fail("watch listener: " + errno_text(errno));
        }
        try {
            m_workers.emplace_back(&WorkerPool::run, this, std::move(poller));
        } catch (const std::exception& error) {
            return fail(std::string("start API worker thread: ") + error.what());
        }
        ++m_idle;
        ++m_live;
        return {};
    }

    void run(UniqueFd poller) {
        for (;;) {
            epoll_event ready[2];
            const int count =
                ::epoll_wait(poller.get(), ready, 2, static_cast<int>(m_idle_retire.count()));
            if (m_stopping.load()) return;
            if (count == 0) {
                const auto [retired, last_spare] = retire_if_spare();
                // What the burst's threads freed goes back to the system with the last of them.
                if (last_spare) ::malloc_trim(0);
                if (retired) return;
                continue;
            }
            if (count < 0 && errno != EINTR) std::this_thread::sleep_for(kAcceptPause);
            if (count <= 0) continue;
            const int fd =
                ::accept4(m_listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (accept_should_pause(errno)) std::this_thread::sleep_for(kAcceptPause);
                continue;
            }
            UniqueFd connection(fd);
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                --m_idle;
                // Without a thread to add, the pool serves with the ones it has.
                if (m_idle == 0 && m_live < m_max_workers && !m_stopping) {
                    (void)spawn_locked();
                }
            }
            try {
                handle_connection(std::move(connection), *m_context);
            } catch (...) {
                // Out of memory while answering, say: the connection is dropped, the
                // application lives.
            }
            std::lock_guard<std::mutex> guard(m_mutex);
            ++m_idle;
        }
    }

    UniqueFd m_listener;
    UniqueFd m_stop;
    std::shared_ptr<ExchangeContext> m_context;
    const std::size_t m_max_workers;
    const std::chrono::milliseconds m_idle_retire;
    std::atomic<bool> m_stopping{false};
    std::mutex m_mutex;
    // Guarded by m_mutex: the workers started and not yet joined, those of them that have ended
    // and wait to be joined, how many run and how many of those wait for a connection.
    std::vector<std::thread> m_workers;
    std::vector<std::thread::id> m_retired;
    std::size_t m_live = 0;
    std::size_t m_idle = 0;
};

namespace {

bool process_alive(std::int64_t pid) {
    if (pid <= 0 || pid > INT32_MAX) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string discovery_file_text(std::uint16_t port, std::string_view token, std::uint32_t pid) {
    std::string text = "{\n  \"host\": \"127.0.0.1\",\n  \"port\": ";
    text += std::to_string(port);
    text += ",\n  \"token\": ";
    append_json_string(text, token);
    text += ",\n  \"pid\": ";
    text += std::to_string(pid);
    text += ",\n  \"version\": ";
    append_json_string(text, kVersion);
    text += "\n}";
    return text;
}

Status write_discovery_file(const std::filesystem::path& data_dir, std::uint16_t port,
                            std::string_view token) {
    std::error_code error;
    std::filesystem::create_directories(data_dir, error);
    if (error) return fail("create app data dir: " + error.message());
    const std::string text =
        discovery_file_text(port, token, static_cast<std::uint32_t>(::getpid()));
    const std::filesystem::path final_path = data_dir / "api.json";
    const std::filesystem::path temporary =
        data_dir / ("api.json.tmp-" + std::to_string(::getpid()));
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!fd.valid()) return fail("write api.json: " + errno_text(errno));
    // The token is a secret: the file is the owner's alone whatever the umask says.
    ::fchmod(fd.get(), 0600);
    std::string_view rest = text;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd.get(), rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) {
            const int cause = errno;
            fd.reset();
            ::unlink(temporary.c_str());
            return fail("write api.json: " + errno_text(cause));
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    fd.reset();
    if (::rename(temporary.c_str(), final_path.c_str()) != 0) {
        const int cause = errno;
        ::unlink(temporary.c_str());
        return fail("write api.json: " + errno_text(cause));
    }
    return {};
}

void remove_discovery_file(const std::filesystem::path& data_dir) {
    const std::filesystem::path path = data_dir / "api.json";
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::stringstream content;
    content << in.rdbuf();
    in.close();
    if (auto parsed = parse_json_text(content.str(), DuplicateKeys::keep_last);
        parsed && parsed->is_object()) {
        const auto pid = parsed->find("pid");
        if (pid != parsed->end() && pid->is_number_integer()) {
            const auto named = pid->get<std::int64_t>();
            if (named != ::getpid() && process_alive(named)) return;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

ApiServerState::ApiServerState(std::filesystem::path data_dir, ApiRequestHandler handler,
                               std::function<void()> on_change, std::shared_ptr<AiSquadStore> squad,
                               ApiServerOptions options)
    : m_data_dir(std::move(data_dir)),
      m_handler(std::move(handler)),
      m_on_change(std::move(on_change)),
      m_squad(std::move(squad)),
      m_options(options) {}

ApiServerState::~ApiServerState() { stop(); }

void ApiServerState::set_attention_emitter(Emitter emitter) {
    if (auto slot = m_attention->lock()) **slot = std::move(emitter);
}

void ApiServerState::set_activity_emitter(Emitter emitter) {
    if (auto slot = m_activity->lock()) **slot = std::move(emitter);
}

ApiServerState::RunningServer::RunningServer() = default;
ApiServerState::RunningServer::~RunningServer() = default;
ApiServerState::RunningServer::RunningServer(RunningServer&&) noexcept = default;
ApiServerState::RunningServer& ApiServerState::RunningServer::operator=(RunningServer&&) noexcept =
    default;

void ApiServerState::join(RunningServer& server) { server.workers.reset(); }

Status ApiServerState::start(const ApiServerSettings& settings) {
    std::lock_guard<std::mutex> serial(m_lifecycle);
    Status started = start_serialised(settings);
    std::lock_guard<std::mutex> guard(m_start_error_mutex);
    if (started) {
        m_start_error.reset();
    } else {
        m_start_error = started.error();
    }
    return started;
}

std::optional<std::string> ApiServerState::start_error() {
    std::lock_guard<std::mutex> guard(m_start_error_mutex);
    return m_start_error;
}

Status ApiServerState::start_serialised(const ApiServerSettings& settings) {
    if (!settings.enabled) {
        stop_serialised();
        return {};
    }
    {
        auto running = m_running.lock();
        if (!running) return fail(kApiLockPoisoned);
        const std::optional<RunningServer>& current = **running;
        if (current && current->configured_port == settings.port &&
            current->token == settings.token) {
            return {};
        }
    }
    if (is_blank(settings.token)) return fail("AI API token cannot be empty");
    stop_serialised();

    auto bound = bind_listener(settings.port);
    if (!bound) return fail(bound.error());
    const int flags = ::fcntl(bound->listener.get(), F_GETFL);
    if (flags < 0 || ::fcntl(bound->listener.get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        return fail("set nonblocking listener: " + errno_text(errno));
    }
    if (auto written = write_discovery_file(m_data_dir, bound->port, settings.token); !written) {
        return written;
    }

    auto context = std::make_shared<ExchangeContext>();
    context->token = settings.token;
    const std::uint16_t port = bound->port;
    context->route = [handler = m_handler, port](const ApiRequest& request) {
        return handler(request, port);
    };
    context->on_change = m_on_change;
    context->activity = m_activity;
    context->attention = m_attention;
    context->io_timeout = m_options.io_timeout;
    context->exchange_limit = m_options.exchange_limit;

    RunningServer server;
    server.token = settings.token;
    server.configured_port = settings.port;
    server.bound_port = port;
    auto workers = WorkerPool::start(std::move(bound->listener), std::move(context),
                                     m_options.max_connections, m_options.idle_retire);
    if (!workers) {
        remove_discovery_file(m_data_dir);
        return fail(workers.error());
    }
    server.workers = std::move(*workers);

    auto running = m_running.lock();
    if (!running) {
        join(server);
        return fail(kApiLockPoisoned);
    }
    **running = std::move(server);
    return {};
}

void ApiServerState::stop() {
    std::lock_guard<std::mutex> serial(m_lifecycle);
    stop_serialised();
}

void ApiServerState::stop_serialised() {
    std::optional<RunningServer> taken;
    {
        auto running = m_running.lock();
        if (!running) return;
        taken = std::move(**running);
        (**running).reset();
    }
    if (taken) join(*taken);
    remove_discovery_file(m_data_dir);
}

std::optional<std::uint16_t> ApiServerState::running_port() {
    auto running = m_running.lock();
    if (!running) return std::nullopt;
    const std::optional<RunningServer>& current = **running;
    if (!current) return std::nullopt;
    return current->bound_port;
}

}  // namespace orvane
