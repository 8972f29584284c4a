/*
 * Joins a ScriptEditor to a basic::ScriptControl and adds the debugger panes, the menus and the
 * checks as you type. Each edit copies the whole text into the control and restarts a short timer;
 * when it fires, a syntax check runs on a one-thread pool, and only the newest check's result
 * fills the problems list and the editor's error mark. Breakpoints live as editor markers, and
 * syncBreakpoints brings the control in line with them. Conditions are kept by marker handle on
 * the UI thread and copied, by line and under mutex_, for the script thread. The control's stop,
 * resume and error events are queued onto the UI thread, except the condition test, which runs
 * where the stop happens. A timer polls Run() to notice when a run ends, and the stopped state
 * drives the call stack, watches, hover values and immediate window.
 */
#include "ide/TBasicEngineControl.h"

#include "ide/HelpPages.h"
#include "ide/ScriptEditor.h"
#include "ide/core/SyntaxCheck.h"
#include "ui_TBasicEngineControl.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QStringListModel>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <Qsci/qsciprinter.h>

namespace zk::ide {

namespace {

// How long typing must pause before the script is checked again.
constexpr int kCheckDelayMs = 300;
// How often a run is looked at while it goes.
constexpr int kRunPollMs = 100;

// QString::fromStdString reads the bytes as UTF-8, matching the toStdString calls that send text
// the other way.
QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// editor_ is created without a parent and is adopted by the layout in the body; the timers and the
// pool are children of this widget.
TBasicEngineControl::TBasicEngineControl(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TBasicEngineControl>()), editor_(new ScriptEditor),
      runWatch_(new QTimer(this)), checkDelay_(new QTimer(this)), checks_(new QThreadPool(this)) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("xBasicEngine"));
    ui_->layEditor->addWidget(editor_);
    // The first pane of the splitter gets four parts of any extra space for the second pane's one.
    ui_->splMain->setStretchFactor(0, 4);
    ui_->splMain->setStretchFactor(1, 1);
    ui_->lstCallStack->header()->setStretchLastSection(true);
    control_.SetDebugging(true);
    buildMenus();

    runWatch_->setInterval(kRunPollMs);
    // Polling is how the end of a run is found: once Run() reads 0, runEnded stops this timer and
    // clears the debugger panes.
    connect(runWatch_, &QTimer::timeout, this, [this] {
        if (control_.Run() == 0)
            runEnded();
    });
    // With one thread, and with startCheck clearing what has not begun, at most one check runs and
    // at most one more waits.
    checks_->setMaxThreadCount(1);
    // Single-shot and restarted by every edit, so a check starts 300 ms after the last edit: edits
    // at 0, 100 and 200 ms give one check at 500 ms.
    checkDelay_->setSingleShot(true);
    checkDelay_->setInterval(kCheckDelayMs);
    connect(checkDelay_, &QTimer::timeout, this, [this] { startCheck(); });

    connect(editor_, &QsciScintilla::textChanged, this, [this] { codeEdited(); });
    // Both signals copy the selection into the control, since a caret move without a selection
    // emits only cursorPositionChanged.
    connect(editor_, &QsciScintilla::selectionChanged, this, [this] { selectionMoved(); });
    connect(editor_, &QsciScintilla::cursorPositionChanged, this,
            [this](int, int) { selectionMoved(); });
    // Each toggle in the editor also drops the conditions of breakpoints that are gone and
    // publishes the rest.
    editor_->onBreakpointToggled = [this](int) { syncBreakpoints(); };
    editor_->hoverValue = [this](const QString& word) -> QString {
        // frames_ is empty after runEnded, so a stale frame_ is caught here as well as a run that
        // is not stopped.
        if (!stopped_ || frame_ >= int(frames_.size()))
            return {};
        // Only variables: evaluating a word could call a procedure.
        for (const basic::LocalInfo& local : frames_[size_t(frame_)].locals)
            if (QString::compare(fromStd(local.name), word, Qt::CaseInsensitive) == 0)
                return fromStd(local.value);
        return {};
    };

