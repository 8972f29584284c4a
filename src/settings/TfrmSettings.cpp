/*
 * Runs the administration main window. The constructor builds the widgets and wires every action,
 * but FormCreate must follow before use: it creates the preferences that most methods read through
 * prefs_, settles the task file, and loads the task list into TaskRows. Those rows are shown
 * behind a case-insensitive filter on the name column. FormCreate then starts listening for macros
 * and starts the scan timer. Commands for the launcher leave as macros, incoming macros arrive
 * through SystemExecuteMacro, and the timer polls the shared flags every 2.5 seconds. After every
 * reset of the model, rows are found again by their names, and FormDestroy stores the window
 * layout.
 */
#include "settings/TfrmSettings.h"

#include "common/ProgramFolders.h"
#include "common/ZKPreferences.h"
#include "platform/CommandChannel.h"
#include "platform/ProcessLauncher.h"
#include "platform/WindowFinder.h"
#include "settings/RunningTasks.h"
#include "settings/SettingsIcons.h"
#include "settings/SettingsMacro.h"
#include "settings/StartupTaskFile.h"
#include "settings/TaskEdits.h"
#include "settings/TaskTableModel.h"
#include "settings/TfrmAbout.h"
#include "settings/TfrmGetTaskFile.h"
#include "settings/TfrmPrefs.h"
#include "settings/TfrmRecentMessages.h"
#include "ui_TfrmSettings.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QUrl>
#include <algorithm>
#include <unordered_set>

