// The local API's life: start or restart from the three settings, the workers that accept and
// serve the connections, and the discovery file `api.json` through which local clients find it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "api_server/http_exchange.h"
#include "common/guarded.h"
#include "common/result.h"

namespace orvane {

struct AiSquadStore;

inline constexpr const char* kApiLockPoisoned = "api server lock poisoned";

// The three settings the server reads: `aiApiEnabled`, `aiApiPort`, `aiApiToken`.
struct ApiServerSettings {
    bool enabled = true;
    std::uint16_t port = 21740;
    std::string token;
};

// Answers one authenticated request; the second argument is the port actually listened on.
using ApiRequestHandler = std::function<ApiResponse(const ApiRequest&, std::uint16_t)>;

// Connections served at once, one worker thread each; see the worker pool. Room for a burst of a
// couple of hundred agents: a write that waited in the listen queue behind other clients' reads
// waited for a worker, where with one of its own it waits only for the store's writer.
inline constexpr std::size_t kMaxConnections = 256;

// How long a worker beyond the first waits for a connection before it ends.
inline constexpr std::chrono::milliseconds kWorkerIdleRetire{5000};

struct ApiServerOptions {
    std::chrono::milliseconds io_timeout = kExchangeTimeout;
    std::chrono::milliseconds exchange_limit = kExchangeLimit;
    std::size_t max_connections = kMaxConnections;
    std::chrono::milliseconds idle_retire = kWorkerIdleRetire;
};

// One per application. Dropping it stops the server as `stop` does.
class ApiServerState {
  public:
    ApiServerState(std::filesystem::path data_dir, ApiRequestHandler handler,
                   std::function<void()> on_change, std::shared_ptr<AiSquadStore> squad,
                   ApiServerOptions options = {});
    ~ApiServerState();
    ApiServerState(const ApiServerState&) = delete;
    ApiServerState& operator=(const ApiServerState&) = delete;

    // Replace any earlier emitter; dropped when the slot's lock is poisoned.
    void set_attention_emitter(Emitter emitter);
    void set_activity_emitter(Emitter emitter);

    // Starts, restarts or stops the server for the settings. Nothing happens while a server runs
    // for the same configured port and the byte-identical token.
    Status start(const ApiServerSettings& settings);
    // Stops any server and removes `api.json`; reports nothing.
    void stop();
    // The bound port of the running server; none when none runs or the lock is poisoned.
    std::optional<std::uint16_t> running_port();
    // Why the last start failed (a port range taken, api.json unwritable); none once a start
    // succeeds or the server is switched off. Kept for the pages, which have no standard error.
    std::optional<std::string> start_error();

    const std::filesystem::path& data_dir() const { return m_data_dir; }
    const std::shared_ptr<AiSquadStore>& squad() const { return m_squad; }
    std::filesystem::path discovery_path() const { return m_data_dir / "api.json"; }

    // Marks the running-server slot as a holder ending abnormally would; for tests.
    void poison_running_slot() { m_running.poison(); }
    const std::shared_ptr<EmitterSlot>& attention_slot() const { return m_attention; }
    const std::shared_ptr<EmitterSlot>& activity_slot() const { return m_activity; }

  private:
    class WorkerPool;
    struct RunningServer {
        // Defined where the pool is complete.
        RunningServer();
        ~RunningServer();
        RunningServer(RunningServer&&) noexcept;
        RunningServer& operator=(RunningServer&&) noexcept;

        std::string token;
        // Stopped, its workers joined and its listener closed when the record is dropped,
        // wherever that happens.
        std::unique_ptr<WorkerPool> workers;
        std::uint16_t configured_port = 0;
        std::uint16_t bound_port = 0;
    };

    Status start_serialised(const ApiServerSettings& settings);
    void stop_serialised();
    static void join(RunningServer& server);

    std::filesystem::path m_data_dir;
    ApiRequestHandler m_handler;
    std::function<void()> m_on_change;
    std::shared_ptr<AiSquadStore> m_squad;
    ApiServerOptions m_options;
    std::shared_ptr<EmitterSlot> m_attention = new_emitter_slot();
    std::shared_ptr<EmitterSlot> m_activity = new_emitter_slot();
    // Starts and stops run one at a time, so two restarts at once (an import and a settings
    // save) can never leave a server that nothing stops.
    std::mutex m_lifecycle;
    Guarded<std::optional<RunningServer>> m_running{kApiLockPoisoned};
    std::mutex m_start_error_mutex;
    std::optional<std::string> m_start_error;
};

// The text of `api.json`: two-space pretty JSON with host, port, token, pid, version in this
// order and no line feed after the closing brace.
std::string discovery_file_text(std::uint16_t port, std::string_view token, std::uint32_t pid);

// Writes the file under a temporary name with mode 0600 and renames it into place.
Status write_discovery_file(const std::filesystem::path& data_dir, std::uint16_t port,
                            std::string_view token);
// Removes `api.json` unless it names another process that is still alive (a second instance's
// file); a file of ours, of a process that is gone, or one that cannot be read goes.
void remove_discovery_file(const std::filesystem::path& data_dir);

}  // namespace orvane
