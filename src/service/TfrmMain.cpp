/*
 * The launcher's main window: it builds the timer, hotkey and window triggers and sends every
 * launch through one path (LaunchTask with services_). FormCreate must run before the rest, since
 * it creates threads_ and preferences_, which most methods dereference, then loads the task file
 * and starts the triggers, the log, the tray, the command server and the poll timer. The poll
 * feeds the log viewer, acts on flags that another program sets in the preferences and refreshes
 * the tray. ReloadTasks stops the triggers, replaces the list under the task-file lock and
 * restores each trigger's earlier state. The end of the session launches its tasks and waits a
 * bounded time for them before quitting.
 */
#include "service/TfrmMain.h"

#include "common/ProgramFolders.h"
#include "common/ZKPreferences.h"
#include "interpreter/ThreadRegistry.h"
#include "platform/CommandChannel.h"
#include "platform/ProcessLauncher.h"
#include "platform/SystemEvents.h"
#include "platform/WindowFinder.h"
#include "service/LauncherMacro.h"
#include "service/LogFollower.h"
#include "service/QtMainThreadInvoker.h"
#include "service/QtUserDialogs.h"
#include "service/SystemEventWatch.h"
#include "service/TZKTimerTrigger.h"
#include "service/TZKWinTrigger.h"
#include "service/TZKWindowTrigger.h"
#include "service/TaskFileWatch.h"
#include "service/TfrmEventLog.h"
#include "taskmodel/NextDue.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <thread>

namespace zk {
namespace {

// Class and caption of the administration program's window, looked for by settingsWindowExists.
constexpr const char* kSettingsClass = "TfrmSettings";
constexpr const char* kSettingsCaption = "Zentrik4 Settings";
constexpr const char* kSettingsProgram = "settings";
constexpr const char* kDefaultTaskFile = "TASKS.ZKD";
// Poll interval in milliseconds until the preferences give one, and the fallback when their scan
// time is zero.
constexpr int kPollStart = 1000;
// Below logind's default limit for a delay lock (5 s), so the tasks of the
// end of the session finish before the shutdown goes on without them.
constexpr auto kEndSessionBound = std::chrono::seconds(4);

// The error_code overload does not throw; an empty path, a missing file or a folder all give
// false.
bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// "MAINICON": a "Z" on a blue tile, drawn rather than shipped; while
// processing is paused the tile is grey and carries two pause bars.
QIcon mainIcon(bool paused) {
    QIcon icon;
    for (const int size : {16, 22, 32, 64}) {
        QPixmap tile(size, size);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        painter.setRenderHint(QPainter::Antialiasing);
        // The drawing is in 32-unit coordinates; for the 16-pixel tile the scale is 0.5, so the
        // 30-unit tile fills 15 pixels.
        painter.scale(size / 32.0, size / 32.0);
        painter.setBrush(paused ? QColor(120, 120, 120) : QColor(30, 90, 170));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
        painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        // Top bar, diagonal and bottom bar of the Z as one line, so the joins are mitred.
        painter.drawPolyline(
            QPolygonF({QPointF(9, 9), QPointF(23, 9), QPointF(9, 23), QPointF(23, 23)}));
        if (paused) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(230, 160, 0));
            painter.drawRect(QRectF(18, 17, 5, 13));
            painter.drawRect(QRectF(25, 17, 5, 13));
        }
        painter.end();
        icon.addPixmap(tile);
    }
    return icon;
}

} // namespace