namespace zk::settings {
namespace {

// A launcher counts as running when a window with this class and caption exists.
constexpr const char* kLauncherClass = "TfrmMain";
constexpr const char* kLauncherCaption = "Zentrik Task Service";
// These program names are appended to ProgramFolder() when a program is started.
constexpr const char* kLauncherProgram = "zentrik";
constexpr const char* kEditorProgram = "zkide";
// Milliseconds between two scans of the shared flags.
constexpr int kScanInterval = 2500;

} // namespace

TfrmSettings::TfrmSettings(const SettingsPorts& ports, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TfrmSettings>()), ports_(ports),
      fileLock_(*ports.store), model_(new TaskTableModel(this)),
      filter_(new QSortFilterProxyModel(this)), popTaskList(new QMenu(this)),
      stbPanel0(new QLabel(this)), stbPanel1(new QLabel(this)), opgGet(new QFileDialog(this)) {
    ui->setupUi(this);
    setWindowIcon(productIcon());
    // Edits of the task list take the file lock built on the store.
    ZKTaskList_.FileLock = &fileLock_;

    // The view shows the filter's rows, so every view index is mapped to the model before it
    // reaches TaskRows.
    filter_->setSourceModel(model_);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    filter_->setFilterKeyColumn(0);
    ui->lstProcesses->setModel(filter_);
    // Clicks on a header run SortTaskView, and the ordering is TaskRows' own rather than the
    // proxy's, so no sort indicator is shown.
    ui->lstProcesses->header()->setSectionsClickable(true);
    ui->lstProcesses->header()->setSortIndicatorShown(false);
    model_->setRenameHandler(
        [this](int row, const std::string& name) { return renameRow(row, name); });

    ui->pnlPicture->setPixmap(productIcon().pixmap(QSize(32, 32)));
    ui->comNew->setIcon(toolIcon(ToolIcon::New));
    ui->comLaunch->setIcon(toolIcon(ToolIcon::Run));
    ui->comProperties->setIcon(toolIcon(ToolIcon::Properties));
    ui->comDelete->setIcon(toolIcon(ToolIcon::Delete));
    ui->comToggle->setIcon(toolIcon(ToolIcon::Pause));
    ui->comViewLog->setIcon(toolIcon(ToolIcon::ViewLog));
    // Kept disabled until lstProcessesClick finds a selected row.
    for (QAction* a : {ui->comLaunch, ui->comProperties, ui->comDelete})
        a->setEnabled(false);

    stbPanel0->setObjectName(QStringLiteral("stbPanel0"));
    stbPanel1->setObjectName(QStringLiteral("stbPanel1"));
    stbPanel0->setAccessibleName(QStringLiteral("Scan interval"));
    stbPanel1->setAccessibleName(QStringLiteral("Last message"));
    stbPanel0->setMinimumWidth(140);
    stbPanel1->setMinimumWidth(50);
    stbPanel1->setText(QStringLiteral("Welcome to Zentrik 4"));
    ui->stbStatusBar->addWidget(stbPanel0);
    ui->stbStatusBar->addWidget(stbPanel1, 1);
    // Lets eventFilter catch a double-click on the status bar.
    ui->stbStatusBar->installEventFilter(this);

    popTaskList->setObjectName(QStringLiteral("popTaskList"));
    popTaskList->addActions({ui->itmNew, ui->itmProperties, ui->itmDelete, ui->itmCopy});
    popTaskList->addSeparator();
    popTaskList->addAction(ui->itmToggle);

    opgGet->setObjectName(QStringLiteral("opgGet"));
    opgGet->setOption(QFileDialog::DontUseNativeDialog);
    opgGet->setFileMode(QFileDialog::ExistingFile);
    opgGet->setNameFilters(
        {QStringLiteral("Zentrik Script (*.mac *.bas)"), QStringLiteral("All files (*)")});
    opgGet->setDefaultSuffix(QStringLiteral("bas"));

    // Each dialog is created once, with this window as its parent, and reused every time it opens.
    frmPrefs = new TfrmPrefs(this);
    frmGetTaskFile = new TfrmGetTaskFile(this);
    frmAbout = new TfrmAbout(this);

    tmrScan.setObjectName(QStringLiteral("tmrScan"));
    tmrScan.setInterval(kScanInterval);
    connect(&tmrScan, &QTimer::timeout, this, [this] { tmrScanTimer(); });
    connectCommands();
}

TfrmSettings::~TfrmSettings() {
    if (ports_.server)
        ports_.server->stop();
}

void TfrmSettings::connectCommands() {
    auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, handler);
    };
    on(ui->comNew, [this] { showNewTask(true); });
    // The popup's items restart the scan timer after they act; the same commands from the menus
    // and the tool bar do not.
    on(ui->itmNew, [this] {
        showNewTask(true);
        tmrScan.start();
    });
    on(ui->mnuNewTask, [this] { showNewTask(false); });
    on(ui->mnuNewScript, [this] { startProgram(ProgramFolder() + kEditorProgram); });
    on(ui->mnuOpenScript, [this] { openScript(); });
    on(ui->mnuDeleteTask, [this] { confirmDelete(); });
    on(ui->comDelete, [this] { confirmDelete(); });
    on(ui->itmDelete, [this] {
        confirmDelete();
        tmrScan.start();
    });
    on(ui->comProperties, [this] { showProperties(true); });
    on(ui->mnuTaskProperties, [this] { showProperties(false); });
    on(ui->itmProperties, [this] {
        showProperties(false);
        tmrScan.start();
    });
    connect(ui->lstProcesses, &QAbstractItemView::doubleClicked, this,
            [this] { showProperties(false); });
    // Launching may start the launcher first, whereas ending a task below needs a launcher that is
    // already running.
    on(ui->mnuLaunch, [this] {
        if (firstSelectedRow() >= 0)
            sendToLauncher("LAUNCH: " + selectedName(), true);
    });
    on(ui->mnuEndTask, [this] { endSelectedTask(); });
    on(ui->comLaunch, [this] { launchOrStop(); });
    on(ui->mnuClone, [this] { CopyTask(); });
    on(ui->itmCopy, [this] {
        CopyTask();
        tmrScan.start();
    });
    on(ui->mnuStatus, [this] { ToggleTaskActive(); });
    on(ui->itmToggle, [this] { popToggleTask(); });
    // The menu item's click has flipped its mark already; the tool button flips it here.
    on(ui->mnuProcessing, [this] { toggleProcessing(); });
    on(ui->comToggle, [this] {
        ui->mnuProcessing->setChecked(!ui->mnuProcessing->isChecked());
        toggleProcessing();
    });
    on(ui->mnuStartLauncher, [this] { startProgram(ProgramFolder() + kLauncherProgram); });
    on(ui->mnuHomePage, [this] { openHelpPage(QStringLiteral("home.html")); });
    on(ui->mnuTechSupport, [this] { openHelpPage(QStringLiteral("support.html")); });
    on(ui->mnuSubscribe, [this] { openHelpPage(QStringLiteral("newsletter.html")); });
    on(ui->mnuScripts, [this] { openHelpPage(QStringLiteral("scripts.html")); });
    on(ui->mnuResourceCenter, [this] { openHelpPage(QStringLiteral("resources.html")); });
    on(ui->HelpContents1,
       [this] { openHelpPage(QStringLiteral("index.html"), QStringLiteral("Welcome")); });
    on(ui->ExtraScriptingHelp1, [this] { openHelpPage(QStringLiteral("scripting.html")); });
    on(ui->AboutZentrik1, [this] { frmAbout->exec(); });
    on(ui->Exit1, [this] { close(); });
    on(ui->mnuViewLog, [this] { viewLog(); });
    on(ui->comViewLog, [this] { viewLog(); });
    // Forced, and with the rows cleared first, so detached rows are dropped even when auto refresh
    // is off.
    on(ui->itmRefreshNow, [this] { RefreshTaskView(true, true); });
    connect(ui->itmViewToolbar, &QAction::toggled, ui->CoolBar1, &QWidget::setVisible);
    connect(ui->itmStatusbar, &QAction::toggled, ui->stbStatusBar, &QWidget::setVisible);
    on(ui->itmRecentMessages, [this] { toggleRecentMessages(); });
    on(ui->GeneralPreferences1, [this] { frmPrefs->exec(); });

    connect(ui->mnuFile, &QMenu::aboutToShow, this, [this] { mnuFileShow(); });
    connect(ui->lstProcesses, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& where) { popTaskListShow(where); });
    connect(ui->lstProcesses->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lstProcessesClick(); });
    // Each click sorts by the column's key in the current direction and then flips the direction,
    // so clicking the same header again reverses the order.
    connect(ui->lstProcesses->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { SortTaskView(sortKeyOfColumn(column), true); });
    connect(ui->edtFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->setFilterFixedString(text);
        // The filter may hide selected rows, so the buttons are set again from what selectedRows
        // still finds.
        lstProcessesClick();
    });
}