    // Events of the control: the script thread's ones come to the UI thread.
    control_.OnErrorAlert = [this](const std::string& text) {
        // The text is copied into the lambda, so the queued call does not rely on the caller's
        // string once this returns.
        QMetaObject::invokeMethod(
            this, [this, t = fromStd(text)] { errorAlert(t); }, Qt::QueuedConnection);
    };
    control_.OnStopped = [this](const basic::StopInfo& stop) {
        // This runs on the thread that raised the stop, before anything reaches the UI; a
        // breakpoint whose condition is false is resumed at once, so the user never sees it stop.
        if (!conditionHolds(stop)) {
            control_.Resume();
            return;
        }
        QMetaObject::invokeMethod(
            this, [this, stop] { showStopped(stop); }, Qt::QueuedConnection);
    };
    // The run may be stopped again before this queued call arrives; each event is handled in the
    // order it was posted.
    control_.OnResumed = [this] {
        QMetaObject::invokeMethod(
            this, [this] { showResumed(); }, Qt::QueuedConnection);
    };
    // Forwarded directly, with no queued hop, on whatever thread the control raises it.
    control_.OnFileExit = [this] {
        if (OnFileExit)
            OnFileExit();
    };

    connect(ui_->lstCallStack, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                if (!item)
                    return;
                // A click on a local selects its child row, so the walk up finds the frame row it
                // belongs to.
                while (item->parent())
                    item = item->parent();
                // frame_ is the frame that the watches, the immediate window and hover values use.
                frame_ = ui_->lstCallStack->indexOfTopLevelItem(item);
                refreshWatches();
            });
    connect(ui_->edtWatch, &QLineEdit::returnPressed, this, [this] {
        const QString expression = ui_->edtWatch->text().trimmed();
        if (expression.isEmpty())
            return;
        // The id is kept only when the box is checked, so markStopOnChange can flag that watch's
        // row.
        const int id =
            control_.AddWatch(expression.toStdString(), ui_->chkStopOnChange->isChecked());
        if (ui_->chkStopOnChange->isChecked())
            stopOnChange_.insert(id);
        ui_->edtWatch->clear();
        refreshWatches();
    });
    connect(ui_->comRemoveWatch, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = ui_->lstWatches->currentItem()) {
            // The id was stored in column 0's UserRole by refreshWatches.
            control_.RemoveWatch(item->data(0, Qt::UserRole).toInt());
            stopOnChange_.erase(item->data(0, Qt::UserRole).toInt());
            refreshWatches();
        }
    });
    connect(ui_->edtImmediate, &QLineEdit::returnPressed, this, [this] { immediate(); });
    ui_->edtImmediate->installEventFilter(this);
    // The list behind this completer is filled by refreshStack with the locals' names.
    ui_->edtImmediate->setCompleter(new QCompleter(new QStringListModel(this), this));
    ui_->edtImmediate->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    connect(ui_->lstProblems, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int line = item->data(Qt::UserRole).toInt();
        const int column = item->data(Qt::UserRole + 1).toInt();
        if (line > 0) {
            editor_->setCursorPosition(line - 1, qMax(0, column - 1));
            editor_->setFocus();
        }
    });
    // A single click is passed on as an activation, so it jumps to the error as well.
    connect(ui_->lstProblems, &QListWidget::itemClicked, ui_->lstProblems,
            &QListWidget::itemActivated);
    // Gives the watch list its starting content while nothing is stopped.
    refreshWatches();
}

TBasicEngineControl::~TBasicEngineControl() {
    // Pending checks are dropped, and the running one is waited for, because its task posts back
    // to this object.
    checks_->clear();
    checks_->waitForDone();
    // The run is then ended and waited for, before the members that the control's callbacks touch
    // are destroyed.
    control_.SetRun(0);
    control_.Wait();
}

QString TBasicEngineControl::Code() const {
    return editor_->text();
}

void TBasicEngineControl::SetCode(const QString& code) {
    editor_->setText(code); // the control follows through codeEdited
}

QString TBasicEngineControl::FileName() const {
    return fromStd(control_.FileName());
}