TfrmMain::TfrmMain(const LauncherPorts& ports)
    : ports_(ports), fileLock_(*ports.store), ZKTaskList_(clock_),
      invoker_(std::make_unique<QtMainThreadInvoker>()),
      ZKTTrigger(new TZKTimerTrigger(clock_, this)), ZKWTrigger(new TZKWinTrigger(this)),
      ZKWndTrigger(new TZKWindowTrigger(this)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Zentrik Task Service"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint);
    setFixedSize(315, 122);
    // A threshold used only until FormCreate sets the one from the preferences.
    ZKLogObj.Threshold = 1;
    // The list's LockTaskFile and UnlockTaskFile go through this lock.
    ZKTaskList_.FileLock = &fileLock_;
    ZKTaskList_.Notice = [this](const std::string& text) {
        ZKLogObj.LogEvent(text, kLogLauncherEvent);
    };
    dialogs_ = std::make_unique<QtUserDialogs>(*invoker_);

    tmrCheckReg.setObjectName(QStringLiteral("tmrCheckReg"));
    tmrCheckReg.setInterval(kPollStart);
    // The timer is only started at the end of a successful FormCreate.
    connect(&tmrCheckReg, &QTimer::timeout, this, [this] { tmrCheckRegTimer(); });

    ZKTTrigger->setObjectName(QStringLiteral("ZKTTrigger"));
    // One launcher for all three triggers; it uses services_, which FormCreate fills before any
    // trigger is switched on.
    const auto launcher = [this](const TaskPtr& task, const std::string& startedBy) {
        launch(task, startedBy);
    };
    ZKTTrigger->setLauncher(launcher);
    // False while threads_ is null, that is before FormCreate and after the destructor has reset
    // it.
    ZKTTrigger->setRunningTest(
        [this](const std::string& name) { return threads_ && threads_->isTaskRunning(name); });
    ZKWTrigger->setObjectName(QStringLiteral("ZKWTrigger"));
    ZKWTrigger->setLauncher(launcher);
    ZKWTrigger->setRunningTest(
        [this](const std::string& name) { return threads_ && threads_->isTaskRunning(name); });
    // A null hotkey object is accepted: the trigger then registers no hotkeys.
    ZKWTrigger->setHotkeys(ports_.hotkeys);
    ZKWndTrigger->setObjectName(QStringLiteral("ZKWndTrigger"));
    ZKWndTrigger->setWindows(ports_.desktop);
    ZKWndTrigger->setLauncher(launcher);
    ZKTTrigger->setLateQuestion([this](const std::string& name, std::function<void(bool)> answer) {
        askLateQuestion(name, std::move(answer));
    });
    ZKTTrigger->setSaveProblemHandler(
        [this](const std::string& problem) { showTaskFileProblem(problem); });
}

TfrmMain::~TfrmMain() {
    // The server goes first so no macro can start new work while the rest is torn down.
    if (ports_.server)
        ports_.server->stop();
    invoker_->stop();
    dialogs_->closeAll();
    // The runs end (they were asked to) while the log, the preferences and
    // the boxes they use are still there.
    if (threads_)
        threads_->stopAll(endCause_);
    threads_.reset();
}

void TfrmMain::logEvent(const std::string& text, int level) {
    ZKLogObj.LogEvent(text, level);
}

bool TfrmMain::settingsWindowExists() {
    return ports_.windows && ports_.windows->windowExists(kSettingsClass, kSettingsCaption);
}

void TfrmMain::launch(const TaskPtr& task, const std::string& startedBy) {
    LaunchTask(task, services_, startedBy);
}