bool TfrmSettings::FormCreate() {
    // Everything below reads prefs_, so it is created first; until FormCreate runs, prefs_ is
    // null.
    prefs_ = std::make_unique<ZKPreferences>(*ports_.store, true, ports_.windows, ports_.macros);
    ZKPreferences& prefs = *prefs_;
    prefs.SetFlag(ZKFlag::KillSet, false);
    // Checked only once here; the File menu checks again each time it opens.
    const bool launcherFound = launcherRunning();
    if (!launcherFound)
        prefs.ReleaseFileLock(); // a lock left by a program that ended without freeing it
    ui->mnuStartLauncher->setEnabled(!launcherFound);
    ui->mnuProcessing->setChecked(prefs.GetFlag(ZKFlag::Processing));
    placeWindow();
    frmPrefs->setPreferences(&prefs, [this] { showScanTime(); });

    // Returns with the window hidden when no task file could be settled; nothing below runs then,
    // so there is no task list, no messages window, no server and no timer.
    if (!chooseTaskFile())
        return false;

    if (!launcherFound && prefs.WarnNoZentrik) {
        QMessageBox question(QMessageBox::Warning, QStringLiteral("Start Launcher?"),
                             QStringLiteral("Zentrik Launcher is not running.  Start it now?"),
                             QMessageBox::Yes | QMessageBox::No, this);
        question.setObjectName(QStringLiteral("StartLauncherQuestion"));
        if (question.exec() == QMessageBox::Yes)
            startProgram(ProgramFolder() + kLauncherProgram);
    }
    showScanTime();

    loadTaskList();
    model_->rows().sort(ByName, false); // key 0, descending: the start order
    // Forced, so the rows fill at start even with auto refresh off; the sort key is set just
    // before, so the refresh orders the rows by name.
    RefreshTaskView(false, true);
    fitColumnsOnFirstRun();

    // Until this line frmRecentMessages is null, which SystemExecuteMacro, FormDestroy and
    // toggleRecentMessages all check.
    frmRecentMessages = new TfrmRecentMessages(this);
    frmRecentMessages->setWindowFlag(Qt::Window);
    frmRecentMessages->setGeometry(prefs.StatusLogLeft, prefs.StatusLogTop, prefs.StatusLogWidth,
                                   prefs.StatusLogHeight);
    frmRecentMessages->setOnHidden([this] {
        // The mark is cleared only while this window is visible; a hide of the messages window
        // while this one is hidden leaves the mark, and with it the saved StatusLogOpen,
        // unchanged.
        if (isVisible())
            ui->itmRecentMessages->setChecked(false);
    });
    ui->itmRecentMessages->setChecked(prefs.StatusLogOpen);
    if (prefs.StatusLogOpen)
        frmRecentMessages->show();

    // The second callback posts each piece of work to this window's event queue, so macros run on
    // this object's thread after the current event has finished.
    if (ports_.server)
        listening_ = ports_.server->listen(
            "Settings", "System", [this](const std::string& macro) { SystemExecuteMacro(macro); },
            [this](std::function<void()> work) {
                QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
            });
    tmrScan.start();
    return true;
}