void TBasicEngineControl::SetFileName(const QString& name) {
    // The current file's markers are handed off first, under its old name, before the control
    // loads the new file.
    keepBreakpoints();
    const std::string before = control_.Code();
    control_.SetFileName(name.toStdString());
    std::optional<std::set<int>> kept;
    if (keptBreakpoints)
        kept = keptBreakpoints(control_.codeFileName());
    // Unchanged text with nothing kept for the new name is taken as a save under another name; new
    // text, or kept breakpoints, reload the editor.
    if (control_.Code() == before && !kept) {
        // The same text under a new name (Save As): the editor, its undo and its breakpoints
        // stay as they are.
        syncBreakpoints();
        return;
    }
    pullFromControl();
    // Markers are replaced by the kept set, or cleared, and syncBreakpoints then makes the control
    // match.
    editor_->setBreakpointLines(kept.value_or(std::set<int>{}));
    syncBreakpoints();
}

void TBasicEngineControl::keepBreakpoints() {
    // The key is codeFileName, the same name that syncBreakpoints and keptBreakpoints use.
    const std::string file = control_.codeFileName();
    // An untitled script has no file to keep them with.
    if (onKeepBreakpoints && !control_.FileName().starts_with('?'))
        onKeepBreakpoints(file, editor_->breakpointLines());
}

QsciPrinter* TBasicEngineControl::printer() {
    // Made on first use and kept, so Print Setup and Print share one printer.
    if (!printer_)
        printer_ = std::make_unique<QsciPrinter>();
    return printer_.get();
}

QString TBasicEngineControl::HiddenCode() const {
    return fromStd(control_.HiddenCode());
}

void TBasicEngineControl::SetHiddenCode(const QString& code) {
    control_.SetHiddenCode(code.toStdString());
    // The hidden code takes part in the check, so it is checked at once, without the typing delay.
    startCheck();
}

int TBasicEngineControl::SelStart() const {
    return control_.SelStart();
}

void TBasicEngineControl::SetSelStart(int start) {
    // The editor is set from the values read back from the control, not from the argument. The
    // selectionChanged this causes writes the same values back through selectionMoved.
    control_.SetSelStart(start);
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, long(control_.SelStart()),
                           long(control_.SelStart() + control_.SelLength()));
}

int TBasicEngineControl::SelLength() const {
    return control_.SelLength();
}

void TBasicEngineControl::SetSelLength(int length) {
    control_.SetSelLength(length);
    editor_->SendScintilla(QsciScintilla::SCI_SETSEL, long(control_.SelStart()),
                           long(control_.SelStart() + control_.SelLength()));
}

QString TBasicEngineControl::ErrorText() const {
    return fromStd(control_.ErrorText());
}

void TBasicEngineControl::AddExtension(const std::string& name,
                                       zk::om::Ref<zk::om::IDispatch> object) {
    control_.AddExtension(name, std::move(object));
}

bool TBasicEngineControl::RunFile(const QString& path) {
    const bool started = control_.RunFile(path.toStdString());
    // Polling starts only when the control reports that the run began.
    if (started)
        runWatch_->start();
    return started;
}