// Returns false when no valid task file can be found or created; nothing is started in that case.
bool TfrmMain::FormCreate() {
    threads_ = std::make_unique<ThreadRegistry>();
    preferences_ =
        std::make_unique<ZKPreferences>(*ports_.store, true, ports_.windows, ports_.macros);
    ZKPreferences& prefs = *preferences_;
    // A request to shut down and running marks left over from an earlier run are cleared before
    // anything is launched.
    prefs.ResetShutdownRequest();
    prefs.ClearRunningMarks();
    // The file lock is released only when no window with this class and caption is found.
    if (!(ports_.windows && ports_.windows->windowExists("TfrmMain", "Zentrik Task Service")))
        prefs.ReleaseFileLock();

    services_.log = &ZKLogObj;
    services_.runningMarks = preferences_.get();
    services_.macros = ports_.macros;
    services_.windows = ports_.windows;
    services_.mainThread = invoker_.get();
    services_.threads = threads_.get();
    services_.processes = ports_.processes;
    services_.trash = ports_.trash;
    // Without a screen the runs get no dialog service, so they cannot open boxes.
    services_.dialogs = headless_ ? nullptr : dialogs_.get();
    services_.scriptDialogs = headless_ ? nullptr : dialogs_.get();
    services_.sound = ports_.sound;
    services_.session = ports_.session;
    services_.desktop = ports_.desktop;
    services_.keyboard = ports_.keyboard;
    services_.net = ports_.net;
    services_.objects = ports_.objects;

    if (prefs.SettingsOpen)
        openSettings();
    ZKTTrigger->ScanTime = prefs.ScanTime * 1000;

    // The task file: the one the preferences name, else the default one in
    // the data folder, remembered once it proves to be a task file. On the
    // first run there is none: it is created when the user agrees.
    const std::string fallback = DataFolder() + kDefaultTaskFile;
    if (!fileExists(prefs.TaskFile)) {
        if (fileExists(fallback)) {
            prefs.TaskFile = fallback;
            // The fallback is remembered only when it is a real task file; otherwise it stays in
            // memory and fails the check below with a message.
            if (ZKTaskList::IsTaskFile(fallback))
                prefs.Save();
        } else if (!createDefaultTaskFile()) {
            return false;
        }
    }

    if (ZKTaskList::IsTaskFile(prefs.TaskFile)) {
        ZKTaskList_.FileName = prefs.TaskFile;
        // The result is looked at only after the log is set up, so a failed load still reaches the
        // log file; the triggers start with whatever the list holds.
        const TaskFileLoad loaded = ZKTaskList_.LoadFromFile();
        ZKTTrigger->setTaskList(&ZKTaskList_);
        ZKTTrigger->setPreferences(preferences_.get());
        ZKTTrigger->setLog(&ZKLogObj);
        ZKTTrigger->ToggleEnable(true);
        ZKWTrigger->setTaskList(&ZKTaskList_);
        ZKWTrigger->setLog(&ZKLogObj);
        ZKWTrigger->ToggleActive(true);
        ZKWndTrigger->setTaskList(&ZKTaskList_);
        // Windows are looked for every 750 ms, whatever the window trigger's default is.
        ZKWndTrigger->ScanTime = 750;
        ZKWndTrigger->ToggleState(true);
        systemEventWatch_ = new SystemEventWatch(
            *ZKWTrigger, ports_.systemEvents, [this] { EndSession(); }, this);
        ZKLogObj.LogFile = prefs.LogFile;
        ZKLogObj.Threshold = prefs.LogThreshold;
        // The limit is in KiB and multiplied in 64 bits, so 2048 gives 2097152 bytes without int
        // overflow.
        ZKLogObj.MaxSize = static_cast<std::int64_t>(prefs.LogSizeLimit) * 1024;
        if (prefs.LogEvents)
            ZKLogObj.ToggleActivate(true);
        if (!loaded.ok())
            logEvent("(!) The task file could not be loaded: " + loaded.error.describe(),
                     kLogFailure);
        // Watched only after the load, so the launcher's own reading starts no reload.
        taskFileWatch_ = new TaskFileWatch([this] { taskFileChanged(); }, this);
        taskFileWatch_->watch(prefs.TaskFile);
        logEvent("Zentrik Launcher Started", kLogLauncherEvent);
        prefs.SendStatusMessage("Zentrik Launcher started.");
        // Without a log file there is nothing to follow, and the viewer stays empty.
        if (!prefs.LogFile.empty())
            logReader_ = std::make_unique<LogFollower>(prefs.LogFile);

        frmEventLog = new TfrmEventLog(prefs, this);
        frmEventLog->setWindowFlag(Qt::Window);
        frmEventLog->FormCreate();
        if (!headless_)
            createTray();
        // Macros arrive through the server; the work it hands over is posted to the main thread.
        if (ports_.server)
            listening_ = ports_.server->listen(
                "Zentrik", "System",
                [this](const std::string& macro) { SystemExecuteMacro(macro); },
                [this](std::function<void()> work) { invoker_->post(std::move(work)); });
        // The poll starts last, once the preferences, the list and the viewer it touches all
        // exist.
        tmrCheckReg.start();
        return true;
    }
    // The box names the file and what is wrong with it below the fixed text.
    const std::string why = fileExists(prefs.TaskFile)
                                ? prefs.TaskFile + ":1: expected the first line \"__ZKTLST__\""
                                : prefs.TaskFile + ": the file cannot be read";
    if (headless_) {
        std::cerr << "zentrik: the task file is not valid: " << why << "\n";
        return false;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Invalid Task File"),
                    QStringLiteral("Zentrik is set to use an invalid task file.  Please check "
                                   "your settings."));
    box.setInformativeText(QString::fromStdString(why));
    box.exec();
    return false;
}

