// The client modes' one road to the running application: the data directory, the discovery
// file api.json, and one HTTP/1.1 request per call over a loopback connection.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <variant>

#include "common/byte_buffer.h"
#include "common/data_dir.h"

namespace orvane {

// A failed request: code APP_NOT_RUNNING, PROTOCOL_ERROR or HTTP_ERROR, and its message.
struct ClientError {
    std::string code;
    std::string message;
    bool operator==(const ClientError&) const = default;
};

template <typename T>
using ClientResult = tl::expected<T, ClientError>;

inline constexpr std::string_view kAppNotRunningMessage =
    "Velloran 桌面端未运行或未开启 AI 接口，请先打开青屿待办";

ClientError app_not_running_error();
ClientError protocol_error(std::string message);
// The message of an error answer trimmed, or "HTTP {status}" when there is none.
ClientError http_error(unsigned status, std::optional<std::string> message);
// The `message` under `error`, else the top-level `message`, when it is a text.
std::optional<std::string> api_error_message(const nlohmann::json& value);

// ORVANE_DATA_DIR when set and not empty (untrimmed), else the application's own directory.
ClientResult<std::filesystem::path> resolve_data_dir(const EnvLookup& env);

// Sends one request and unwraps the API envelope. `path` is the request target, already
// encoded. An empty `data_dir` means none could be resolved: the call fails with
// APP_NOT_RUNNING without looking anywhere else.
ClientResult<nlohmann::json> api_request(const std::filesystem::path& data_dir,
                                         std::string_view method, std::string_view path,
                                         const std::optional<nlohmann::json>& body);

// The data of a successful answer. When the answer is the local API's success envelope as it
// sends them ({"data":...,"ok":true}, compact), the answer is kept whole as it arrived and the
// data is read from it in place: callers check and print or re-lay it in one pass, without
// building a value, and fall back to value() when the text is not in the compact layout (which
// also reports a bad answer as api_request does). Otherwise the data is the value that
// api_request gives.
class ApiData {
  public:
    ApiData(nlohmann::json value) : m_form(std::move(value)) {}

    // The data's text inside the kept answer, when that is the form held; not yet checked.
    std::optional<std::string_view> compact() const;
    // The whole kept answer, {"data":<compact()>,"ok":true}.
    std::optional<std::string_view> envelope() const;
    // The data as a value, read from the kept answer when that is the form held: with the errors
    // api_request gives for that answer.
    ClientResult<nlohmann::json> value() const;

  private:
    friend ClientResult<ApiData> api_request_data(const std::filesystem::path&, std::string_view,
                                                  std::string_view,
                                                  const std::optional<nlohmann::json>&);
    // A success answer as it arrived: its head and body in one block.
    struct Kept {
        unsigned status = 0;
        ByteBuffer bytes;
        std::size_t body_begin = 0;
    };
    explicit ApiData(Kept kept) : m_form(std::move(kept)) {}
    std::variant<nlohmann::json, Kept> m_form;
};

// As api_request, with the same errors, but keeping a success's answer whole as it came.
ClientResult<ApiData> api_request_data(const std::filesystem::path& data_dir,
                                       std::string_view method, std::string_view path,
                                       const std::optional<nlohmann::json>& body);

// Percent-encodes every byte except A-Z, a-z, 0-9 and "-._~" (a blank becomes %20).
std::string percent_encode(std::string_view text);

}  // namespace orvane