void TBasicEngineControl::ExecuteMenuCommand(int command) {
    // inOverride_ keeps the hook from running again when the handler calls ExecuteMenuCommand
    // itself: the inner call does the command directly.
    if (!inOverride_ && OnOverrideMenuCommand) {
        bool cancel = false;
        inOverride_ = true;
        OnOverrideMenuCommand(command, cancel);
        inOverride_ = false;
        if (cancel)
            return;
    }
    switch (command) {
    case basic::menu::ToggleBreakpoint: {
        // getCursorPosition is 0-based and toggleBreakpointAt is 1-based, hence the +1. The
        // control learns of the toggle through onBreakpointToggled.
        int line = 0, index = 0;
        editor_->getCursorPosition(&line, &index);
        editor_->toggleBreakpointAt(line + 1);
        return;
    }
    case basic::menu::New:
        // The control is reset only after the user agrees, or has saved, so unsaved text is never
        // dropped.
        if (!confirmDiscard())
            return;
        control_.ExecuteMenuCommand(command);
        pullFromControl();
        // syncBreakpoints with no markers also removes the control's breakpoints for the new file
        // name.
        editor_->setBreakpointLines({});
        syncBreakpoints();
        return;
    case basic::menu::Start:
    case basic::menu::StepInto:
    case basic::menu::StepOver:
    case basic::menu::StepOut:
    case basic::menu::RunToCursor:
        // The control gets the current markers before any run or step, since they may have moved
        // with edits.
        syncBreakpoints();
        // Only a fresh start clears the old problems; continuing a stopped run keeps them.
        if (control_.Run() == 0) {
            ui_->lstProblems->clear();
            editor_->setError(0, 0, {});
        }
        control_.ExecuteMenuCommand(command);
        // Polling starts only if the command left a run going.
        if (control_.Run() != 0)
            runWatch_->start();
        return;
    case basic::menu::Print: {
        QPrintDialog dialog(printer(), this);
        dialog.setObjectName(QStringLiteral("dlgPrint"));
        // Only an accepted dialog prints; the editor's text is printed with the printer's current
        // settings.
        if (dialog.exec() == QDialog::Accepted)
            printer()->printRange(editor_);
        return;
    }
    case basic::menu::PrintSetup: {
        QPageSetupDialog dialog(printer(), this);
        dialog.setObjectName(QStringLiteral("dlgPrintSetup"));
        dialog.exec();
        return;
    }
    default:
        // Pause, End, Save, File Exit. A script is one module: the new-module commands have
        // nothing to do.
        control_.ExecuteMenuCommand(command);
        return;
    }
}

int TBasicEngineControl::Shutdown() {
    // With no run going, the answer is whether unsaved changes may be dropped: 0 yes, 1 no.
    if (control_.Run() != 0)
        return control_.Shutdown(); // -1: asked to stop, ask again later
    return confirmDiscard() ? 0 : 1;
}

