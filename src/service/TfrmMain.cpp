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
#include "service/TfrmEventLog.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QUrl>
#include <algorithm>
#include <filesystem>

namespace zk {
namespace {

constexpr const char* kSettingsClass = "TfrmSettings";
constexpr const char* kSettingsCaption = "Zentrik4 Settings";
constexpr const char* kSettingsProgram = "settings";
constexpr const char* kDefaultTaskFile = "TASKS.ZKD";
constexpr int kPollStart = 1000;
// Below logind's default limit for a delay lock (5 s), so the tasks of the
// end of the session finish before the shutdown goes on without them.
constexpr auto kEndSessionBound = std::chrono::seconds(4);

bool fileExists(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// "MAINICON": a "Z" on a blue tile, drawn rather than shipped.
QIcon mainIcon() {
    QPixmap tile(32, 32);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(30, 90, 170));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawPolyline(
        QPolygonF({QPointF(9, 9), QPointF(23, 9), QPointF(9, 23), QPointF(23, 23)}));
    return QIcon(tile);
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
    ZKLogObj.Threshold = 1;
    ZKTaskList_.FileLock = &fileLock_;
    dialogs_ = std::make_unique<QtUserDialogs>(*invoker_);

    tmrCheckReg.setObjectName(QStringLiteral("tmrCheckReg"));
    tmrCheckReg.setInterval(kPollStart);
    connect(&tmrCheckReg, &QTimer::timeout, this, [this] { tmrCheckRegTimer(); });

    ZKTTrigger->setObjectName(QStringLiteral("ZKTTrigger"));
    const auto launcher = [this](const TaskPtr& task, const std::string& startedBy) {
        launch(task, startedBy);
    };
    ZKTTrigger->setLauncher(launcher);
    ZKTTrigger->setRunningTest(
        [this](const std::string& name) { return threads_ && threads_->isTaskRunning(name); });
    ZKWTrigger->setObjectName(QStringLiteral("ZKWTrigger"));
    ZKWTrigger->setLauncher(launcher);
    ZKWTrigger->setRunningTest(
        [this](const std::string& name) { return threads_ && threads_->isTaskRunning(name); });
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

bool TfrmMain::FormCreate() {
    threads_ = std::make_unique<ThreadRegistry>();
    preferences_ =
        std::make_unique<ZKPreferences>(*ports_.store, true, ports_.windows, ports_.macros);
    ZKPreferences& prefs = *preferences_;
    prefs.ResetShutdownRequest();
    prefs.ClearRunningMarks();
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
    services_.dialogs = dialogs_.get();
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
    // the data folder, remembered once it proves to be a task file.
    bool chosen = false;
    if (fileExists(prefs.TaskFile)) {
        chosen = true;
    } else if (const std::string fallback = DataFolder() + kDefaultTaskFile; fileExists(fallback)) {
        prefs.TaskFile = fallback;
        if (ZKTaskList::IsTaskFile(fallback)) {
            prefs.Save();
            chosen = true;
        }
    }

    if (chosen && ZKTaskList::IsTaskFile(prefs.TaskFile)) {
        ZKTaskList_.FileName = prefs.TaskFile;
        const TaskFileLoad loaded = ZKTaskList_.LoadFromFile();
        ZKTTrigger->setTaskList(&ZKTaskList_);
        ZKTTrigger->setPreferences(preferences_.get());
        ZKTTrigger->setLog(&ZKLogObj);
        ZKTTrigger->ToggleEnable(true);
        ZKWTrigger->setTaskList(&ZKTaskList_);
        ZKWTrigger->setLog(&ZKLogObj);
        ZKWTrigger->ToggleActive(true);
        ZKWndTrigger->setTaskList(&ZKTaskList_);
        ZKWndTrigger->ScanTime = 750;
        ZKWndTrigger->ToggleState(true);
        systemEventWatch_ = new SystemEventWatch(
            *ZKWTrigger, ports_.systemEvents, [this] { EndSession(); }, this);
        ZKLogObj.LogFile = prefs.LogFile;
        ZKLogObj.Threshold = prefs.LogThreshold;
        ZKLogObj.MaxSize = static_cast<std::int64_t>(prefs.LogSizeLimit) * 1024;
        if (prefs.LogEvents)
            ZKLogObj.ToggleActivate(true);
        if (!loaded.ok())
            logEvent("(!) The task file could not be loaded: " + loaded.error.describe(),
                     kLogFailure);
        logEvent("Zentrik Launcher Started", kLogLauncherEvent);
        prefs.SendStatusMessage("Zentrik Launcher started.");
        if (!prefs.LogFile.empty())
            logReader_ = std::make_unique<LogFollower>(prefs.LogFile);

        frmEventLog = new TfrmEventLog(prefs, this);
        frmEventLog->setWindowFlag(Qt::Window);
        frmEventLog->FormCreate();
        // Without the administration program the launcher shows no presence at all.
        if (fileExists(ProgramFolder() + kSettingsProgram))
            createTray();
        if (ports_.server)
            listening_ = ports_.server->listen(
                "Zentrik", "System",
                [this](const std::string& macro) { SystemExecuteMacro(macro); },
                [this](std::function<void()> work) { invoker_->post(std::move(work)); });
        tmrCheckReg.start();
        return true;
    }
    if (chosen) {
        QMessageBox::critical(
            nullptr, QStringLiteral("Invalid Task File"),
            QStringLiteral(
                "Zentrik is set to use an invalid task file.  Please check your settings."));
        return false;
    }
    const auto answer = QMessageBox::warning(
        nullptr, QStringLiteral("Invalid Task File"),
        QStringLiteral(
            "Zentrik has not been set to use a task file yet.  Would you like to do this "
            "now?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        openSettings();
    return false;
}

void TfrmMain::createTray() {
    pumTrayMenu = new QMenu(this);
    pumTrayMenu->setObjectName(QStringLiteral("pumTrayMenu"));
    auto item = [this](QMenu* menu, const char* name, const QString& caption, auto action) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    QAction* mnuOpen =
        item(pumTrayMenu, "mnuOpen", QStringLiteral("Open"), [this] { openSettings(); });
    pumTrayMenu->setDefaultAction(mnuOpen);
    menuEnable = pumTrayMenu->addAction(QStringLiteral("&Enable Zentrik Processing"));
    menuEnable->setObjectName(QStringLiteral("menuEnable"));
    menuEnable->setCheckable(true);
    menuEnable->setChecked(true);
    // The click has already flipped the mark: its new state is the inverse of the old one.
    connect(menuEnable, &QAction::triggered, this,
            [this](bool checked) { SetProcessing(checked); });
    QAction* viewLog = item(pumTrayMenu, "ViewEventLog1", QStringLiteral("View Event &Log..."),
                            [this] { frmEventLog->show(); });
    viewLog->setVisible(false);
    item(pumTrayMenu, "mnuHelp", QStringLiteral("Help"),
         [this] { openHelpPage(QStringLiteral("index.html"), QStringLiteral("Welcome")); });
    pumTrayMenu->addSeparator()->setObjectName(QStringLiteral("mnuBreak1"));
    item(pumTrayMenu, "mnuOrdering", QStringLiteral("Online Ordering Information"),
         [this] { openHelpPage(QStringLiteral("ordering.html")); });
    QMenu* web = pumTrayMenu->addMenu(QStringLiteral("Pellor On The Web..."));
    web->setObjectName(QStringLiteral("mnuWeb"));
    item(web, "mnuHomePage", QStringLiteral("Home Page (help/home.html)"),
         [this] { openHelpPage(QStringLiteral("home.html")); });
    item(web, "mnuTechSupport", QStringLiteral("Technical Support"),
         [this] { openHelpPage(QStringLiteral("support.html")); });
    item(web, "mnuSubscribe", QStringLiteral("Subscribe to our newsletter"),
         [this] { openHelpPage(QStringLiteral("newsletter.html")); });
    item(web, "mnuScripts", QStringLiteral("Sample BASIC Scripts"),
         [this] { openHelpPage(QStringLiteral("scripts.html")); });
    item(web, "OrderingInformation1", QStringLiteral("Ordering Information"),
         [this] { openHelpPage(QStringLiteral("ordering.html")); });
    pumTrayMenu->addSeparator()->setObjectName(QStringLiteral("mnuBreak2"));
    item(pumTrayMenu, "mnuExit", QStringLiteral("Exit"), [this] { mnuExitClick(); });

    TrayIcon = new QSystemTrayIcon(mainIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setToolTip(QStringLiteral("Zentrik"));
    showTaskFileProblem(taskFileProblem_);
    TrayIcon->setContextMenu(pumTrayMenu);
    connect(TrayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::DoubleClick)
                    openSettings(); // TrayIconDblClick
            });
    TrayIcon->show();
}

// The tray's tip warns while schedules cannot be saved to the task file.
void TfrmMain::showTaskFileProblem(const std::string& problem) {
    taskFileProblem_ = problem;
    if (!TrayIcon)
        return;
    QString tip = QStringLiteral("Zentrik");
    if (!problem.empty())
        tip += QStringLiteral("\nCannot save the task file: ") + QString::fromStdString(problem);
    TrayIcon->setToolTip(tip);
}

void TfrmMain::openSettings() {
    StartRequest request;
    request.program = ProgramFolder() + kSettingsProgram;
    request.workingFolder = ProgramFolder();
    std::string error;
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
    if (logReader_ && frmEventLog && frmEventLog->isVisible()) {
        bool restarted = false;
        const auto lines = logReader_->readNewLines(&restarted);
        if (restarted)
            frmEventLog->clearLog();
        frmEventLog->appendLines(lines);
    }
    tmrCheckReg.stop();
    ZKPreferences& prefs = *preferences_;
    if (prefs.GetFlag(ZKFlag::SettingsChange)) {
        ReloadTasks();
        prefs.SetFlag(ZKFlag::SettingsChange, false);
    }
    if (prefs.GetFlag(ZKFlag::PrefsChanged)) {
        prefs.Load();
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
    tmrCheckReg.start();
}

void TfrmMain::ReloadTasks() {
    const bool scheduleWasActive = ZKTTrigger->Active();
    const bool hotkeysWereActive = ZKWTrigger->Active();
    const bool windowsWereActive = ZKWndTrigger->Active();
    ZKTTrigger->ToggleEnable(false);
    ZKWTrigger->ToggleActive(false);
    ZKWndTrigger->ToggleState(false);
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
    // A file that is gone or broken leaves the list as it was.
    auto unreadable = [&](const std::string& why) {
        logEvent("(!) The task file was not reloaded: " + why, kLogFailure);
    };
    if (!fileExists(file)) {
        unreadable(file + ": the file does not exist");
        reactivate();
        return;
    }
    ZKTaskList_.FileName = file;
    if (!ZKTaskList_.LockTaskFile()) {
        ZKTaskList probe(file, clock_);
        if (const TaskFileLoad check = probe.LoadFromFile(); !check.ok())
            unreadable(check.error.describe());
        reactivate();
        return;
    }
    ZKTaskList fresh(file, clock_);
    if (const TaskFileLoad check = fresh.LoadFromFile(); !check.ok()) {
        unreadable(check.error.describe());
    } else {
        ZKTaskList_.Clear();
        ZKTaskList_.LoadFromFile();
    }
    reactivate();
    ZKTaskList_.UnlockTaskFile();
}

void TfrmMain::SetProcessing(bool on) {
    if (menuEnable)
        menuEnable->setChecked(on);
    ZKWTrigger->ToggleActive(on);
    ZKTTrigger->ToggleEnable(on);
    ZKWndTrigger->ToggleState(on);
    preferences_->SetFlag(ZKFlag::Processing, on);
    const std::string text = on ? "Zentrik Launcher enabled." : "Zentrik Launcher disabled.";
    logEvent(text, kLogLauncherEvent);
    preferences_->SendStatusMessage(text);
}

void TfrmMain::SystemExecuteMacro(const std::string& macro) {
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
        task->StepsReadCount = static_cast<std::int32_t>(task->Steps.size());
        launch(task, "PLAYSTEPS");
    }
}

void TfrmMain::askLateQuestion(const std::string& taskName, std::function<void(bool)> answer) {
    auto* box =
        new QMessageBox(QMessageBox::Question, QString::fromStdString(taskName),
                        QStringLiteral("This task is late.  Would you like to launch it anyway?"),
                        QMessageBox::Yes | QMessageBox::No);
    box->setObjectName(QStringLiteral("LateQuestion"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Yes);
    connect(box, &QDialog::finished, this, [box, answer = std::move(answer)] {
        answer(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
    });
    box->show();
    box->raise();
    box->activateWindow();
}

void TfrmMain::quitLauncher() {
    QCoreApplication::exit(0);
}

void TfrmMain::mnuExitClick() {
    bool quit = true;
    if (preferences_->WarnOnShutdown) {
        if (TrayIcon)
            TrayIcon->setContextMenu(nullptr);
        QMessageBox box(QMessageBox::Question, QStringLiteral("Quit Zentrik"),
                        QStringLiteral("If you close Zentrik your tasks will not be performed! Are "
                                       "you sure you want to quit?"),
                        QMessageBox::Yes | QMessageBox::No);
        box.setObjectName(QStringLiteral("QuitQuestion"));
        box.setDefaultButton(QMessageBox::No);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        quit = box.exec() == QMessageBox::Yes;
        if (TrayIcon)
            TrayIcon->setContextMenu(pumTrayMenu);
    }
    if (!quit)
        return;
    logEvent("Zentrik Launcher shutdown.", kLogLauncherEvent);
    if (settingsWindowExists() && ports_.macros)
        ports_.macros->executeMacro("Settings", "System", "SHUTDOWN");
    if (frmEventLog && frmEventLog->isVisible())
        frmEventLog->storePlacement(true);
    quitLauncher();
}

void TfrmMain::EndSession() {
    endCause_ = StopCause::SessionEnd;
    if (endSessionWait_) {
        endSessionDone();
        return;
    }
    const std::vector<TaskPtr> launched = ZKWTrigger->DoEndSession();
    const auto deadline = std::chrono::steady_clock::now() + kEndSessionBound;
    auto stillRunning = [this, launched] {
        return std::any_of(launched.begin(), launched.end(), [this](const TaskPtr& task) {
            return task->Running || threads_->isTaskRunning(task->TaskName);
        });
    };
    endSessionWait_ = new QTimer(this);
    endSessionWait_->setInterval(50);
    connect(endSessionWait_, &QTimer::timeout, this, [this, stillRunning, deadline] {
        if (!stillRunning() || std::chrono::steady_clock::now() >= deadline)
            endSessionDone();
    });
    if (stillRunning())
        endSessionWait_->start();
    else
        endSessionDone();
}

// The sources that hold the end back (logind's delay lock) let it go on.
void TfrmMain::endSessionDone() {
    if (endSessionWait_)
        endSessionWait_->stop();
    for (SystemEventSource* source : ports_.systemEvents)
        if (source)
            source->endOfSessionHandled();
    quitLauncher();
}

void TfrmMain::FormClose() {
    if (ports_.server)
        ports_.server->stop();
    tmrCheckReg.stop();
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