// The first run: no task file anywhere. On Yes an empty one is created in the
// data folder (private to the user) and the launcher goes on with it; the
// administration program, when there is one, is opened to fill it.
bool TfrmMain::createDefaultTaskFile() {
    // Without a screen the question is skipped and the file is created at once.
    if (!headless_) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Invalid Task File"),
                        QStringLiteral("Zentrik has not been set to use a task file yet.  Would "
                                       "you like to do this now?"),
                        QMessageBox::Yes | QMessageBox::No);
        box.setInformativeText(QStringLiteral("Yes creates the task file %1.")
                                   .arg(QString::fromStdString(DataFolder() + kDefaultTaskFile)));
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() != QMessageBox::Yes)
            return false;
    }
    ZKTaskList empty(DataFolder() + kDefaultTaskFile, clock_);
    // SaveToFile gives an error object on failure and nothing on success.
    if (const auto error = empty.SaveToFile()) {
        if (headless_)
            std::cerr << "zentrik: " << error->describe() << "\n";
        else
            QMessageBox::critical(nullptr, QStringLiteral("Zentrik Error"),
                                  QStringLiteral("Zentrik cannot seem to open the task file.  "
                                                 "Check the settings and try restarting Zentrik."));
        return false;
    }
    if (headless_)
        std::cerr << "zentrik: created the task file " << empty.FileName << "\n";
    // Saved so the next start finds the new file through the preferences.
    preferences_->TaskFile = empty.FileName;
    preferences_->Save();
    if (fileExists(ProgramFolder() + kSettingsProgram))
        openSettings();
    return true;
}

void TfrmMain::createTray() {
    pumTrayMenu = new QMenu(this);
    pumTrayMenu->setObjectName(QStringLiteral("pumTrayMenu"));
    // Adds a named action to the menu and connects it, returning it for callers that need it
    // further.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, auto action) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    QAction* mnuOpen =
        item(pumTrayMenu, "mnuOpen", QStringLiteral("Open"), [this] { openSettings(); });
    // Without the administration program there is nothing to open.
    const bool haveSettings = fileExists(ProgramFolder() + kSettingsProgram);
    mnuOpen->setVisible(haveSettings);
    menuEnable = pumTrayMenu->addAction(QStringLiteral("&Enable Zentrik Processing"));
    menuEnable->setObjectName(QStringLiteral("menuEnable"));
    menuEnable->setCheckable(true);
    menuEnable->setChecked(processing_);
    // The click has already flipped the mark: its new state is the inverse of the old one.
    connect(menuEnable, &QAction::triggered, this,
            [this](bool checked) { SetProcessing(checked); });
    QAction* viewLog =
        item(pumTrayMenu, "ViewEventLog1", QStringLiteral("View Event &Log..."), [this] {
            frmEventLog->show();
            frmEventLog->raise();
            frmEventLog->activateWindow();
        });
    pumTrayMenu->setDefaultAction(haveSettings ? mnuOpen : viewLog);
    item(pumTrayMenu, "mnuHelp", QStringLiteral("&Help"),
         [this] { openHelpPage(QStringLiteral("index.html"), QStringLiteral("Welcome")); });
    item(pumTrayMenu, "mnuAbout", QStringLiteral("&About Zentrik..."), [this] { showAbout(); });
    pumTrayMenu->addSeparator()->setObjectName(QStringLiteral("mnuBreak2"));
    item(pumTrayMenu, "mnuExit", QStringLiteral("Exit"), [this] { mnuExitClick(); });

    TrayIcon = new QSystemTrayIcon(this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setContextMenu(pumTrayMenu);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::DoubleClick)
                    pumTrayMenu->defaultAction()->trigger(); // TrayIconDblClick
            });
    updateTrayStatus();
    TrayIcon->show();
}

