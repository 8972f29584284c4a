// The launcher at rest and at work, measured from outside on a private bus
// and scratch folders:
//   idle:    1,000 scheduled tasks, none due; CPU seconds over the idle
//            period (default 600 s) and resident memory. Goals: under 1 s of
//            CPU per 10 minutes, under 60 MB resident.
//   latency: tasks due one per second; from each due time to the moment its
//            "Task Started" line is in the log, median and worst over 50
//            launches. Goal: median under 50 ms.
// Usage: launcher_bench [IDLE_SECONDS] [LAUNCHES]. Without a display the
// launcher runs on Qt's offscreen platform.
#include "taskmodel/ZKTaskList.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zk::DateTime;

namespace {

// Scratch root of the current world; freshWorld replaces it. bus stays -1 until a daemon has been
// forked.
std::string root;
pid_t bus = -1;

// Forks a session dbus-daemon on a socket under root/runtime. It reads the address the daemon
// prints up to the first newline and exports it, so a launcher forked later inherits it.
void startBus() {
    int out[2];
    if (pipe(out) != 0)
        std::exit(1);
    bus = fork();
    if (bus == 0) {
        dup2(out[1], STDOUT_FILENO);
        const std::string address = "--address=unix:path=" + root + "/runtime/bus";
        execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
               "--print-address=1", address.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string address;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n')
        address += c;
    close(out[0]);
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
}

// Each call makes a new root and points HOME and the XDG folders into it. The runtime folder gets
// owner-only permissions, as an XDG runtime directory requires. Without a display the offscreen
// platform is chosen. Everything is set before the bus and launcher start, so both inherit it.
void freshWorld() {
    char pattern[] = "/tmp/zk-bench-launcher-XXXXXX";
    root = mkdtemp(pattern);
    for (const char* sub : {"home", "config", "data/zentrik", "state", "runtime"})
        fs::create_directories(root + "/" + sub);
    fs::permissions(root + "/runtime", fs::perms::owner_all);
    setenv("HOME", (root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    if (!getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    startBus();
}

std::string taskFile() {
    return root + "/data/zentrik/TASKS.ZKD";
}
std::string logFile() {
    return root + "/data/zentrik/ZENTRIK.LOG";
}

// The child inherits the environment freshWorld set up, so the launcher finds its task file and
// log under root.
pid_t startLauncher() {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(ZK_BIN_DIR "/zentrik", "zentrik", nullptr);
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Reads the whole log on every call.
bool logHas(const std::string& text) {
    std::ifstream in(logFile());
    std::stringstream all;
    all << in.rdbuf();
    return all.str().find(text) != std::string::npos;
}

// Polls every 20 ms; false once the timeout passes.
bool waitForLog(const std::string& text, std::chrono::seconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (logHas(text))
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// Parsing starts after the last ')', because the command name may itself contain spaces or
// parentheses, so the first token read is field 3. Fields 14 and 15 are user and system time in
// clock ticks; for example 250 ticks at 100 per second give 2.5 s.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stoll(field);
        if (i == 15)
            stime = std::stoll(field);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// VmRSS is in kilobytes; stol skips the spaces after the colon. It gives -1 if the line is absent.
long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Every task is active and scheduled, with the same late-run flags; fill sets its schedule and
// steps.
void writeTasks(int count, const std::function<void(zk::ZKTask&, int)>& fill) {
    zk::ZKTaskList list(taskFile());
    for (int i = 0; i < count; ++i) {
        zk::TaskPtr task = list.AddTask();
        task->TaskName = "Task " + std::to_string(i);
        task->Active = true;
        task->TaskTriggers = zk::Trigger::Scheduled;
        task->LateFlags = zk::LateFlag::RunImmediately | zk::LateFlag::RelativeToSetTime;
        fill(*task, i);
    }
    if (list.SaveToFile())
        std::exit(1);
}

void idle(int seconds) {
    freshWorld();
    const std::int64_t now = zk::toMilliseconds(zk::SystemClock().now());
    // The first task falls due an hour from now and the rest a minute apart, so an idle period
    // under an hour sees none due.
    writeTasks(1000, [&](zk::ZKTask& task, int i) {
        task.Frequency = 1;
        task.Interval = 1;
        task.IntervalType = zk::IntervalType::Days;
        task.LaunchDateTime = zk::fromMilliseconds(now + 3'600'000LL + i * 60'000LL);
        task.Steps = {"PAUSE: 1 milliseconds"};
    });
    const pid_t launcher = startLauncher();
    if (!waitForLog("Zentrik Launcher Started", 20s)) {
        std::cerr << "the launcher did not start\n";
        std::exit(1);
    }
    std::this_thread::sleep_for(2s); // start-up done
    const double before = cpuSeconds(launcher);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    // Scaled to ten minutes: 0.1 CPU s over 300 s gives 0.1 × 600 / 300 = 0.2.
    const double used = cpuSeconds(launcher) - before;
    const long rss = residentKilobytes(launcher);
    stop(launcher);
    std::printf("idle, 1000 scheduled tasks: %.3f CPU s over %d s (%.3f s per 10 min; goal < 1), "
                "resident %.1f MB (goal < 60)\n",
                used, seconds, used * 600.0 / seconds, rss / 1024.0);
}

void latency(int launches) {
    freshWorld();
    // Due at whole seconds (the task file keeps no fractions), one per second.
    const std::int64_t now = zk::toMilliseconds(zk::SystemClock().now());
    // Rounds down to the whole second and adds five: at 12,345,678 ms the first is due at
    // 12,350,000.
    const std::int64_t first = (now / 1000 + 5) * 1000;
    std::map<std::string, std::int64_t> due;
    writeTasks(launches, [&](zk::ZKTask& task, int i) {
        task.LaunchDateTime = zk::fromMilliseconds(first + i * 1000LL);
        // Keyed by the text after the timestamp, which is the task name, "::" and "Task Started".
        due[task.TaskName + "::Task Started"] = first + i * 1000LL;
    });
    const pid_t launcher = startLauncher();
    std::vector<double> delays;
    std::ifstream log;
    std::string partial;
    // Allows the whole schedule plus 20 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(launches + 20);
    while (delays.size() < due.size() && std::chrono::steady_clock::now() < end) {
        // The launcher creates the log after it starts, so opening is retried on each pass until
        // it succeeds.
        if (!log.is_open())
            log.open(logFile());
        std::string chunk;
        if (log.is_open()) {
            // Clears the end-of-file state so reading resumes where the last pass stopped, as a
            // tail would.
            log.clear();
            chunk.assign(std::istreambuf_iterator<char>(log), {});
        }
        // The time of the read is when a line counts as seen, so the 1 ms poll bounds how late a
        // line can be measured.
        const std::int64_t seen = zk::toMilliseconds(zk::SystemClock().now());
        partial += chunk;
        // An unfinished last line stays in partial until its newline arrives.
        for (std::size_t at; (at = partial.find('\n')) != std::string::npos;) {
            const std::string line = partial.substr(0, at);
            partial.erase(0, at + 1);
            const std::size_t text = line.find(") - ");
            if (text == std::string::npos)
                continue;
            if (const auto it = due.find(line.substr(text + 4)); it != due.end())
                delays.push_back(double(seen - it->second));
        }
        std::this_thread::sleep_for(1ms);
    }
    stop(launcher);
    if (delays.empty()) {
        std::cerr << "no launch was seen\n";
        std::exit(1);
    }
    std::sort(delays.begin(), delays.end());
    // For an even count the median is the upper middle element.
    std::printf("launch latency over %zu launches: median %.0f ms (goal < 50), worst %.0f ms\n",
                delays.size(), delays[delays.size() / 2], delays.back());
}

} // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 600;
    const int launches = argc > 2 ? std::atoi(argv[2]) : 50;
    // Latency runs first, then idle, each in its own world; the bus and root are cleared between
    // them.
    latency(launches);
    if (bus > 0)
        stop(bus);
    fs::remove_all(root);
    idle(idleSeconds);
    if (bus > 0)
        stop(bus);
    fs::remove_all(root);
    return 0;
}
