// status, summary and list: one GET each, with their short text forms.
#include <cstdint>
#include <limits>

#include "api_client/compact_json.h"
#include "cli/cli_commands.h"
#include "cli/terminal_text.h"
#include "records/json_text.h"

namespace orvane {

namespace {

// A JSON integer from 0 up, else the default.
std::uint64_t count_or_zero(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return 0;
    auto found = data.find(key);
    if (found == data.end()) return 0;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return found->get<std::uint64_t>();
    return 0;
}

std::optional<std::int64_t> signed_whole(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return std::nullopt;
    auto found = data.find(key);
    if (found == data.end()) return std::nullopt;
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    if (found->is_number_integer()) return found->get<std::int64_t>();
    return std::nullopt;
}

// The text shown for a key: its controls escaped, since it comes from the application's data.
std::string text_or(const nlohmann::json& data, const char* key, std::string fallback) {
    if (!data.is_object()) return fallback;
    auto found = data.find(key);
    if (found == data.end() || !found->is_string()) return fallback;
    return escape_terminal_controls(found->get_ref<const std::string&>());
}

}  // namespace

CliResult<ApiData> cli_status(const CliArgs& args, const CliRun& run) {
    if (!args.empty())
        return tl::unexpected(cli_usage_error("status takes no extra arguments", run.json));
    return cli_request(run, "GET", "/api/v1/health", std::nullopt);
}

std::string render_status_text(const nlohmann::json& data) {
    return "Orvane API running (port: " + std::to_string(count_or_zero(data, "port")) +
           ", version: " + text_or(data, "version", "-") + ")";
}

CliResult<ApiData> cli_summary(const CliArgs& args, const CliRun& run) {
    std::optional<std::string> date;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--date") {
            auto value = cli_flag_value(args, i, "--date", run.json);
            if (!value) return tl::unexpected(value.error());
            date = *value;
        } else if (arg.rfind("--date=", 0) == 0) {
            date = arg.substr(7);
        } else {
            return tl::unexpected(cli_usage_error("Unexpected argument: " + arg, run.json));
        }
    }
    const std::string path =
        date ? "/api/v1/summary?date=" + percent_encode(*date) : "/api/v1/summary";
    return cli_request(run, "GET", path, std::nullopt);
}

std::string render_summary_text(const nlohmann::json& data) {
    const auto minutes = [&](const char* key) {
        return std::to_string(signed_whole(data, key).value_or(0));
    };
    const auto count = [&](const char* key) { return std::to_string(count_or_zero(data, key)); };
    return "Date: " + text_or(data, "logicalToday", "-") + " | Total: " + count("totalTasks") +
           " (Pending: " + count("pendingTasks") + ", Completed: " + count("completedTasks") +
           ") | Rollover: " + count("rolloverTasks") + " | Est: " + minutes("estimatedTotalMin") +
           "m / " + minutes("dailyCapacityMin") + "m (Rem: " + minutes("remainingCapacityMin") +
           "m) | Overdue: " + count("overdueCount");
}

CliResult<ApiData> cli_list(const CliArgs& args, const CliRun& run) {
    static const std::pair<const char*, const char*> kValueFlags[] = {{"--status", "status"},
                                                                      {"--priority", "priority"},
                                                                      {"--date", "date"},
                                                                      {"-q", "q"},
                                                                      {"--query", "q"}};
    std::string query;
    const auto append = [&](const std::string& part) {
        if (!query.empty()) query += "&";
        query += part;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--include-deleted") {
            append("include_deleted=true");
            continue;
        }
        const char* key = nullptr;
        for (const auto& [flag, name] : kValueFlags) {
            if (arg == flag) key = name;
        }
        if (key == nullptr)
            return tl::unexpected(cli_usage_error("Unknown list flag: " + arg, run.json));
        auto value = cli_flag_value(args, i, arg, run.json);
        if (!value) return tl::unexpected(value.error());
        append(std::string(key) + "=" + percent_encode(*value));
    }
    return cli_request(run, "GET", query.empty() ? "/api/v1/tasks" : "/api/v1/tasks?" + query,
                       std::nullopt);
}

namespace {

// The fields of one task that its line shows; absent ones take the line's defaults.
struct TaskLine {
    std::optional<std::string> status;
    std::string priority = "P2";
    std::string title;
    std::string scheduled_date;
    std::string id;
    std::optional<std::int64_t> estimate;
};

void append_task_line(std::string& text, const TaskLine& task) {
    if (!text.empty()) text += "\n";
    const char mark = task.status == "completed" ? 'x' : task.status == "abandoned" ? '-' : ' ';
    text += "[";
    text += mark;
    text += "] [" + task.priority + "] " + task.title + " \u2014 " + task.scheduled_date + " [" +
            task.id + "]";
    if (task.estimate) text += " (" + std::to_string(*task.estimate) + "m)";
}

// The lines read straight from the answer's compact text, without building a value.
std::string render_list_compact(std::string_view tasks) {
    std::string text;
    text.reserve(tasks.size() / 4);
    for_each_compact_element(tasks, [&](std::string_view element) {
        TaskLine task;
        for_each_compact_member(element, [&](std::string_view key, std::string_view value) {
            const auto shown = [&](std::string& field) {
                if (auto decoded = compact_string(value))
                    field = escape_terminal_controls(*decoded);
            };
            if (key == "estimatedMin") {
                task.estimate = compact_signed_integer(value);
            } else if (key == "id") {
                shown(task.id);
            } else if (key == "priority") {
                shown(task.priority);
            } else if (key == "scheduledDate") {
                shown(task.scheduled_date);
            } else if (key == "status") {
                task.status = compact_string(value);
            } else if (key == "title") {
                shown(task.title);
            }
        });
        append_task_line(text, task);
    });
    return text;
}

}  // namespace

std::string render_list_text(const nlohmann::json& data) {
    if (!data.is_array()) return cli_indented_json(data);
    if (data.empty()) return "No tasks found.";
    std::string text;
    for (const auto& task : data) {
        TaskLine line;
        if (task.is_object()) {
            if (auto status = task.find("status"); status != task.end() && status->is_string())
                line.status = status->get<std::string>();
        }
        line.priority = text_or(task, "priority", "P2");
        line.title = text_or(task, "title", "");
        line.scheduled_date = text_or(task, "scheduledDate", "");
        line.id = text_or(task, "id", "");
        line.estimate = signed_whole(task, "estimatedMin");
        append_task_line(text, line);
    }
    return text;
}

std::string render_list_text(const ApiData& data) {
    const std::string* compact = data.compact();
    if (!compact || compact->front() != '[') return render_list_text(data.value());
    if (*compact == "[]") return "No tasks found.";
    return render_list_compact(*compact);
}

}  // namespace orvane