void TfrmSettings::placeWindow() {
    const ZKPreferences& prefs = *prefs_;
    resize(prefs.SettingsWidth, prefs.SettingsHeight);
    // If either stored coordinate is -1, the window is centred in the screen's available area
    // instead.
    if (prefs.SettingsTop == -1 || prefs.SettingsLeft == -1) {
        if (const QScreen* screen = this->screen()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    } else {
        move(prefs.SettingsLeft, prefs.SettingsTop);
    }
    // Maximised only after the normal size and position are set, so un-maximising returns the
    // window to them.
    if (prefs.SettingsMaxed)
        setWindowState(windowState() | Qt::WindowMaximized);
    ui->itmViewToolbar->setChecked(prefs.ShowToolbar);
    ui->CoolBar1->setVisible(prefs.ShowToolbar);
    ui->itmStatusbar->setChecked(prefs.ShowStatusbar);
    ui->stbStatusBar->setVisible(prefs.ShowStatusbar);
    const std::int32_t widths[] = {prefs.Column1, prefs.Column2, prefs.Column3,
                                   prefs.Column4, prefs.Column5, prefs.Column6};
    for (int column = 0; column < TaskTableModel::kColumns; ++column)
        ui->lstProcesses->header()->resizeSection(column, widths[column]);
}

// Until the user has set column widths of their own (the first run), the
// columns fit their texts in the desktop's font rather than the defaults.
void TfrmSettings::fitColumnsOnFirstRun() {
    if (!prefs_->FirstRun)
        return;
    QHeaderView* header = ui->lstProcesses->header();
    header->setResizeContentsPrecision(200); // the first rows, not thousands
    for (int column = 0; column < TaskTableModel::kColumns; ++column) {
        const int preferred = header->sectionSize(column);
        ui->lstProcesses->resizeColumnToContents(column);
        // A column can only grow: for example, a stored width of 120 with content of width 80
        // stays at 120, while content of width 150 widens it to 150.
        if (header->sectionSize(column) < preferred)
            header->resizeSection(column, preferred);
    }
}

bool TfrmSettings::chooseTaskFile() {
    ZKPreferences& prefs = *prefs_;
    const StartupTaskFile start = chooseStartupTaskFile(prefs.TaskFile, DataFolder());
    // Preferred means the stored task file is used unchanged and nothing is saved.
    if (start.choice == TaskFileChoice::Preferred)
        return true;
    // Any other choice brings its own path; with Ask, the path comes from the chooser and is empty
    // when the user cancelled.
    std::string chosen = start.path;
    if (start.choice == TaskFileChoice::Ask) {
        frmGetTaskFile->exec();
        chosen = frmGetTaskFile->chosenPath();
    }
    if (chosen.empty()) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("No task file."),
                        QStringLiteral("Zentrik cannot start without an active task file.  "
                                       "Zentrik will close."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("NoTaskFileMessage"));
        box.exec();
        hide();
        return false;
    }
    // Stored and saved at once, so the preferences on disk name the chosen file.
    prefs.TaskFile = chosen;
    prefs.Save();
    return true;
}

void TfrmSettings::showScanTime() {
    // For example, a ScanTime of 5 shows "Scan: Every 5 seconds".
    stbPanel0->setText(QStringLiteral("Scan: Every %1 seconds").arg(prefs_->ScanTime));
}

void TfrmSettings::setStatusPanel(int panel, const QString& text) {
    (panel == 0 ? stbPanel0 : stbPanel1)->setText(text);
}

void TfrmSettings::FormDestroy() {
    // Before FormCreate there are no preferences to store.
    if (!prefs_)
        return;
    ZKPreferences& prefs = *prefs_;
    prefs.FirstRun = false;
    prefs.SettingsMaxed = isMaximized();
    // While the window is maximised, normalGeometry gives the size and place to restore, so the
    // stored values never hold the maximised frame.
    const QRect normal = isMaximized() ? normalGeometry() : QRect(pos(), size());
    prefs.SettingsTop = normal.top();
    prefs.SettingsLeft = normal.left();
    prefs.SettingsWidth = normal.width();
    prefs.SettingsHeight = normal.height();
    // The messages window's place is stored only once that window exists; its open state comes
    // from the menu mark either way.
    if (frmRecentMessages) {
        prefs.StatusLogTop = frmRecentMessages->y();
        prefs.StatusLogLeft = frmRecentMessages->x();
        prefs.StatusLogWidth = frmRecentMessages->width();
        prefs.StatusLogHeight = frmRecentMessages->height();
    }
    prefs.StatusLogOpen = ui->itmRecentMessages->isChecked();
    const QHeaderView* header = ui->lstProcesses->header();
    std::int32_t* widths[] = {&prefs.Column1, &prefs.Column2, &prefs.Column3,
                              &prefs.Column4, &prefs.Column5, &prefs.Column6};
    for (int column = 0; column < TaskTableModel::kColumns; ++column)
        *widths[column] = header->sectionSize(column);
    prefs.ShowToolbar = ui->itmViewToolbar->isChecked();
    prefs.ShowStatusbar = ui->itmStatusbar->isChecked();
    prefs.Save();
}

