// Goal: a macro round trip (the client executes with wait, the server's
// handler runs on the server's main thread, the reply returns) takes a
// median under 2 ms. Reported as p50_us and p99_us.
//
// The benchmark starts a session bus of its own, so it measures the same
// thing wherever it runs.
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/dbus/SdBusMacroServer.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A dbus-daemon for the benchmark's lifetime.
class PrivateBus {
public:
    // Makes a private folder and forks dbus-daemon with its stdout on a pipe. --print-address=1
    // makes it write its address there. The parent reads up to the first newline or the end of the
    // pipe. It exports the address, so every bus client created afterwards in this process
    // connects to this daemon.
    PrivateBus() {
        char pattern[] = "/tmp/zk-bench-bus-XXXXXX";
        folder_ = mkdtemp(pattern);
        int out[2];
        if (pipe(out) != 0)
            std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            std::string address = "--address=unix:path=" + folder_ + "/bus";
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
                   "--print-address=1", address.c_str(), nullptr);
            // Reached only if exec fails.
            _exit(127);
        }
        // The parent closes its write end, so the read ends if the child exits without writing.
        close(out[1]);
        std::string address;
        char c;
        while (read(out[0], &c, 1) == 1 && c != '\n')
            address += c;
        close(out[0]);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    // Stops and reaps the daemon, then removes its socket folder.
    ~PrivateBus() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        std::filesystem::remove_all(folder_);
    }

private:
    std::string folder_;
    pid_t pid_ = 0;
};

// A server whose handler runs on a "main thread" of its own that drains
// posted work, as a program's event loop would.
class ServedService {
public:
    // The worker waits until there is work or stop is set. It runs each job with the mutex
    // released, so the server can post more while a job runs. It returns only when stop is set and
    // the queue is empty, so work already queued still runs.
    explicit ServedService(const std::string& service) {
        mainThread_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            for (;;) {
                wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                auto work = std::move(queue_.front());
                queue_.pop_front();
                lock.unlock();
                work();
                lock.lock();
            }
        });
        // The last argument is how the server posts work: it appends to the queue and wakes the
        // worker. The handler only counts non-empty macros, so the figure is mostly transport and
        // dispatch.
        server_.listen(
            service, "System", [this](const std::string& macro) { handled_ += macro.size() > 0; },
            [this](std::function<void()> work) {
                std::lock_guard lock(mutex_);
                queue_.push_back(std::move(work));
                wake_.notify_one();
            });
    }
    // The server stops first, so nothing is posted after the worker is told to finish.
    ~ServedService() {
        server_.stop();
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        mainThread_.join();
    }

private:
    zk::SdBusMacroServer server_;
    std::thread mainThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stop_ = false;
    long handled_ = 0;
};

// Sorts the samples in place and picks by index. With 5,000 samples p50 is element 2500 and p99 is
// element 4950; with 500 they are 250 and 495. The min() keeps a single sample at index 0.
void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void roundTrip(benchmark::State& state, const std::string& macro) {
    // A function-local static: the daemon starts on the first round trip and is shared by both
    // round-trip benchmarks until the process exits.
    static PrivateBus bus;
    ServedService served("ZkBench");
    zk::SdBusMacroClient client;
    // The first call is outside the timed loop, so connection setup is not counted.
    client.executeMacro("ZkBench", "System", "warm-up");
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = Clock::now();
        // A failed delivery ends the loop. The samples gathered so far are still reported.
        if (!client.executeMacro("ZkBench", "System", macro)) {
            state.SkipWithError("macro not delivered");
            break;
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    reportPercentiles(state, micros);
}

void BM_MacroRoundTrip(benchmark::State& state) {
    roundTrip(state, "LAUNCH: Back up the documents");
}
BENCHMARK(BM_MacroRoundTrip)->Unit(benchmark::kMicrosecond)->Iterations(5000);

void BM_MacroRoundTrip100KB(benchmark::State& state) {
    // Repeats one step line with CRLF until the macro is at least 100 KiB.
    std::string macro = "PLAYSTEPS: ";
    while (macro.size() < 100 * 1024)
        macro += "MESSAGE: \"a step of the test\",0\r\n";
    roundTrip(state, macro);
}
BENCHMARK(BM_MacroRoundTrip100KB)->Unit(benchmark::kMicrosecond)->Iterations(500);

// Sending without waiting: what a status message costs its sender.
void BM_MacroNoWait(benchmark::State& state) {
    // This function has its own static daemon and service name. Its setenv replaces the address,
    // so the client here connects to this bus.
    static PrivateBus bus;
    ServedService served("ZkBenchNoWait");
    zk::SdBusMacroClient client;
    zk::MacroOptions options;
    // Without wait the call returns once the message is sent. Its result is not checked, so only
    // the sender's cost is timed.
    options.wait = false;
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = Clock::now();
        client.executeMacro("ZkBenchNoWait", "System", "MESSAGE: step 3 done", options);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    reportPercentiles(state, micros);
}
BENCHMARK(BM_MacroNoWait)->Unit(benchmark::kMicrosecond)->Iterations(5000);

} // namespace