bool TBasicEngineControl::confirmDiscard() {
    if (!control_.Changed())
        return true;
    const QString name = control_.FileName().starts_with('?')
                             ? QStringLiteral("the untitled script")
                             : QStringLiteral("\"%1\"").arg(FileName());
    QMessageBox box(QMessageBox::Question, QApplication::applicationName(),
                    QStringLiteral("Save the changes to %1?").arg(name),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("msgSaveChanges"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        // The save goes through ExecuteMenuCommand, so the host's override hook sees it too; the
        // result is read from Changed afterwards.
        ExecuteMenuCommand(basic::menu::Save);
        return !control_.Changed(); // not saved (cancelled, failed): nothing is dropped
    case QMessageBox::No:
        return true;
    // Cancel, or closing the box, keeps the script as it is.
    default:
        return false;
    }
}

void TBasicEngineControl::setBreakpointCondition(int line, const QString& condition) {
    // Conditions are kept by marker handle, not by line, so they follow their breakpoint while
    // lines are inserted or removed.
    const int handle = editor_->breakpointHandleAt(line);
    // A line with no breakpoint gets no condition.
    if (handle < 0)
        return;
    // Blank text makes the breakpoint unconditional; any other text is stored trimmed.
    if (condition.trimmed().isEmpty())
        conditions_.erase(handle);
    else
        conditions_[handle] = condition.trimmed();
    publishConditions();
}

void TBasicEngineControl::publishConditions() {
    // The script thread reads liveConditions_ in conditionHolds, so it is rebuilt only under the
    // lock.
    std::lock_guard lock(mutex_);
    liveConditions_.clear();
    // Each condition at the line its breakpoint has moved to.
    for (const auto& [handle, text] : conditions_)
        if (const int line = editor_->lineOfBreakpoint(handle); line > 0)
            liveConditions_[line] = text.toStdString();
}

void TBasicEngineControl::buildMenus() {
    QMenu* edit = new QMenu(QStringLiteral("&Edit"), this);
    edit->setObjectName(QStringLiteral("mnuEdit"));
    // Each action is also added to this widget, and with this context its key works only while the
    // focus is inside the control.
    auto editAction = [&](const char* name, const QString& text, const QKeySequence& key,
                          auto slot) {
        QAction* a = edit->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, editor_, slot);
        addAction(a);
    };
    editAction("itmUndo", QStringLiteral("&Undo"), QKeySequence::Undo, &QsciScintilla::undo);
    editAction("itmRedo", QStringLiteral("&Redo"), QKeySequence::Redo, &QsciScintilla::redo);
    edit->addSeparator();
    editAction("itmCut", QStringLiteral("Cu&t"), QKeySequence::Cut, &QsciScintilla::cut);
    editAction("itmCopy", QStringLiteral("&Copy"), QKeySequence::Copy, &QsciScintilla::copy);
    editAction("itmPaste", QStringLiteral("&Paste"), QKeySequence::Paste, &QsciScintilla::paste);
    editAction("itmSelectAll", QStringLiteral("Select &All"), QKeySequence::SelectAll,
               &QsciScintilla::selectAll);
    edit->addSeparator();
    QAction* complete = edit->addAction(QStringLiteral("Complete &Word"));
    complete->setObjectName(QStringLiteral("itmCompleteWord"));
    complete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    // Ctrl+Space shows the list that the editor builds for the caret.
    connect(complete, &QAction::triggered, editor_, [this] { editor_->showCompletions(); });
    addAction(complete);

    QMenu* run = new QMenu(QStringLiteral("&Run"), this);
    run->setObjectName(QStringLiteral("mnuRun"));
    addCommand(run, "itmStart", QStringLiteral("&Start / Continue"), Qt::Key_F5,
               basic::menu::Start);
    addCommand(run, "itmPause", QStringLiteral("&Pause"), QKeySequence(Qt::CTRL | Qt::Key_Pause),
               basic::menu::Pause);
    addCommand(run, "itmEnd", QStringLiteral("&End"), QKeySequence(), basic::menu::End);
    run->addSeparator();
    addCommand(run, "itmStepInto", QStringLiteral("Step &Into"), Qt::Key_F8, basic::menu::StepInto);
    addCommand(run, "itmStepOver", QStringLiteral("Step &Over"),
               QKeySequence(Qt::SHIFT | Qt::Key_F8), basic::menu::StepOver);
    addCommand(run, "itmStepOut", QStringLiteral("Step O&ut"),
               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8), basic::menu::StepOut);
    addCommand(run, "itmRunToCursor", QStringLiteral("Run to &Cursor"),
               QKeySequence(Qt::CTRL | Qt::Key_F8), basic::menu::RunToCursor);
    run->addSeparator();
    addCommand(run, "itmToggleBreakpoint", QStringLiteral("Toggle &Breakpoint"), Qt::Key_F9,
               basic::menu::ToggleBreakpoint);
    // The condition is asked for at the caret's line.
    QAction* condition = run->addAction(QStringLiteral("Breakpoint Con&dition..."));
    condition->setObjectName(QStringLiteral("itmBreakpointCondition"));
    connect(condition, &QAction::triggered, this, [this] {
        int line = 0, index = 0;
        editor_->getCursorPosition(&line, &index);
        bool ok = false;
        // A line with no breakpoint gives handle -1, which is never a key, so the dialog starts
        // empty.
        const auto it = conditions_.find(editor_->breakpointHandleAt(line + 1));
        const QString text = QInputDialog::getText(
            this, QStringLiteral("Breakpoint Condition"),
            QStringLiteral("Stop at line %1 only when this is true (empty: always):").arg(line + 1),
            QLineEdit::Normal, it != conditions_.end() ? it->second : QString(), &ok);
        // Cancel changes nothing, not even the breakpoint.
        if (!ok)
            return;
        if (!editor_->breakpointLines().contains(line + 1))
            editor_->toggleBreakpointAt(line + 1);
        setBreakpointCondition(line + 1, text);
    });
    QMenu* help = new QMenu(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* reference = help->addAction(QStringLiteral("Language &Reference"));
    reference->setObjectName(QStringLiteral("itmHelpWord"));
    reference->setShortcut(Qt::Key_F1);
    reference->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(reference, &QAction::triggered, this, [this] {
        // The reference's entries are anchored by the word in lower case.
        openHelp(QString::fromLatin1(kLanguageReferencePage), editor_->wordAtCaret().toLower());
    });
    addAction(reference);
    addCommand(help, "itmAbout", QStringLiteral("&About..."), QKeySequence(), basic::menu::About);
    // Returned in this order by menus() for the host's menu bar.
    menus_ = {edit, run, help};
}