void TfrmSettings::closeEvent(QCloseEvent* event) {
    event->accept();
    // Closing this window ends the whole program's event loop.
    QCoreApplication::quit();
}

bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->stbStatusBar && event->type() == QEvent::MouseButtonDblClick) {
        // The menu mark is flipped first because toggleRecentMessages shows or hides the window by
        // the mark; returning true consumes the double-click.
        ui->itmRecentMessages->setChecked(!ui->itmRecentMessages->isChecked());
        toggleRecentMessages();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The rows keep their selection, current row and scroll position across
// the refresh: they are found again by name.
void TfrmSettings::RefreshTaskView(bool clearRows, bool force) {
    const RunningNames running = readRunningNames(*ports_.store);
    // Without force, rows are refreshed only while auto refresh is checked.
    if (!force && !ui->mnuAutoRefresh->isChecked())
        return;
    QAbstractItemView* view = ui->lstProcesses;
    std::vector<std::string> selected;
    // The selection and the current row are kept as names, because the model reset below
    // invalidates every index.
    for (int row : selectedRows())
        selected.push_back(model_->rows().at(row).cells.name);
    const QModelIndex current = filter_->mapToSource(view->currentIndex());
    const std::string currentName =
        current.isValid() ? model_->rows().at(current.row()).cells.name : std::string();
    const int scroll = view->verticalScrollBar()->value();

    model_->beginChange();
    model_->rows().refresh(ZKTaskList_, running, clearRows, ports_.keyScan);
    model_->endChange();

    QItemSelection selection;
    // A name that is no longer shown gives row -1 and an invalid index, and a row hidden by the
    // filter also maps to an invalid index; both are skipped.
    for (const std::string& name : selected) {
        const int row = model_->rows().rowOfName(name);
        const QModelIndex index = filter_->mapFromSource(model_->index(row, 0));
        // The selection spans every column because selectedRows only counts rows in which all
        // columns are selected.
        if (row >= 0 && index.isValid())
            selection.select(index, index.siblingAtColumn(TaskTableModel::kColumns - 1));
    }
    // NoUpdate moves the current row without touching the selection, which is set on the next
    // line.
    if (const int row = model_->rows().rowOfName(currentName); row >= 0)
        view->selectionModel()->setCurrentIndex(filter_->mapFromSource(model_->index(row, 0)),
                                                QItemSelectionModel::NoUpdate);
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The scroll position is restored by value, so the same part of the list stays in view as long
    // as the row count has not changed.
    view->verticalScrollBar()->setValue(scroll);
    lstProcessesClick();
}

void TfrmSettings::ReloadTaskList() {
    loadTaskList();
    // Not forced: with auto refresh off, the rows keep their old texts until a forced refresh.
    RefreshTaskView(false, false);
}

// A file that cannot be read shows no tasks, and the status bar says why.
void TfrmSettings::loadTaskList() {
    ZKTaskList_.Clear();
    // The file name is always taken from the preferences, so a changed TaskFile takes effect at
    // this point.
    ZKTaskList_.FileName = prefs_->TaskFile;
    if (const TaskFileLoad loaded = ZKTaskList_.LoadFromFile(); !loaded.ok())
        stbPanel1->setText(QStringLiteral("The task file could not be read: %1")
                               .arg(QString::fromStdString(loaded.error.describe())));
}

void TfrmSettings::SortTaskView(int key, bool flipAfter) {
    QAbstractItemView* view = ui->lstProcesses;
    // The selection is kept by name as in RefreshTaskView, but the current row is not restored;
    // instead the view scrolls to the first row that is selected again.
    std::vector<std::string> selected;
    for (int row : selectedRows())
        selected.push_back(model_->rows().at(row).cells.name);
    model_->beginChange();
    model_->rows().sort(key, flipAfter);
    model_->endChange();
    QItemSelection selection;
    for (const std::string& name : selected) {
        // A name that is no longer found gives row -1, whose index is invalid and is skipped.
        const QModelIndex index =
            filter_->mapFromSource(model_->index(model_->rows().rowOfName(name), 0));
        if (index.isValid())
            selection.select(index, index.siblingAtColumn(TaskTableModel::kColumns - 1));
    }
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!selection.isEmpty())
        view->scrollTo(selection.indexes().front());
}