// The icon shows whether processing is paused; the tip how many tasks are
// active and which comes next, and it warns while schedules cannot be saved
// to the task file.
void TfrmMain::updateTrayStatus() {
    if (!TrayIcon)
        return;
    // The icon is redrawn only when the paused state changes; on the first call the property is
    // unset and so differs.
    if (TrayIcon->property("paused") != QVariant(!processing_)) {
        TrayIcon->setIcon(mainIcon(!processing_));
        TrayIcon->setProperty("paused", !processing_);
    }
    const int active = ActiveTaskCount(ZKTaskList_);
    QString tip = processing_ ? QStringLiteral("Zentrik") : QStringLiteral("Zentrik (paused)");
    // For example, 1 gives "1 active task" and 3 gives "3 active tasks".
    tip += QStringLiteral("\n%1 active task%2").arg(active).arg(active == 1 ? "" : "s");
    if (const TaskPtr next = NextDueTask(ZKTaskList_))
        tip += QStringLiteral("\nNext: %1 at %2")
                   .arg(QString::fromStdString(next->TaskName),
                        QString::fromStdString(formatStandardDateTime(next->LaunchDateTime)));
    if (!taskFileProblem_.empty())
        tip += QStringLiteral("\nCannot save the task file: ") +
               QString::fromStdString(taskFileProblem_);
    // Called at every poll, so the tip is set only when its text has changed.
    if (TrayIcon->toolTip() != tip)
        TrayIcon->setToolTip(tip);
}

void TfrmMain::showAbout() {
    // The paths are HTML-escaped because the box shows rich text.
    QMessageBox::about(nullptr, QStringLiteral("About Zentrik"),
                       QStringLiteral("<b>Zentrik %1</b><p>Task automation for the desktop: the "
                                      "launcher runs your tasks by schedule, hotkey, window or "
                                      "system event.</p><p>Task file: %2<br>Log file: %3</p>")
                           .arg(QStringLiteral(ZK_VERSION),
                                QString::fromStdString(preferences_->TaskFile).toHtmlEscaped(),
                                QString::fromStdString(preferences_->LogFile).toHtmlEscaped()));
}

void TfrmMain::showTaskFileProblem(const std::string& problem) {
    // An empty problem clears the warning line from the tip.
    taskFileProblem_ = problem;
    updateTrayStatus();
}

void TfrmMain::openSettings() {
    StartRequest request;
    request.program = ProgramFolder() + kSettingsProgram;
    request.workingFolder = ProgramFolder();
    std::string error;
    // Without a process port nothing starts and nothing is logged.
    if (ports_.processes && !ports_.processes->start(request, error))
        logEvent("(!) The administration program could not be started: " + error, kLogFailure);
}

void TfrmMain::openHelpPage(const QString& page, const QString& anchor) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(ProgramFolder()) + "help/" + page);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    QDesktopServices::openUrl(url);
}

