// status, summary and list: one GET each, with their short text forms.
#include <charconv>
#include <cstdint>
#include <limits>

#include "api_client/compact_json.h"
#include "api_client/compact_walk.h"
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
    // nlohmann::json keeps signed and unsigned integers as separate kinds, and its parser stores
    // non-negative ones as unsigned. The signed branch below serves values that were built from
    // signed integers. A fraction such as 3.0 is neither and gives 0.
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return found->get<std::uint64_t>();
    return 0;
}

// The counterpart of count_or_zero for values that may be negative; it also lets the caller tell a
// missing value from a zero.
std::optional<std::int64_t> signed_whole(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return std::nullopt;
    auto found = data.find(key);
    if (found == data.end()) return std::nullopt;
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        // A value above 9223372036854775807 does not fit the signed result, and the cast would
        // turn it into a different number, so it counts as absent.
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

// Missing or mistyped members do not fail the text: an empty object gives port 0 and version "-".
std::string render_status_text(const nlohmann::json& data) {
    return "Orvane API running (port: " + std::to_string(count_or_zero(data, "port")) +
           ", version: " + text_or(data, "version", "-") + ")";
}

CliResult<ApiData> cli_summary(const CliArgs& args, const CliRun& run) {
    std::optional<std::string> date;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--date") {
            // The index is handed over along with the arguments because the value is the next
            // argument; nothing else in this loop steps past it.
            auto value = cli_flag_value(args, i, "--date", run.json);
            if (!value) return tl::unexpected(value.error());
            date = *value;
        } else if (arg.rfind("--date=", 0) == 0) {
            // Skips the 7 characters of "--date=". With nothing after the sign the date is empty
            // but still set, so the query is sent as "date=".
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
    // Minutes keep their sign while counts do not: a remainingCapacityMin of -30 is shown as
    // "-30m", but a totalTasks of -1 is shown as 0.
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

// Turns the flags into query parameters in the order they were given. A repeated flag adds a
// further parameter instead of replacing the first, and "--status open --include-deleted" gives
// "status=open&include_deleted=true". Only the form with a separate value is known: "--date=x" is
// refused as an unknown flag.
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

// The fields of one task that its line shows, as they stand in the answer (string values with
// their quotes); absent ones take the line's defaults.
struct TaskFields {
    // These are views into the walked text and must not outlive it. An empty view means the member
    // is absent, since even an empty JSON string keeps its two quotes.
    std::string_view status;
    std::string_view priority;
    std::string_view title;
    std::string_view scheduled_date;
    std::string_view id;
    std::optional<std::int64_t> estimate;
};

// Lays the lines of a task list as the walk of its compact text tells its tokens: each element's
// members are read where they stand, and its line is written when the element ends.
class TaskLineSink {
  public:
    explicit TaskLineSink(ByteBuffer& out) : m_out(out) {}

    // Depth 1 is the task list and depth 2 one of its elements. Each element starts from fresh
    // fields, so nothing of the previous task shows through; anything deeper is only counted.
    void open(char bracket) {
        ++m_depth;
        if (m_depth == 2) {
            m_task = TaskFields{};
            m_key = {};
            // An element that is itself a list also reaches depth 2. With this flag off its
            // contents are ignored, and its line shows the defaults.
            m_object = bracket == '{';
        }
    }
    void close(char) {
        // The line is written before the depth drops, while the closing bracket still belongs to
        // the element. Brackets of nested values and of the list itself write nothing.
        if (m_depth == 2) line();
        --m_depth;
    }
    void empty(std::string_view) { element_without_members(); }
    void key(std::string_view key) {
        // Keys of nested objects are passed over, so an "id" inside a subtask cannot replace the
        // task's own.
        if (m_depth == 2) m_key = key;
    }
    // Only string tokens fill these fields. A number or null under "title" arrives as an atom and
    // leaves the default, as text_or does on the other path.
    void string(std::string_view literal) {
        if (m_depth == 1) return element_without_members();
        if (m_depth != 2 || !m_object) return;
        if (m_key == "id") {
            m_task.id = literal;
        } else if (m_key == "priority") {
            m_task.priority = literal;
        } else if (m_key == "scheduledDate") {
            m_task.scheduled_date = literal;
        } else if (m_key == "status") {
            m_task.status = literal;
        } else if (m_key == "title") {
            m_task.title = literal;
        }
    }
    void atom(std::string_view token) {
        if (m_depth == 1) return element_without_members();
        if (m_depth == 2 && m_object && m_key == "estimatedMin")
            m_task.estimate = compact_signed_integer(token);
    }
    void comma() {}

  private:
    // An element that is no object (or an empty one) shows every default.
    void element_without_members() {
        // The walk also reports empty brackets inside a task, such as an empty list of subtasks;
        // those must not produce a line.
        if (m_depth != 1) return;
        m_task = TaskFields{};
        line();
    }

    void shown(std::string_view literal, std::string_view fallback) {
        // An absent member takes the fallback, but a priority given as an empty string does not,
        // because its literal still has quotes.
        if (literal.empty()) {
            m_out.append(fallback);
        } else {
            append_shown_literal(m_out, literal);
        }
    }

    void line() {
        // The break goes before each line but the first, so the text does not end in one. The
        // layout below has to stay the same as in append_task_line, since either may render the
        // same list.
        if (m_lines++ > 0) m_out.push_back('\n');
        // The status is compared with its quotes, because the view holds the literal as it stands
        // in the answer.
        const char mark = m_task.status == "\"completed\""   ? 'x'
                          : m_task.status == "\"abandoned\"" ? '-'
                                                             : ' ';
        // The array has no terminating zero, so sizeof is exactly the 5 characters to append.
        const char head[] = {'[', mark, ']', ' ', '['};
        m_out.append(std::string_view(head, sizeof head));
        shown(m_task.priority, "P2");
        m_out.append("] ");
        shown(m_task.title, "");
        m_out.append(" \u2014 ");
        shown(m_task.scheduled_date, "");
        m_out.append(" [");
        shown(m_task.id, "");
        m_out.push_back(']');
        if (m_task.estimate) {
            m_out.append(" (");
            // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the
            // conversion always fits and its error needs no check.
            char digits[24];
            const auto written = std::to_chars(digits, digits + sizeof digits, *m_task.estimate);
            m_out.append(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
            m_out.append("m)");
        }
    }

    ByteBuffer& m_out;
    // 0 outside the list, 1 between its elements, 2 directly inside an element.
    std::size_t m_depth = 0;
    std::size_t m_lines = 0;
    // The member being read of the element's object; none inside an element that is a list.
    std::string_view m_key;
    bool m_object = false;
    TaskFields m_task;
};

// The fields of one task that its line shows; absent ones take the line's defaults.
struct TaskLine {
    // Kept unescaped, as it is only compared to choose the mark and never printed.
    std::optional<std::string> status;
    std::string priority = "P2";
    std::string title;
    std::string scheduled_date;
    std::string id;
    std::optional<std::int64_t> estimate;
};

// A completed task "t1" with priority P1, title "Pay rent", no date and an estimate of 30 gives
// "[x] [P1] Pay rent —  [t1] (30m)"; the missing date leaves two spaces. A line is never empty, so
// an empty text means that this is the first.
void append_task_line(std::string& text, const TaskLine& task) {
    if (!text.empty()) text += "\n";
    const char mark = task.status == "completed" ? 'x' : task.status == "abandoned" ? '-' : ' ';
    text += "[";
    text += mark;
    text += "] [" + task.priority + "] " + task.title + " \u2014 " + task.scheduled_date + " [" +
            task.id + "]";
    if (task.estimate) text += " (" + std::to_string(*task.estimate) + "m)";
}

}  // namespace

std::string render_list_text(const nlohmann::json& data) {
    // An answer that is no list has no line form and is shown whole as indented JSON.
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

// Writes the lines straight from the compact text where there is one, without building a JSON
// tree. Every other case goes through the parsed value and the overload above.
CliResult<CliText> render_list_text(const ApiData& data, bool json) {
    const auto compact = data.compact();
    // A size of 2 is the empty list "[]"; it is left to the other path, which answers "No tasks
    // found."
    if (compact && compact->size() > 2 && compact->front() == '[') {
        // A line is about a seventh of its task's answer.
        ByteBuffer text;
        // A sixth leaves some room over the expected seventh: an answer of 6000 bytes reserves
        // 1064, where about 857 are expected.
        text.reserve(compact->size() / 6 + 64);
        TaskLineSink sink(text);
        // If the walk fails, the lines written so far are dropped with the local buffer, and the
        // slower path starts afresh.
        if (compact_walk::walk(*compact, sink)) return CliText(std::move(text));
    }
    auto value = cli_data_value(data, json);
    if (!value) return tl::unexpected(value.error());
    return CliText(render_list_text(*value));
}

}  // namespace orvane
