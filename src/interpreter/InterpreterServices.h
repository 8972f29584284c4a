#pragma once
// What a run needs from the program around it, each through a narrow
// interface. The thread registry and the main-thread invoker are required
// (LaunchTask and follow-on tasks use them); any other member may be absent:
// a run without a log writes no log, one without a macro sender tells nobody,
// and a handler whose facility is absent fails its step.

#include <string>

namespace zk {

class MainThreadInvoker;
class ThreadRegistry;
class ProcessLauncher;
class SessionControl;
class Trash;

// The log writer: one line per call, safe to call from any thread.
class EventLog {
public:
    virtual ~EventLog() = default;
    virtual void LogEvent(const std::string& text, int level) = 0;
};

// The per-user marks of running tasks that the administration program shows.
class RunningMarks {
public:
    virtual ~RunningMarks() = default;
    virtual void MarkTaskRunning(const std::string& taskName) = 0;
    virtual void UnmarkTaskRunning(const std::string& taskName) = 0;
};

// Macros to other programs over the command channel. Implementations check
// for the target's window where a macro must only go to a running program.
class MacroSender {
public:
    virtual ~MacroSender() = default;
    // Executes macro on service/topic; with wait, returns whether it was accepted.
    virtual bool execute(const std::string& service, const std::string& topic,
                         const std::string& macro, bool wait) = 0;
    // True when a top-level window of this class and caption exists.
    virtual bool windowExists(const std::string& windowClass, const std::string& caption) = 0;
};

struct InterpreterServices {
    EventLog* log = nullptr;
    RunningMarks* runningMarks = nullptr;
    MacroSender* macros = nullptr;
    MainThreadInvoker* mainThread = nullptr;
    ThreadRegistry* threads = nullptr;
    ProcessLauncher* processes = nullptr;
    SessionControl* session = nullptr;
    Trash* trash = nullptr;
};

// Log levels.
namespace LogLevel {
inline constexpr int StepDetail = 0;
inline constexpr int TaskStartEnd = 1;
inline constexpr int LauncherEvent = 20;
inline constexpr int ComponentError = 30;
inline constexpr int Error = 90;
} // namespace LogLevel

} // namespace zk