QAction* TBasicEngineControl::addCommand(QMenu* menu, const char* name, const QString& text,
                                         const QKeySequence& key, int command) {
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    // The keys work wherever the focus is in the window, the panes included.
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, command] { ExecuteMenuCommand(command); });
    addAction(a);
    return a;
}

void TBasicEngineControl::codeEdited() {
    // Set while pullFromControl loads the editor from the control, so that text is not copied
    // straight back.
    if (syncing_)
        return;
    // The whole text is copied on each change, and the check is delayed again.
    control_.SetCode(editor_->text().toStdString());
    checkDelay_->start();
}

void TBasicEngineControl::selectionMoved() {
    if (syncing_)
        return;
    // Scintilla's positions are in bytes, as the control's selection is: a selection from byte 4
    // to byte 9 gives start 4, length 5.
    const int start = int(editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONSTART));
    const int end = int(editor_->SendScintilla(QsciScintilla::SCI_GETSELECTIONEND));
    control_.SetSelStart(start);
    control_.SetSelLength(end - start);
}

void TBasicEngineControl::pullFromControl() {
    // The signals from setText are silenced, so they change neither the control's text nor its
    // selection.
    syncing_ = true;
    editor_->setText(fromStd(control_.Code()));
    // The loaded text is the editor's unmodified state.
    editor_->setModified(false);
    syncing_ = false;
    // A newly loaded text has no current statement; it is checked at once, without the typing
    // delay.
    editor_->setCurrentLine(0);
    startCheck();
}

void TBasicEngineControl::syncBreakpoints() {
    const std::string file = control_.codeFileName();
    std::set<int> wanted = editor_->breakpointLines();
    // Control breakpoints in other files are left alone; a line in both sets is removed from
    // wanted, since it needs no change.
    for (const auto& [bpFile, line] : control_.Breakpoints()) {
        if (bpFile != file)
            continue;
        if (!wanted.erase(line))
            control_.ToggleBreakpoint(file, line); // no longer marked
    }
    // What is left in wanted is marked in the editor but unknown to the control. With markers {3,
    // 8} and control {3, 5}, 5 is turned off and 8 on.
    for (int line : wanted)
        control_.ToggleBreakpoint(file, line);
    // A condition goes with its breakpoint.
    std::erase_if(conditions_,
                  [&](const auto& entry) { return editor_->lineOfBreakpoint(entry.first) == 0; });
    publishConditions();
}

void TBasicEngineControl::startCheck() {
    // The number is taken before clearing, so a result from any earlier check is ignored when it
    // arrives.
    const int generation = ++checkGeneration_;
    // Checks that have not begun are out of date now.
    checks_->clear();
    // The file, text and hidden code are copied into the task, so the worker never reads the
    // control while the UI thread changes it.
    checks_->start([this, generation, file = control_.codeFileName(), source = control_.Code(),
                    hidden = control_.HiddenCode()] {
        // An empty result means no problem, which clears the list and the editor's mark.
        auto report = checkScript(file, source, hidden);
        // The control waits for its checks before it goes, so `this` is alive here.
        QMetaObject::invokeMethod(
            this,
            [this, generation, report = std::move(report)] {
                // Only the newest check counts: the text has changed since the others.
                if (generation == checkGeneration_)
                    showProblem(report ? &*report : nullptr);
            },
            Qt::QueuedConnection);
    });
}

void TBasicEngineControl::showProblem(const basic::ErrorReport* report) {
    // At most one problem is shown, the first one a check reports.
    ui_->lstProblems->clear();
    if (!report) {
        editor_->setError(0, 0, {});
        return;
    }
    const QString message = fromStd(report->message);
    editor_->setError(report->line, report->column, message);
    auto* item = new QListWidgetItem(
        QStringLiteral("Line %1, column %2: %3").arg(report->line).arg(report->column).arg(message),
        ui_->lstProblems);
    // Kept 1-based, for the jump made when the item is activated.
    item->setData(Qt::UserRole, report->line);
    item->setData(Qt::UserRole + 1, report->column);
    item->setIcon(QIcon::fromTheme(QStringLiteral("dialog-error")));
}

