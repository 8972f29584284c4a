// zkctl exec [FILE] NAME: runs one task in the foreground, without the
// launcher. Every log line (all levels) and every status message goes to the
// terminal; secrets are masked as in the log file. With a display the
// steps' boxes are shown.
#include "automation/RegistryObjectCreator.h"
#include "common/RegistryTaskFileLock.h"
#include "common/SecretMasking.h"
#include "interpreter/EventLoopInvoker.h"
#include "interpreter/ThreadRegistry.h"
#include "platform/WindowFinder.h"
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/files/FreedesktopTrash.h"
#include "platform/linux/net/CurlNetClients.h"
#include "platform/linux/process/PosixProcessLauncher.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "platform/linux/session/LogindSessionControl.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "taskmodel/Clock.h"
#include "taskmodel/DateTime.h"
#include "tools/Commands.h"
#include "tools/ExecScreen.h"
#include "tools/TaskFileArgs.h"

#include <mutex>
#include <ostream>

namespace zk::tools {
namespace {

// The terminal that the log and the notices share: whole lines, one at a
// time, whichever thread writes them.
class Terminal {
public:
    explicit Terminal(std::ostream& out) : out_(out) {}
    void writeLine(const std::string& line) {
        std::lock_guard lock(mutex_);
        out_ << line << std::endl;
    }

private:
    std::mutex mutex_;
    std::ostream& out_;
};

class TerminalLog final : public EventLog {
public:
    explicit TerminalLog(Terminal& out) : out_(out) {}
    bool LogEvent(const std::string& text, std::int32_t level) override {
        out_.writeLine("(" + formatStandardDateTime(SystemClock().now()) + ") [" +
                       std::to_string(level) + "] " + MaskSecrets(text));
        return true;
    }

private:
    Terminal& out_;
};

// Here the terminal takes the administration program's place: its notices
// are printed, except those that repeat a log line (the start and end marks,
// "Task started: "), so each event shows once; macros to any other program
// go over the real channel.
class TerminalAdministration final : public MacroClient, public WindowFinder {
public:
    TerminalAdministration(Terminal& out, MacroClient& channel, WindowFinder& windows)
        : out_(out), channel_(channel), windows_(windows) {}

    bool executeMacro(const std::string& service, const std::string& topic,
                      const std::string& macro, const MacroOptions& options) override {
        if (service != "Settings")
            return channel_.executeMacro(service, topic, macro, options);
        if (macro.starts_with("TASKSTART: ") || macro.starts_with("TASKEND: "))
            return true;
        // "MESSAGE: (time) text" is printed as the log lines are, "(time) text".
        const std::string line = macro.starts_with("MESSAGE: ") ? macro.substr(9) : macro;
        if (line.find(") Task started: ") == std::string::npos)
            out_.writeLine(line);
        return true;
    }
    bool windowExists(const std::string& windowClass, const std::string& caption) override {
        return windowClass == "TfrmSettings" || windows_.windowExists(windowClass, caption);
    }

private:
    Terminal& out_;
    MacroClient& channel_;
    WindowFinder& windows_;
};

} // namespace

int runExec(Args args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args.size() > 2) {
        err << "usage: zkctl exec [FILE] NAME\n";
        return 2;
    }
    // The task file lock and the automation library's registration live in the store: a
    // SCRIPT step's changes are written back under the lock, as the launcher does.
    SqliteRegistryStore store(SqliteRegistryStore::defaultPath());
    RegistryTaskFileLock fileLock(store);
    ZKTaskList list(args.size() == 2 ? args[0] : preferredTaskFile());
    list.FileLock = &fileLock;
    const TaskPtr task = loadNamedTask(list, args.back(), "exec", err);
    if (!task)
        return 1;

    Terminal terminal(out);
    TerminalLog log(terminal);
    list.Notice = [&log](const std::string& text) { log.LogEvent(text, kLogLauncherEvent); };
    SdBusMacroClient channel;
    X11DesktopWindows desktop; // finds nothing without a display
    X11Keyboard keyboard;
    TerminalAdministration administration(terminal, channel, desktop);
    EventLoopInvoker loop;
    ExecScreen screen;
    ThreadRegistry registry;
    PosixProcessLauncher processes;
    FreedesktopTrash trash;
    CurlNetClients net;
    LogindSessionControl session;
    DlopenSharedLibraries libraries;
    automation::RegistryObjectCreator objects(store, libraries);
    InterpreterServices services;
    services.log = &log;
    services.macros = &administration;
    services.windows = &administration;
    services.desktop = &desktop;
    services.keyboard = &keyboard;
    services.mainThread = &loop;
    services.threads = &registry;
    services.processes = &processes;
    services.session = &session;
    services.trash = &trash;
    services.net = &net;
    services.objects = &objects;
    services.dialogs = screen.dialogs();
    services.scriptDialogs = screen.scriptDialogs();

    auto owned = std::make_unique<ZKTaskInterpreter>(task, services);
    ZKTaskInterpreter* first = owned.get();
    registry.RegisterThread(std::move(owned));
    first->start();
    // Follow-on tasks run too; the command ends with the last of them.
    StepResult result = StepResult::Succeeded;
    do {
        screen.runUntil(loop, [&] {
            if (first && first->finished()) {
                result = first->result();
                first = nullptr; // released below
            }
            registry.ReleaseEndedThreads();
            return registry.Count() == 0;
        });
        loop.drain(); // the last status messages, or a follow-on launch
    } while (registry.Count() > 0);
    switch (result) {
    case StepResult::Succeeded:
        return 0;
    case StepResult::Failed:
        return 1;
    case StepResult::StopTask:
        return 2;
    }
    return 1;
}

} // namespace zk::tools