void TfrmSettings::GetTaskNames(std::vector<std::string>& names) const {
    // Replaces whatever the caller's vector held.
    names = model_->rows().taskNames();
}

void TfrmSettings::SystemExecuteMacro(const std::string& macro) {
    // Every reaction the macro carries is handled, in this order: refresh, message, reload, and
    // shutdown last, so the others have run before the program quits.
    const SettingsMacro reactions = parseSettingsMacro(macro);
    if (reactions.taskStart)
        RefreshTaskView(false, false);
    if (reactions.message) {
        // The message goes to the status bar and, once it exists, to the messages window.
        stbPanel1->setText(QString::fromStdString(*reactions.message));
        if (frmRecentMessages)
            frmRecentMessages->AddStatusMessage(QString::fromStdString(*reactions.message));
    }
    if (reactions.update)
        ReloadTaskList();
    if (reactions.shutdown)
        QCoreApplication::quit();
}

void TfrmSettings::tmrScanTimer() {
    ZKPreferences& prefs = *prefs_;
    const bool processing = prefs.GetFlag(ZKFlag::Processing);
    // On each scan the menu mark and the tool button follow the shared Processing flag, whatever
    // the user last clicked.
    ui->mnuProcessing->setChecked(processing);
    ui->comToggle->setIcon(toolIcon(processing ? ToolIcon::Pause : ToolIcon::Resume));
    ui->comToggle->setText(processing ? QStringLiteral("Pause") : QStringLiteral("Resume"));
    ui->comToggle->setToolTip(processing ? QStringLiteral("Stop All Zentrik Processing")
                                         : QStringLiteral("Resume All Zentrik Processing"));
    if (prefs.GetFlag(ZKFlag::ZentrikChange)) {
        // The timer is stopped across the reload and restarted afterwards, which begins a full
        // interval again; the flag is cleared only after the reload.
        tmrScan.stop();
        ReloadTaskList();
        prefs.SetFlag(ZKFlag::ZentrikChange, false);
        tmrScan.start();
    }
}

bool TfrmSettings::launcherRunning() const {
    // Without a window port, no launcher is ever found.
    return ports_.windows && ports_.windows->windowExists(kLauncherClass, kLauncherCaption);
}

void TfrmSettings::startProgram(const std::string& program,
                                const std::vector<std::string>& arguments) {
    if (!ports_.processes)
        return;
    StartRequest request;
    request.program = program;
    request.arguments = arguments;
    // Programs start in ProgramFolder(), and the text of any failure goes to the status bar.
    request.workingFolder = ProgramFolder();
    std::string error;
    if (!ports_.processes->start(request, error))
        stbPanel1->setText(QString::fromStdString(error));
}

void TfrmSettings::openHelpPage(const QString& page, const QString& anchor) {
    // Help pages are local files under ProgramFolder() plus "help/"; an anchor becomes the URL
    // fragment, as in index.html#Welcome.
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(ProgramFolder()) + "help/" + page);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    QDesktopServices::openUrl(url);
}

// "LAUNCH: " names the launcher as the service application, so a launcher
// that is not running is started and asked again.
void TfrmSettings::sendToLauncher(const std::string& macro, bool startLauncher) {
    if (!ports_.macros)
        return;
    MacroOptions options;
    // The call does not wait for the macro to finish.
    options.wait = false;
    if (startLauncher)
        options.serviceApplication = ProgramFolder() + kLauncherProgram;
    ports_.macros->executeMacro("Zentrik", "System", macro, options);
}

void TfrmSettings::showOutcome(int outcome, const std::string& taskName) {
    const std::string text = describeOutcome(static_cast<EditOutcome>(outcome), taskName);
    // Outcomes that have no text leave the status bar unchanged.
    if (!text.empty())
        stbPanel1->setText(QString::fromStdString(text));
}

std::vector<int> TfrmSettings::selectedRows() const {
    // The pairs are sorted by view row, so the result lists model rows in the order the user sees
    // them; rows the filter cannot map (-1) are dropped.
    std::vector<std::pair<int, int>> rows; // view row, model row
    for (const QModelIndex& index : ui->lstProcesses->selectionModel()->selectedRows())
        rows.emplace_back(index.row(), filter_->mapToSource(index).row());
    std::sort(rows.begin(), rows.end());
    std::vector<int> out;
    for (const auto& [viewRow, modelRow] : rows)
        if (modelRow >= 0)
            out.push_back(modelRow);
    return out;
}

