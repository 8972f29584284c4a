#pragma once
// The launcher's hidden main window. Other programs find the launcher by it
// (class "TfrmMain", caption "Zentrik Task Service"). It owns the launcher's
// running state: preferences, task list, logger, triggers, thread registry,
// the command server, the tray icon and the poll of the registry flags.

#include "common/RegistryTaskFileLock.h"
#include "common/TZKLogger.h"
#include "interpreter/InterpreterServices.h"
#include "interpreter/RunStop.h"
#include "taskmodel/Clock.h"
#include "taskmodel/ZKTaskList.h"

#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace zk {

class LogFollower;
class MacroClient;
class MacroServer;
class ProcessLauncher;
class QtMainThreadInvoker;
class QtUserDialogs;
class RegistryStore;
class SessionControl;
class SoundPlayer;
class SystemEventSource;
class SystemEventWatch;
class TaskFileWatch;
class TZKTimerTrigger;
class TZKWinTrigger;
class TZKWindowTrigger;
class DesktopWindows;
class GlobalHotkeys;
class Keyboard;
class NetClients;
class TfrmEventLog;
class ThreadRegistry;
class Trash;
class WindowFinder;
class ZKPreferences;
namespace om {
class ObjectCreator;
}

// The adapters the launcher runs on; main() makes the Linux ones.
struct LauncherPorts {
    RegistryStore* store = nullptr;
    MacroClient* macros = nullptr;
    MacroServer* server = nullptr;
    WindowFinder* windows = nullptr;   // may be absent: no other program is then seen
    DesktopWindows* desktop = nullptr; // the window trigger's search; may be absent
    GlobalHotkeys* hotkeys = nullptr;  // may be absent: no hotkeys
    ProcessLauncher* processes = nullptr;
    Trash* trash = nullptr;
    SoundPlayer* sound = nullptr;
    SessionControl* session = nullptr;
    Keyboard* keyboard = nullptr;         // SEND; may be absent
    NetClients* net = nullptr;            // FTP and mail steps; may be absent
    om::ObjectCreator* objects = nullptr; // the automation objects of SCRIPT steps; may be absent
    std::vector<SystemEventSource*> systemEvents; // clock, memory, devices, spooler, session end
};

class TfrmMain final : public QWidget {
public:
    explicit TfrmMain(const LauncherPorts& ports);
    ~TfrmMain() override;

    // Start-up of the launcher's state; false when the launcher must end
    // (no usable task file).
    bool FormCreate();
    void tmrCheckRegTimer();
    void ReloadTasks();
    void SetProcessing(bool on);
    void SystemExecuteMacro(const std::string& macro);
    void mnuExitClick();
    // The end of the session (the machine shutting down, the session
    // closing, SIGTERM): the tasks subscribed to it run first, for a bounded
    // time, then the launcher ends like a close request. Asked again while
    // waiting, it ends at once.
    void EndSession();
    // At the end of the message loop: closes the log's read handle, answers
    // open boxes, clears the running marks and asks the runs still going to
    // stop (they are waited for when the window is destroyed).
    void FormClose();

    TZKLogger& logger() { return ZKLogObj; }

    // Without a screen (--headless): no tray icon and no boxes; MESSAGE and
    // REMINDER steps fail with a log line, late questions are answered No
    // and a missing task file is created without asking. Set before FormCreate.
    void setHeadless(bool headless) { headless_ = headless; }

private:
    void createTray();
    void openSettings();
    void openHelpPage(const QString& page, const QString& anchor = {});
    void launch(const TaskPtr& task, const std::string& startedBy);
    void askLateQuestion(const std::string& taskName, std::function<void(bool)> answer);
    bool settingsWindowExists();
    void logEvent(const std::string& text, int level);
    void quitLauncher();
    void endSessionDone();
    bool createDefaultTaskFile();
    void taskFileChanged();
    void reportReloadFault(const std::string& why);
    void updateTrayStatus();
    void showAbout();
    void showTaskFileProblem(const std::string& problem);

    LauncherPorts ports_;
    SystemClock clock_;
    std::unique_ptr<ZKPreferences> preferences_;
    RegistryTaskFileLock fileLock_;
    ZKTaskList ZKTaskList_;
    TZKLogger ZKLogObj;
    std::unique_ptr<ThreadRegistry> threads_;
    std::unique_ptr<QtMainThreadInvoker> invoker_;
    std::unique_ptr<QtUserDialogs> dialogs_;
    InterpreterServices services_;
    TZKTimerTrigger* ZKTTrigger;
    TZKWinTrigger* ZKWTrigger;
    TZKWindowTrigger* ZKWndTrigger;
    SystemEventWatch* systemEventWatch_ = nullptr;
    QTimer tmrCheckReg;
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* pumTrayMenu = nullptr;
    QAction* menuEnable = nullptr;
    TfrmEventLog* frmEventLog = nullptr;
    std::unique_ptr<LogFollower> logReader_;
    bool listening_ = false;
    bool headless_ = false;
    bool processing_ = true;
    TaskFileWatch* taskFileWatch_ = nullptr;
    std::string lastReloadFault_; // told once, until a reload succeeds again
    QTimer* endSessionWait_ = nullptr;
    std::string taskFileProblem_; // empty while the task file saves
    // Why the runs still going at the end are stopped.
    StopCause endCause_ = StopCause::Exit;
};

} // namespace zk