void TBasicEngineControl::errorAlert(const QString& text) {
    const basic::ErrorReport report = control_.lastErrorReport();
    // A compile error in this script goes to the problems tab and the caret, and the host's
    // OnErrorAlert is not called.
    if (report.kind == basic::ErrorReport::Kind::Compile && !report.message.empty() &&
        report.file == control_.codeFileName()) {
        // A compile error is shown where it is, not in a box.
        showProblem(&report);
        ui_->tbsDebug->setCurrentWidget(ui_->tbsProblems);
        editor_->setCursorPosition(qMax(0, report.line - 1), qMax(0, report.column - 1));
        return;
    }
    // A run-time error in this script moves the caret to the start of its line before the host is
    // told; errors from other files go straight to the host.
    if (report.kind == basic::ErrorReport::Kind::Runtime && report.line > 0 &&
        report.file == control_.codeFileName())
        editor_->setCursorPosition(report.line - 1, 0);
    if (OnErrorAlert)
        OnErrorAlert(text);
}

bool TBasicEngineControl::conditionHolds(const basic::StopInfo& stop) {
    // Only breakpoint stops are filtered; steps, pauses and watch stops always show.
    if (stop.reason != basic::StopInfo::Reason::Breakpoint)
        return true;
    std::string condition;
    {
        std::lock_guard lock(mutex_);
        const auto it = liveConditions_.find(stop.line);
        if (it == liveConditions_.end())
            return true;
        // The text is copied and the lock is let go before evaluating, so publishConditions on the
        // UI thread is not held up by the evaluation.
        condition = it->second;
    }
    // On the script thread, stopped: the engine evaluates here directly. A condition that
    // cannot be evaluated stops, so the user sees why.
    const basic::EvalResult result = control_.EvaluateExpression(condition);
    if (!result.ok)
        return true;
    const std::string value = result.value;
    // The result is compared as text: "False", "0" and empty mean no stop; "2" or "True" stop.
    return value != "False" && value != "0" && !value.empty();
}

void TBasicEngineControl::showStopped(const basic::StopInfo& stop) {
    stopped_ = true;
    // A stop in another file leaves the editor's current-line mark unchanged.
    if (stop.file == control_.codeFileName())
        editor_->setCurrentLine(stop.line);
    // Each stop starts in the innermost frame, so watches and hover values read from it.
    frame_ = 0;
    refreshStack();
    refreshWatches();
    if (stop.reason != basic::StopInfo::Reason::WatchChanged) {
        ui_->tbsDebug->setCurrentWidget(ui_->tbsCallStack);
        return;
    }
    // Stopped by a watch: show which one changed.
    ui_->tbsDebug->setCurrentWidget(ui_->tbsWatches);
    const QString changed = fromStd(stop.watch);
    // Matched by expression text; if several rows match, the last one found stays selected.
    for (int i = 0; i < ui_->lstWatches->topLevelItemCount(); ++i)
        if (ui_->lstWatches->topLevelItem(i)->text(0) == changed)
            ui_->lstWatches->setCurrentItem(ui_->lstWatches->topLevelItem(i));
}

void TBasicEngineControl::showResumed() {
    // The stack and watches keep their last contents until the next stop or the end of the run.
    stopped_ = false;
    editor_->setCurrentLine(0);
}

void TBasicEngineControl::runEnded() {
    runWatch_->stop();
    stopped_ = false;
    // With frames_ empty and stopped_ false, refreshStack empties the tree and the watches show no
    // values.
    frames_.clear();
    editor_->setCurrentLine(0);
    refreshStack();
    refreshWatches();
}