void TfrmMain::tmrCheckRegTimer() {
    // New log lines are read only while the viewer is shown.
    if (logReader_ && frmEventLog && frmEventLog->isVisible()) {
        bool restarted = false;
        const auto lines = logReader_->readNewLines(&restarted);
        // When the follower reports the log started anew, the old text goes before the new lines
        // are added.
        if (restarted)
            frmEventLog->clearLog();
        frmEventLog->appendLines(lines);
    }
    // Stopped during the work and started again at the end, so a new interval set below takes
    // effect.
    tmrCheckReg.stop();
    ZKPreferences& prefs = *preferences_;
    // The flags are set in the preferences from outside the launcher; each is cleared only after
    // it has been acted on.
    if (prefs.GetFlag(ZKFlag::SettingsChange)) {
        ReloadTasks();
        prefs.SetFlag(ZKFlag::SettingsChange, false);
    }
    if (prefs.GetFlag(ZKFlag::PrefsChanged)) {
        prefs.Load();
        // The scan time in seconds also paces this poll; 0 falls back to 1000 ms.
        tmrCheckReg.setInterval(prefs.ScanTime > 0 ? prefs.ScanTime * 1000 : kPollStart);
        ReloadTasks();
        prefs.SetFlag(ZKFlag::PrefsChanged, false);
    }
    // Sent without waiting: the main thread never waits on another program.
    if (threads_->ReleaseEndedThreads() && settingsWindowExists() && ports_.macros) {
        MacroOptions options;
        options.wait = false;
        ports_.macros->executeMacro("Settings", "System", "UPDATE", options);
    }
    updateTrayStatus();
    tmrCheckReg.start();
}

void TfrmMain::ReloadTasks() {
    // Each trigger's state is kept so that reactivate switches on only those that were on; a
    // paused launcher stays paused.
    const bool scheduleWasActive = ZKTTrigger->Active();
    const bool hotkeysWereActive = ZKWTrigger->Active();
    const bool windowsWereActive = ZKWndTrigger->Active();
    ZKTTrigger->ToggleEnable(false);
    ZKWTrigger->ToggleActive(false);
    ZKWndTrigger->ToggleState(false);
    // The list is set again before switching on, because switching on rebuilds hotkeys and watched
    // titles from the list as it is now.
    auto reactivate = [&] {
        ZKTTrigger->setTaskList(&ZKTaskList_);
        ZKTTrigger->setPreferences(preferences_.get());
        ZKWTrigger->setTaskList(&ZKTaskList_);
        if (scheduleWasActive)
            ZKTTrigger->ToggleEnable(true);
        ZKWndTrigger->setTaskList(&ZKTaskList_);
        if (hotkeysWereActive)
            ZKWTrigger->ToggleActive(true);
        if (windowsWereActive)
            ZKWndTrigger->ToggleState(true);
    };
    const std::string file = preferences_->TaskFile;
    // Follows a task file changed in the preferences.
    if (taskFileWatch_)
        taskFileWatch_->watch(file);
    // A file that is gone or broken leaves the list as it was.
    if (!fileExists(file)) {
        reportReloadFault(file + ": the file does not exist");
        reactivate();
        return;
    }
    ZKTaskList_.FileName = file;
    // While the lock is held elsewhere the list stays; the probe copy only checks whether the file
    // is broken, so that it can be reported.
    if (!ZKTaskList_.LockTaskFile()) {
        ZKTaskList probe(file, clock_);
        if (const TaskFileLoad check = probe.LoadFromFile(); !check.ok())
            reportReloadFault(check.error.describe());
        reactivate();
        return;
    }
    // The file is checked in a separate list first, so a broken file never clears the live one;
    // only then is the live list emptied and loaded.
    ZKTaskList fresh(file, clock_);
    if (const TaskFileLoad check = fresh.LoadFromFile(); !check.ok()) {
        reportReloadFault(check.error.describe());
    } else {
        ZKTaskList_.Clear();
        ZKTaskList_.LoadFromFile();
        // Cleared so that a later fault, even the same one, is reported again.
        lastReloadFault_.clear();
    }
    reactivate();
    // The triggers are back on before the lock is released.
    ZKTaskList_.UnlockTaskFile();
    updateTrayStatus();
}

