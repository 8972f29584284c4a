// Load and save of a 10,000-task file, and one TaskAt pass over its tasks:
// what the launcher pays for a reload, a reschedule and a scan tick.
#include "taskmodel/ZKTaskList.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Task count for every benchmark here; the list that fill builds holds exactly this many tasks.
constexpr int kTasks = 10'000;

// Names the file in the temp directory after the process id, so two benchmark runs at the same
// time do not write the same file.
std::string benchFile() {
    return (std::filesystem::temp_directory_path() /
            ("zk-bench-" + std::to_string(::getpid()) + ".zkd"))
        .string();
}

// Builds kTasks tasks that differ in name, Interval and IntervalType, each with three steps,
// details and a hotkey, so the file has a realistic size. Task 31, for example, gets Interval 1 +
// 31 % 30 = 2 and IntervalType 31 % 11 = 9.
void fill(zk::ZKTaskList& list) {
    for (int i = 0; i < kTasks; ++i) {
        const zk::TaskPtr task = list.AddTask();
        task->TaskName = "Task number " + std::to_string(i);
        task->Frequency = 1;
        task->Interval = 1 + i % 30;
        task->IntervalType = i % 11;
        task->Active = true;
        task->LateFlags = 1 | 8;
        task->TaskTriggers = 1 | 8;
        task->Steps = {R"(COPY: "/home/me/docs/*.odt","/home/me/backup/")",
                       R"(MESSAGE: "Backup done, all fine",0)",
                       R"(START: "/usr/bin/rsync","-a /home/me/docs remote:docs",3,"")"};
        task->Details = {"Copies the documents and tells the user."};
        task->Hotkey = "%^k";
    }
}

void BM_SaveToFile(benchmark::State& state) {
    zk::ZKTaskList list(benchFile());
    fill(list);
    for (auto _ : state)
        if (list.SaveToFile())
            state.SkipWithError("save failed");
    std::filesystem::remove(list.FileName);
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMillisecond);

void BM_LoadFromFile(benchmark::State& state) {
    zk::ZKTaskList source(benchFile());
    fill(source);
    source.SaveToFile();
    zk::ZKTaskList list(source.FileName);
    for (auto _ : state) {
        // Clears the list first so each iteration loads into an empty list; without it the tasks
        // of every load would pile up, and later passes would time an ever larger list.
        list.Clear();
        if (!list.LoadFromFile().ok())
            state.SkipWithError("load failed");
    }
    std::filesystem::remove(list.FileName);
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond);

void BM_TaskAtPass(benchmark::State& state) {
    zk::ZKTaskList list;
    fill(list);
    for (auto _ : state) {
        int active = 0;
        for (int i = 0; i < list.Count(); ++i)
            active += list.TaskAt(i)->Active;
        // Keeps the sum alive so the loop over TaskAt is not dropped as dead code.
        benchmark::DoNotOptimize(active);
    }
}
BENCHMARK(BM_TaskAtPass)->Unit(benchmark::kMicrosecond);

} // namespace