void TBasicEngineControl::refreshStack() {
    // The stack is asked of the control only while stopped.
    frames_ = stopped_ ? control_.CallStack() : std::vector<basic::FrameInfo>{};
    QTreeWidget* tree = ui_->lstCallStack;
    tree->clear();
    QStringList names;
    for (const basic::FrameInfo& frame : frames_) {
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, fromStd(frame.procedure));
        item->setText(1, QStringLiteral("line %1").arg(frame.line));
        item->setText(2, fromStd(frame.file));
        for (const basic::LocalInfo& local : frame.locals) {
            auto* child = new QTreeWidgetItem(item);
            child->setText(0, fromStd(local.name));
            child->setText(1, fromStd(local.value));
            child->setText(2, fromStd(local.type));
            names << fromStd(local.name);
        }
    }
    // The selected frame is kept if it still exists, else the last one is used. An empty tree
    // gives index -1, which finds no item.
    if (QTreeWidgetItem* top = tree->topLevelItem(qMin(frame_, tree->topLevelItemCount() - 1))) {
        top->setExpanded(true);
        // Without the blocker, setting the current item would run the selection handler, which
        // sets frame_ and refreshes the watches again.
        QSignalBlocker block(tree);
        tree->setCurrentItem(top);
    }
    // Locals of the same name in several frames are offered once.
    names.removeDuplicates();
    static_cast<QStringListModel*>(ui_->edtImmediate->completer()->model())->setStringList(names);
}

void TBasicEngineControl::refreshWatches() {
    QTreeWidget* list = ui_->lstWatches;
    list->clear();
    if (stopped_) {
        for (const basic::WatchValue& w : control_.Watches(frame_)) {
            auto* item = new QTreeWidgetItem(list);
            // The id lets Remove find the watch to drop.
            item->setData(0, Qt::UserRole, w.id);
            item->setText(0, fromStd(w.expression));
            // A failed evaluation shows its error text in the value column.
            item->setText(1, fromStd(w.result.ok ? w.result.value : w.result.error));
            item->setText(2, fromStd(w.result.type));
            markStopOnChange(item, w.id);
        }
        return;
    }
    // Not stopped: the expressions without values.
    for (const basic::WatchValue& w : control_.Watches(frame_)) {
        auto* item = new QTreeWidgetItem(list);
        item->setData(0, Qt::UserRole, w.id);
        item->setText(0, fromStd(w.expression));
        item->setText(1, QStringLiteral("<not available>"));
        markStopOnChange(item, w.id);
    }
}

void TBasicEngineControl::markStopOnChange(QTreeWidgetItem* item, int id) const {
    if (!stopOnChange_.contains(id))
        return;
    // The theme's icon is used when there is one, else the style's pause icon.
    item->setIcon(0, QIcon::fromTheme(QStringLiteral("media-playback-pause"),
                                      style()->standardIcon(QStyle::SP_MediaPause)));
    item->setToolTip(0, QStringLiteral("The run stops when this value changes"));
}

void TBasicEngineControl::immediate() {
    const QString text = ui_->edtImmediate->text().trimmed();
    if (text.isEmpty())
        return;
    // A repeated entry moves to the end instead of being stored twice: [a, b] then a gives [b, a].
    history_.removeAll(text);
    history_ << text;
    // An index one past the end stands for an empty line, the starting point for Up.
    historyAt_ = int(history_.size());
    ui_->edtImmediate->clear();
    QPlainTextEdit* out = ui_->txtImmediate;
    out->appendPlainText(QStringLiteral("> ") + text);
    if (!stopped_) {
        out->appendPlainText(
            QStringLiteral("The immediate window works while a script is stopped."));
        return;
    }
    const basic::EvalResult result = control_.Evaluate(text.toStdString(), frame_);
    if (!result.output.empty())
        out->appendPlainText(fromStd(result.output).chopped(fromStd(result.output).endsWith('\n')));
    if (!result.ok)
        out->appendPlainText(fromStd(result.error));
    else if (!result.value.empty())
        out->appendPlainText(fromStd(result.value));
    // A statement may have changed the frame's variables.
    const int frame = frame_;
    refreshStack();
    frame_ = frame;
    refreshWatches();
}

bool TBasicEngineControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui_->edtImmediate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Up and Down walk the history: with [a, b] at 2, Up gives "b", Up gives "a", a further Up
        // stays on "a", and Down from the last entry gives an empty line.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && !history_.isEmpty()) {
            historyAt_ = qBound(0, historyAt_ + (key == Qt::Key_Up ? -1 : 1), int(history_.size()));
            ui_->edtImmediate->setText(historyAt_ < history_.size() ? history_[historyAt_]
                                                                    : QString());
            // The key is consumed, so the line edit and its completer do not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zk::ide
