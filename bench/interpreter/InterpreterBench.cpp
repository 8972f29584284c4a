// The interpreter under load: 1,000 launches at once of a 10-step task of
// small file copies (all must end, and the log must hold every line whole),
// and the cost of dispatch: one task of 100,000 "PAUSE: 0 milliseconds" steps.
#include "common/TZKLogger.h"
#include "interpreter/EventLoopInvoker.h"
#include "interpreter/ThreadRegistry.h"
#include "platform/linux/files/FreedesktopTrash.h"
#include "taskmodel/ZKTaskList.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Bundles everything a launched task needs: a scratch folder named after the process id, a logger
// writing into it, an event loop standing in for the main thread, the thread registry and a trash
// folder. Members are built in declaration order, so dir exists before trash uses it. The services
// point at members, so a Bench must outlive every task launched with it.
struct Bench {
    Bench() : dir(fs::temp_directory_path() / ("zk-interp-bench-" + std::to_string(::getpid()))) {
        fs::create_directories(dir);
        logger.LogFile = (dir / "bench.log").string();
        logger.ToggleActivate(true);
        services.log = &logger;
        services.mainThread = &loop;
        services.threads = &registry;
        services.trash = &trash;
    }
    ~Bench() {
        logger.ToggleActivate(false);
        fs::remove_all(dir);
    }
    // Pumps the loop until the registry is empty. Ended threads are released on each check;
    // otherwise Count() would keep them and never reach zero. It stops after ten minutes at most.
    void runAll() {
        loop.runUntil(
            [&] {
                registry.ReleaseEndedThreads();
                return registry.Count() == 0;
            },
            std::chrono::minutes(10));
    }

    fs::path dir;
    zk::TZKLogger logger;
    zk::EventLoopInvoker loop;
    zk::ThreadRegistry registry;
    zk::FreedesktopTrash trash{(dir / "Trash").string()};
    zk::InterpreterServices services;
    zk::ZKTaskList list;
};

void BM_ThousandLaunchesAtOnce(benchmark::State& state) {
    Bench bench;
    fs::create_directories(bench.dir / "src");
    // Ten source files of 512 bytes each, shared by every run.
    for (int i = 0; i < 10; ++i)
        std::ofstream(bench.dir / "src" / ("f" + std::to_string(i))) << std::string(512, 'x');
    constexpr int kRuns = 1000;
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            // Each run gets its own task of ten COPY steps into out/<run>/. The empty last path
            // part makes the destination end with a separator.
            zk::TaskPtr task = bench.list.AddTask();
            task->TaskName = "Copy " + std::to_string(run);
            for (int i = 0; i < 10; ++i)
                task->Steps.push_back("COPY: \"" + (bench.dir / "src" / ("f" + std::to_string(i))).string() +
                                      "\",\"" + (bench.dir / "out" / std::to_string(run) / "").string() + "\"");
            zk::LaunchTask(task, bench.services);
        }
        // All 1,000 tasks run at once and are waited for together.
        bench.runAll();
    }
    // Every run logs: start, 10 × (line, result), end.
    std::ifstream in(bench.logger.LogFile);
    // A whole line is the timestamp in parentheses with a 12-hour clock, then " - ", the task name
    // "Copy N", "::" and some text.
    const std::regex whole(R"(^\(\d\d/\d\d/\d{4} \d{1,2}:\d\d:\d\d [AP]M\) - Copy \d+::.+$)");
    long lines = 0, broken = 0;
    for (std::string line; std::getline(in, line); ++lines)
        broken += !std::regex_match(line, whole);
    state.counters["log_lines"] = static_cast<double>(lines);
    state.counters["broken_lines"] = static_cast<double>(broken);
    state.counters["runs"] = kRuns;
    // With one iteration that is 1 × 1000 × 22 = 22,000 lines: 1 start, 10 × 2 step lines and 1
    // end per run.
    if (lines != static_cast<long>(state.iterations()) * kRuns * 22 || broken != 0)
        state.SkipWithError("the log lost or broke lines");
}
BENCHMARK(BM_ThousandLaunchesAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DispatchPauseSteps(benchmark::State& state) {
    Bench bench;
    bench.logger.Threshold = 100; // measure dispatch, not the disk
    zk::TaskPtr task = bench.list.AddTask();
    task->TaskName = "Pauses";
    // The same task is launched again on each iteration.
    task->Steps.assign(100'000, "PAUSE: 0 milliseconds");
    for (auto _ : state) {
        zk::LaunchTask(task, bench.services);
        bench.runAll();
    }
    // Reports steps per second, so the cost of one dispatch can be read off.
    state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_DispatchPauseSteps)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
