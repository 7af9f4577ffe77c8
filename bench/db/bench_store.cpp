// Store operations over seeded stores: the task list (1,000 tasks with three subtasks each) and
// the local API's answer of it, the day snapshot (2,000 tasks around the day), task creation into
// a table of 3,000 tasks and a batch of 10,000 tasks into an empty store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/local_zone.h"
#include "db/database.h"
#include "db/store_readers.h"
#include "db/task_ops.h"
#include "records/json_text.h"
#include "records/records.h"

namespace {

using namespace orvane;

constexpr const char* kLogicalToday = "2026-03-10";

// A store in a fresh temporary directory, removed with it.
class SeededStore {
  public:
    SeededStore() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_dir = pattern;
        auto zone = named_local_zone("Europe/Berlin");
        auto opened = Database::open(m_dir, StoreTime{system_clock(), zone.value()});
        if (!opened) std::abort();
        m_db = std::make_unique<Database>(std::move(*opened));
    }
    ~SeededStore() {
        m_db.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    SeededStore(const SeededStore&) = delete;
    SeededStore& operator=(const SeededStore&) = delete;

    Database& db() { return *m_db; }

    // One task as a page or an agent would make it: priority, estimate, notes, a due time.
    void add(int i, const std::string& scheduled_date, int subtask_count) {
        CreateTaskInput input;
        input.title = "Benchmark task " + std::to_string(i) + " – review the quarterly notes";
        input.priority = "P" + std::to_string(i % 4);
        input.estimated_min = 15 + i % 60;
        input.notes = "Seeded for the store benchmark; a line of notes like a user writes.";
        input.scheduled_date = scheduled_date;
        if (i % 3 == 0) input.due_at = scheduled_date + "T17:00:00Z";
        input.source_app = "bench";
        std::vector<std::string> subtasks;
        for (int k = 0; k < subtask_count; ++k) subtasks.push_back("step " + std::to_string(k));
        auto created = subtask_count > 0 ? m_db->create_task_with_subtasks(input, subtasks)
                                         : m_db->create_task(input);
        if (!created) std::abort();
    }

    // Marks every `every`-th task with the given status, straight in the table.
    void set_status_every(int every, int offset, const char* status) {
        auto done = sql::execute(
            m_db->connection(), "UPDATE tasks SET status = ?1 WHERE manual_order % ?2 = ?3", status,
            static_cast<std::int64_t>(every), static_cast<std::int64_t>(offset));
        if (!done) std::abort();
    }

  private:
    std::filesystem::path m_dir;
    std::unique_ptr<Database> m_db;
};

// "2026-03-<day>" for day offsets -9 .. +21 around the logical today, February before March.
std::string date_at(int offset) {
    int day = 10 + offset;
    std::string month = day >= 1 ? "2026-03-" : "2026-02-";
    if (day < 1) day += 28;
    return month + (day < 10 ? "0" : "") + std::to_string(day);
}

// Arg 0: the empty filter (the page's and the local API's plain list); 1: a status and a search
// text, which are applied in memory.
void BM_ListTasks(benchmark::State& state) {
    SeededStore store;
    for (int i = 0; i < 1000; ++i) store.add(i, date_at(i % 15 - 7), 3);
    TaskFilter filter;
    if (state.range(0) == 1) {
        filter.status = "pending";
        filter.q = "TASK 1";
    }
    for (auto _ : state) {
        auto tasks = store.db().list_tasks(filter);
        if (!tasks || (state.range(0) == 0 && tasks->size() != 1000)) {
            state.SkipWithError("list_tasks failed");
        }
        benchmark::DoNotOptimize(tasks);
    }
}
BENCHMARK(BM_ListTasks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole answer of the local API's task list over the same 1,000 tasks (about 600 KB), from the
// store to its envelope text. Arg 0: on the writer's connection, through a JSON value of the whole
// list, as the route once did; 1: on a reader in a read transaction, written straight from the
// tasks; 2: the kept answer, when nothing was committed since it was read.
void BM_ListAnswer(benchmark::State& state) {
    SeededStore store;
    for (int i = 0; i < 1000; ++i) store.add(i, date_at(i % 15 - 7), 3);
    StoreReaders readers(store.db().db_path(), store.db().time(),
                         store.db().watch_commits().value());
    const auto read_answer = [&]() -> Result<std::string> {
        auto tasks =
            readers.read("read task list", [](const Database& db) { return db.list_tasks({}); });
        if (!tasks) return fail(tasks.error());
        std::string text = "{\"data\":";
        append_task_list_value_text(*tasks, text);
        text += ",\"ok\":true}";
        return text;
    };
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::shared_ptr<const std::string> answer;
        if (state.range(0) == 0) {
            auto tasks = store.db().list_tasks({});
            if (!tasks) state.SkipWithError("list_tasks failed");
            nlohmann::json body = nlohmann::json::object();
            body["data"] = serialize_task_list_value(*tasks);
            body["ok"] = true;
            answer = std::make_shared<const std::string>(write_json_compact(body));
        } else if (state.range(0) == 1) {
            auto text = read_answer();
            if (text) answer = std::make_shared<const std::string>(std::move(*text));
        } else {
            answer = readers.kept_or_built("tasks", read_answer).value_or(nullptr);
        }
        if (!answer) state.SkipWithError("the answer failed");
        bytes = answer->size();
        benchmark::DoNotOptimize(answer);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListAnswer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_GetSnapshot(benchmark::State& state) {
    SeededStore store;
    // Spread over four weeks around the day, a third of them done.
    for (int i = 0; i < 2000; ++i) store.add(i, date_at(i % 28 - 9), i % 2 == 0 ? 2 : 0);
    store.set_status_every(3, 1, "completed");
    for (auto _ : state) {
        auto snapshot = store.db().get_snapshot(kLogicalToday);
        if (!snapshot) state.SkipWithError("get_snapshot failed");
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_GetSnapshot)->Unit(benchmark::kMillisecond);

// Arg: the number of subtasks given with the new task (0 is the page's plain creation, more the
// local API's creation with subtasks).
// One create with state.range(0) subtasks into a table of state.range(1) tasks: the cost must not
// grow with the table.
void BM_CreateTask(benchmark::State& state) {
    SeededStore store;
    for (int i = 0; i < state.range(1); ++i) store.add(i, date_at(i % 15 - 7), 0);
    CreateTaskInput input;
    input.title = "A new task from an agent";
    input.priority = "P1";
    input.scheduled_date = kLogicalToday;
    std::vector<std::string> subtasks;
    for (int k = 0; k < state.range(0); ++k) subtasks.push_back("step " + std::to_string(k));
    for (auto _ : state) {
        auto created = subtasks.empty() ? store.db().create_task(input)
                                        : store.db().create_task_with_subtasks(input, subtasks);
        if (!created) state.SkipWithError("create_task failed");
        benchmark::DoNotOptimize(created);
    }
}
// A fixed count adds 1,000 tasks to the seeded table.
BENCHMARK(BM_CreateTask)
    ->Args({0, 3000})
    ->Args({3, 3000})
    ->Args({0, 30000})
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// A batch of 10,000 tasks as an agent sends it, two subtasks on every other one, into a new store.
// Arg 0: one store call per task, as many separate transactions; 1: the store's batch creation.
void BM_CreateBatch(benchmark::State& state) {
    std::vector<TaskCreation> items;
    for (int i = 0; i < 10000; ++i) {
        TaskCreation item;
        item.input.title = "Batch task " + std::to_string(i);
        item.input.priority = "P" + std::to_string(i % 4);
        item.input.estimated_min = 25;
        item.input.scheduled_date = kLogicalToday;
        if (i % 2 == 0) item.subtask_titles = {"first step", "second step"};
        items.push_back(std::move(item));
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<SeededStore>();
        state.ResumeTiming();
        if (state.range(0) == 0) {
            for (const TaskCreation& item : items) {
                auto created =
                    store->db().create_task_with_subtasks(item.input, item.subtask_titles);
                if (!created) state.SkipWithError("create_task_with_subtasks failed");
            }
        } else {
            auto batch = store->db().create_tasks_in_batch(items);
            if (!batch || batch->failure || batch->created.size() != items.size()) {
                state.SkipWithError("create_tasks_in_batch failed");
            }
        }
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateBatch)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