// A fault is told once (log at level 90 and a status message), not again at
// every change or poll that meets the same broken file.
void TfrmMain::reportReloadFault(const std::string& why) {
    // The same text as last time is dropped; ReloadTasks clears the remembered text after a good
    // reload.
    if (why == lastReloadFault_)
        return;
    lastReloadFault_ = why;
    logEvent("(!) The task file was not reloaded: " + why, kLogFailure);
    preferences_->SendStatusMessage("The task file was not reloaded: " + why);
}

// A change on disk: hand edits take effect as they are saved. The launcher's
// own saves leave the file as its list already is, and are not reloaded.
void TfrmMain::taskFileChanged() {
    // A file that matches the list byte for byte, for example after the launcher's own save, needs
    // no reload.
    if (fileHoldsList(preferences_->TaskFile, ZKTaskList_))
        return;
    ReloadTasks();
}

void TfrmMain::SetProcessing(bool on) {
    processing_ = on;
    // The mark is set here as well, because macros call this without the menu.
    if (menuEnable)
        menuEnable->setChecked(on);
    updateTrayStatus();
    // Hotkeys, schedules and window watching follow the switch; system events still launch, as the
    // hotkey trigger does not check its state for them.
    ZKWTrigger->ToggleActive(on);
    ZKTTrigger->ToggleEnable(on);
    ZKWndTrigger->ToggleState(on);
    preferences_->SetFlag(ZKFlag::Processing, on);
    const std::string text = on ? "Zentrik Launcher enabled." : "Zentrik Launcher disabled.";
    logEvent(text, kLogLauncherEvent);
    preferences_->SendStatusMessage(text);
}

void TfrmMain::SystemExecuteMacro(const std::string& macro) {
    // One macro may carry several reactions; they are applied in the order below, and a name that
    // matches no task launches nothing.
    const LauncherMacro reactions = parseLauncherMacro(macro);
    if (reactions.launch)
        if (const TaskPtr task = ZKTaskList_.taskNamed(*reactions.launch))
            launch(task, "LAUNCH");
    if (reactions.update)
        ReloadTasks();
    if (reactions.kill)
        threads_->killTask(*reactions.kill);
    if (reactions.startProcessing)
        SetProcessing(true);
    if (reactions.stopProcessing)
        SetProcessing(false);
    if (reactions.killZentrik) {
        logEvent("Zentrik Launcher shutdown.", kLogLauncherEvent);
        preferences_->SendStatusMessage("Zentrik Launcher shutdown (by a task).");
        quitLauncher();
    }
    if (reactions.playSteps) {
        // A task of its own that is not in the list; the run holds it and
        // frees it when the run is released.
        auto task = std::make_shared<ZKTask>(clock_.now());
        task->TaskName = "Task Interpreter";
        task->Steps = *reactions.playSteps;
        // Every step is marked as read, as for a task loaded from the file.
        task->StepsReadCount = static_cast<std::int32_t>(task->Steps.size());
        launch(task, "PLAYSTEPS");
    }
}