int TfrmSettings::firstSelectedRow() const {
    const std::vector<int> rows = selectedRows();
    // The topmost selected row in the view, or -1 when nothing is selected.
    return rows.empty() ? -1 : rows.front();
}

std::string TfrmSettings::selectedName() const {
    const int row = firstSelectedRow();
    return row < 0 ? std::string() : model_->rows().at(row).cells.name;
}

bool TfrmSettings::selectedRowDetached() const {
    const int row = firstSelectedRow();
    // A detached row has no task behind it.
    return row >= 0 && !model_->rows().at(row).task;
}

bool TfrmSettings::selectedRowRunning() const {
    const int row = firstSelectedRow();
    // Whether a task is running is judged from the status text its row shows.
    return row >= 0 && model_->rows().at(row).cells.status == "Running";
}

void TfrmSettings::lstProcessesClick() {
    const bool any = firstSelectedRow() >= 0;
    for (QAction* a : {ui->comLaunch, ui->comProperties, ui->comDelete})
        a->setEnabled(any);
    const bool running = any && selectedRowRunning();
    // The button's text doubles as its state: launchOrStop reads it to choose between launching
    // and stopping.
    ui->comLaunch->setText(running ? QStringLiteral("Stop") : QStringLiteral("Run"));
    ui->comLaunch->setToolTip(running ? QStringLiteral("Stop Selected Task")
                                      : QStringLiteral("Run Selected Task"));
    ui->comLaunch->setIcon(toolIcon(running ? ToolIcon::Stop : ToolIcon::Run));
}

void TfrmSettings::mnuFileShow() {
    // Enabled states are worked out each time the File menu opens, from the current selection and
    // from whether a launcher is running now.
    const bool any = firstSelectedRow() >= 0;
    const bool running = any && selectedRowRunning();
    ui->mnuStartLauncher->setEnabled(!launcherRunning());
    ui->mnuDeleteTask->setEnabled(any);
    ui->mnuTaskProperties->setEnabled(any);
    // Launch is offered only for a task that is not running, and End Task only for one that is.
    ui->mnuLaunch->setEnabled(any && !running);
    ui->mnuEndTask->setEnabled(running);
    ui->mnuClone->setEnabled(any);
    ui->mnuStatus->setEnabled(any);
}

void TfrmSettings::popTaskListShow(const QPoint& where) {
    // The tool buttons are set first so they match the selection the popup will act on.
    lstProcessesClick();
    const bool any = firstSelectedRow() >= 0;
    for (QAction* a : {ui->itmCopy, ui->itmProperties, ui->itmDelete, ui->itmToggle})
        a->setEnabled(any);
    // The point arrives in viewport coordinates.
    popTaskList->popup(ui->lstProcesses->viewport()->mapToGlobal(where));
}

void TfrmSettings::launchOrStop() {
    if (firstSelectedRow() < 0)
        return;
    // "Run" sends LAUNCH, which may start the launcher; "Stop" sends KILL only when a launcher is
    // running, and does nothing otherwise.
    if (ui->comLaunch->text() == QStringLiteral("Run"))
        sendToLauncher("LAUNCH: " + selectedName(), true);
    else if (launcherRunning())
        sendToLauncher("KILL: " + selectedName(), false);
}

void TfrmSettings::endSelectedTask() {
    if (firstSelectedRow() >= 0 && launcherRunning())
        sendToLauncher("KILL: " + selectedName(), false);
}

