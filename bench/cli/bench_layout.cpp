// The clients' one pass over a task list answer, without the network or the process around it:
// the MCP server's result text (the list as one indented string literal), the command-line
// client's indented output and the layout check alone, over 1,000 and 10,000 tasks laid out as
// the local API writes them.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "api_client/compact_json.h"
#include "common/byte_buffer.h"
#include "records/task.h"

namespace {

using namespace orvane;

// `count` tasks as an agent's batch makes them: every tenth with two subtasks, the rest of the
// fields as the store fills them.
std::string list_text(int count) {
    std::vector<Task> tasks;
    for (int i = 0; i < count; ++i) {
        Task task;
        char id[40];
        std::snprintf(id, sizeof id, "%08x-abbe-42f0-bfd3-6b231f4c%04x", i * 2654435761u,
                      i % 65536);
        task.id = id;
        task.title = "Bench task " + std::to_string(i);
        task.priority = "P" + std::to_string(i % 4);
        task.estimated_min = 15 + i % 60;
        task.scheduled_date = "2026-12-27";
        task.status = "pending";
        task.focus_state = "focusing";
        task.manual_order = i;
        task.created_at = "2026-12-27T11:03:36.527171701+00:00";
        task.updated_at = task.created_at;
        if (i % 10 == 0) {
            for (int k = 0; k < 2; ++k) {
                task.subtasks.push_back(Subtask{task.id + "-" + std::to_string(k), task.id,
                                                k == 0 ? "a" : "b", false, k, task.created_at});
            }
        }
        tasks.push_back(std::move(task));
    }
    std::string text;
    append_task_list_value_text(tasks, text);
    return text;
}

void BM_Layout(benchmark::State& state) {
    const std::string text = list_text(static_cast<int>(state.range(1)));
    const auto kind = static_cast<PrettyFor>(state.range(0));
    ByteBuffer out;
    for (auto _ : state) {
        out.clear();
        if (!append_pretty_if_compact(out, text, kind)) state.SkipWithError("not compact");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["out"] = static_cast<double>(out.size());
}
// Arg 0: the layout (0 indented text, 1 the same for a terminal, 2 one string literal, as the MCP
// server's result holds it); arg 1: tasks.
BENCHMARK(BM_Layout)
    ->Args({2, 1000})
    ->Args({2, 10000})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Unit(benchmark::kMicrosecond);

void BM_LayoutCheck(benchmark::State& state) {
    const std::string text = list_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!is_compact_layout(text)) state.SkipWithError("not compact");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LayoutCheck)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