void TfrmMain::askLateQuestion(const std::string& taskName, std::function<void(bool)> answer) {
    // Without a screen the answer is No at once, so the task is not launched.
    if (headless_) {
        logEvent("Task \"" + taskName +
                     "\" is late; without a screen nobody can be asked: not "
                     "launched.",
                 kLogLauncherEvent);
        answer(false);
        return;
    }
    auto* box =
        new QMessageBox(QMessageBox::Question, QString::fromStdString(taskName),
                        QStringLiteral("This task is late.  Would you like to launch it anyway?"),
                        QMessageBox::Yes | QMessageBox::No);
    box->setObjectName(QStringLiteral("LateQuestion"));
    // The due time is shown only when the task is still in the list.
    if (const TaskPtr task = ZKTaskList_.taskNamed(taskName))
        box->setInformativeText(
            QStringLiteral("It was due at %1.")
                .arg(QString::fromStdString(formatStandardDateTime(task->LaunchDateTime))));
    // The box is not modal and deletes itself once closed; the answer arrives through finished.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Yes);
    connect(box, &QDialog::finished, this, [box, answer = std::move(answer)] {
        // Any outcome but Yes, closing the box included, counts as No.
        answer(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
    });
    box->show();
    box->raise();
    box->activateWindow();
}

void TfrmMain::quitLauncher() {
    // Leaves the event loop with code 0.
    QCoreApplication::exit(0);
}

void TfrmMain::mnuExitClick() {
    bool quit = true;
    if (preferences_->WarnOnShutdown) {
        // The tray menu is detached while the question is open and put back afterwards.
        if (TrayIcon)
            TrayIcon->setContextMenu(nullptr);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quit Zentrik"),
                        QStringLiteral("If you close Zentrik your tasks will not be performed! Are "
                                       "you sure you want to quit?"),
                        QMessageBox::Yes | QMessageBox::No);
        box.setObjectName(QStringLiteral("QuitQuestion"));
        // No is the default, so a stray Enter keeps the launcher running.
        box.setDefaultButton(QMessageBox::No);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        quit = box.exec() == QMessageBox::Yes;
        if (TrayIcon)
            TrayIcon->setContextMenu(pumTrayMenu);
    }
    if (!quit)
        return;
    logEvent("Zentrik Launcher shutdown.", kLogLauncherEvent);
    // An open administration window is told to shut down as well.
    if (settingsWindowExists() && ports_.macros)
        ports_.macros->executeMacro("Settings", "System", "SHUTDOWN");
    if (frmEventLog && frmEventLog->isVisible())
        frmEventLog->storePlacement(true);
    quitLauncher();
}

void TfrmMain::EndSession() {
    // Stored so that the runs are stopped with the session-end cause.
    endCause_ = StopCause::SessionEnd;
    // A second end while the wait is running finishes at once.
    if (endSessionWait_) {
        endSessionDone();
        return;
    }
    const std::vector<TaskPtr> launched = ZKWTrigger->DoEndSession();
    const auto deadline = std::chrono::steady_clock::now() + kEndSessionBound;
    // Copies of the launched pointers are kept, so the check still has them after this method
    // returns.
    auto stillRunning = [this, launched] {
        return std::any_of(launched.begin(), launched.end(), [this](const TaskPtr& task) {
            return task->Running || threads_->isTaskRunning(task->TaskName);
        });
    };
    endSessionWait_ = new QTimer(this);
    endSessionWait_->setInterval(50);
    // Checked every 50 ms until no launched task runs or the 4 s bound has passed.
    connect(endSessionWait_, &QTimer::timeout, this, [this, stillRunning, deadline] {
        if (!stillRunning() || std::chrono::steady_clock::now() >= deadline)
            endSessionDone();
    });
    // With nothing launched or nothing still running, the end goes on at once.
    if (stillRunning())
        endSessionWait_->start();
    else
        endSessionDone();
}

// The sources that hold the end back (logind's delay lock) let it go on.
void TfrmMain::endSessionDone() {
    if (endSessionWait_)
        endSessionWait_->stop();
    // Each source that exists is told, and then the launcher quits.
    for (SystemEventSource* source : ports_.systemEvents)
        if (source)
            source->endOfSessionHandled();
    quitLauncher();
}

void TfrmMain::FormClose() {
    if (ports_.server)
        ports_.server->stop();
    tmrCheckReg.stop();
    // The triggers stop before the runs, so nothing new starts while the runs are stopped.
    ZKTTrigger->ToggleEnable(false);
    ZKWTrigger->ToggleActive(false);
    ZKWndTrigger->ToggleState(false);
    logReader_.reset();
    // Threads waiting for the main thread or for a box are let go.
    invoker_->stop();
    dialogs_->closeAll();
    if (preferences_)
        preferences_->ClearRunningMarks();
    if (threads_)
        threads_->stopAll(endCause_);
}

} // namespace zk