void TfrmSettings::confirmDelete() {
    if (firstSelectedRow() < 0)
        return;
    QMessageBox question(QMessageBox::Warning, QStringLiteral("Delete Task?"),
                         QStringLiteral("Are you sure you wish to delete this task?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    question.setObjectName(QStringLiteral("DeleteQuestion"));
    if (question.exec() == QMessageBox::Yes)
        DeleteSelectedTask();
}

void TfrmSettings::DeleteSelectedTask() {
    // Acts on the first selected row only, even when several rows are selected.
    const std::string name = selectedName();
    if (name.empty())
        return;
    const EditOutcome outcome = deleteTask(ZKTaskList_, *prefs_, name);
    showOutcome(static_cast<int>(outcome), name);
    // A Locked outcome leaves the rows as they were; any other outcome rebuilds them from cleared
    // rows, so a deleted task's row disappears.
    if (outcome != EditOutcome::Locked)
        RefreshTaskView(true, true);
}

void TfrmSettings::CopyTask() {
    const std::string name = selectedName();
    if (name.empty())
        return;
    // The scan timer is stopped for the copy and started again afterwards, which restarts its
    // interval.
    tmrScan.stop();
    const EditOutcome outcome = copyTask(ZKTaskList_, *prefs_, name);
    showOutcome(static_cast<int>(outcome), name);
    if (outcome != EditOutcome::Locked)
        RefreshTaskView(true, true);
    tmrScan.start();
}

void TfrmSettings::ToggleTaskActive() {
    const int row = firstSelectedRow();
    if (row < 0)
        return;
    const std::string name = model_->rows().at(row).cells.name;
    bool active = false;
    const EditOutcome outcome = toggleTaskActive(ZKTaskList_, *prefs_, name, &active);
    showOutcome(static_cast<int>(outcome), name);
    // Only a Done outcome changes the status the row shows.
    if (outcome != EditOutcome::Done)
        return;
    // The lock's reload replaced the task objects: the row shows its new state.
    const int shown = model_->rows().rowOfName(name);
    // A Running or Holding status stays shown; otherwise the row shows Active or Inactive, taken
    // from the new state the toggle reported.
    if (shown >= 0 && model_->rows().at(shown).cells.status != "Running" &&
        model_->rows().at(shown).cells.status != "Holding") {
        model_->rows().setStatus(shown, active ? "Active" : "Inactive");
        model_->rowTextChanged(shown);
    }
}

void TfrmSettings::popToggleTask() {
    tmrScan.stop();
    // A detached row has no task to toggle, so the rows are rebuilt instead.
    if (selectedRowDetached())
        RefreshTaskView(true, true);
    else
        ToggleTaskActive();
    tmrScan.start();
}

bool TfrmSettings::renameRow(int row, const std::string& newName) {
    const std::string oldName = model_->rows().at(row).cells.name;
    // The new name is checked before anything is renamed, and only a Done check goes on to
    // renameTask.
    EditOutcome outcome = checkNewName(ZKTaskList_, oldName, newName);
    if (outcome == EditOutcome::Done)
        outcome = renameTask(ZKTaskList_, *prefs_, oldName, newName);
    if (outcome == EditOutcome::EmptyName || outcome == EditOutcome::DuplicateName) {
        // Told once the editor has closed, not from inside its commit.
        const QString text = QString::fromStdString(describeOutcome(outcome, newName));
        QTimer::singleShot(0, this, [this, text] {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Rename Task"), text,
                            QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("RenameRefused"));
            box.exec();
        });
        // Returning false keeps the editor's text from reaching the row.
        return false;
    }
    showOutcome(static_cast<int>(outcome), oldName);
    // Other refusals are reported in the status bar under the old name; returning true lets
    // setData write the new name.
    return outcome == EditOutcome::Done;
}

void TfrmSettings::showProperties(bool onlyOne) {
    const std::vector<int> rows = selectedRows();
    // The tool button needs exactly one selected row, while the menu, the popup and a double-click
    // accept any non-empty selection.
    if (onlyOne && rows.size() != 1) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Select One Task"),
                        QStringLiteral("Please select only one task to view its properties."),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("SelectOneTask"));
        box.exec();
        return;
    }
    if (rows.empty())
        return;
    stbPanel1->setText(QStringLiteral("Task properties cannot be edited in this version."));
}

void TfrmSettings::showNewTask(bool /*modal*/) {
    // Both kinds of new-task command only report in the status bar.
    stbPanel1->setText(QStringLiteral("New tasks cannot be created in this version."));
}

void TfrmSettings::toggleProcessing() {
    if (!launcherRunning())
        return; // the next scan sets the mark back from "Processing"
    // The command follows the mark as it is now, which the click has already flipped.
    sendToLauncher(ui->mnuProcessing->isChecked() ? "STARTPROCESSING" : "STOPPROCESSING", false);
}

void TfrmSettings::openScript() {
    if (opgGet->exec() != QDialog::Accepted || opgGet->selectedFiles().isEmpty())
        return;
    // The chosen script is passed to the editor as its only argument.
    startProgram(ProgramFolder() + kEditorProgram, {opgGet->selectedFiles().front().toStdString()});
}

void TfrmSettings::viewLog() {
    std::string error;
    // The log file is opened as a document with DataFolder() passed alongside, and any error goes
    // to the status bar.
    if (ports_.processes && !ports_.processes->openDocument(prefs_->LogFile, DataFolder(), error))
        stbPanel1->setText(QString::fromStdString(error));
}

void TfrmSettings::toggleRecentMessages() {
    if (!frmRecentMessages)
        return;
    // Shown or hidden to match the menu mark.
    frmRecentMessages->setVisible(ui->itmRecentMessages->isChecked());
}

} // namespace zk::settings
