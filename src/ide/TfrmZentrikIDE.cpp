/*
 * Runs the script editor's main window around the engine control. It wires menu actions to engine
 * commands, answers the engine's callbacks, and keeps settings, window and browser places and
 * breakpoints through registry_. The constructor builds the window and reads its placement. A
 * single-shot timer then calls startUp once events are processed, and startUp loads the
 * command-line file, Defaults.bas, Legacy.bas and the object browser. Open, Save, Save As and
 * About are handled in overrideMenuCommand. Closing asks the engine to shut down, retrying from a
 * timer while a script stops, and formClose writes the settings back.
 */
#include "ide/TfrmZentrikIDE.h"

#include "ide/QtScriptDialogs.h"
#include "ide/ScriptEditor.h"
#include "ide/TBasicEngineControl.h"
#include "ide/TfrmAboutBox.h"
#include "ide/TfrmBrowser.h"
#include "ui_TfrmZentrikIDE.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QScreen>
#include <QTimer>

namespace zk::ide {

namespace {

const QString kTitle = QStringLiteral("Zentrik Basic IDE");
// The text holds alternating description and pattern parts separated by '|'; nameFilters depends
// on that alternation.
const QString kFilter = QStringLiteral(
    "Zentrik Basic Scripts (*.BAS)|*.BAS|Zentrik Macro Files (*.MAC)|*.MAC|Text Files "
    "(*.TXT)|*.TXT|All Files (*.*)|*.*");

// The filter's description|pattern pairs as the dialog's name filters. The patterns match
// without case, as they do on the system the scripts come from.
QStringList nameFilters() {
    const QStringList parts = kFilter.split(QLatin1Char('|'));
    QStringList filters;
    // The i + 1 bound drops an unpaired trailing part. For example, "Text Files (*.TXT)" with
    // "*.TXT" becomes "Text Files (*.TXT *.txt)", and "All Files (*.*)" with "*.*" becomes "All
    // Files (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        if (pattern != QStringLiteral("*.*"))
            pattern += QLatin1Char(' ') + pattern.toLower();
        else
            pattern = QStringLiteral("*");
        filters << parts[i].section(QLatin1Char('('), 0, 0) + QLatin1Char('(') + pattern +
                       QLatin1Char(')');
    }
    return filters;
}

QFileDialog* makeFileDialog(QWidget* parent, const char* name, const QString& title) {
    auto* dialog = new QFileDialog(parent, title);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // A file name typed without an extension gets BAS added by the dialog.
    dialog->setDefaultSuffix(QStringLiteral("BAS"));
    dialog->setNameFilters(nameFilters());
    return dialog;
}

QString unquoted(QString path) {
    path = path.trimmed();
    // Only one pair of quotes is removed, and only when both ends are quotes. A lone '"' stays as
    // it is, and '""' becomes empty.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    return path;
}

} // namespace

// registry_ is built from env_.store after env_ has been moved in, which the member order
// guarantees; store must not be null. The engine is created without a parent, and adding it to the
// layout below gives it this window as parent.
TfrmZentrikIDE::TfrmZentrikIDE(IdeEnvironment environment, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TfrmZentrikIDE>()),
      env_(std::move(environment)), registry_(*env_.store), xBasicEngine_(new TBasicEngineControl),
      about_(new TfrmAboutBox(this)), dialogs_(std::make_unique<QtScriptDialogs>(this)),
      timerStartUp_(new QTimer(this)), timerIDEExit_(new QTimer(this)) {
    ui_->setupUi(this);
    setObjectName(QStringLiteral("frmZentrikIDE"));
    ui_->layClient->addWidget(xBasicEngine_);
    for (QMenu* menu : xBasicEngine_->menus())
        ui_->mnuIDEMain->addMenu(menu);
    ui_->lblNoExtensions->hide();

    // The File menu's items are the engine's menu commands.
    const std::pair<QAction*, int> commands[] = {
        {ui_->mnuNew, basic::menu::New},
        {ui_->mnuOpen, basic::menu::Open},
        {ui_->mnuSave, basic::menu::Save},
        {ui_->mnuSaveAs, basic::menu::SaveAs},
        {ui_->mnuPrint, basic::menu::Print},
        {ui_->mnuPrintSetup, basic::menu::PrintSetup},
        {ui_->mnuCodeModule, basic::menu::CodeModule},
        {ui_->mnuObjectModule, basic::menu::ObjectModule},
        {ui_->mnuClassModule, basic::menu::ClassModule},
    };
    // command is captured by value, so each action keeps its own command number.
    for (const auto& [action, command] : commands)
        connect(action, &QAction::triggered, this,
                [this, command] { xBasicEngine_->ExecuteMenuCommand(command); });
    connect(ui_->mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(ui_->mnuDefaults, &QAction::triggered, this, [this](bool ticked) {
        // Ticking runs Defaults.bas; unticking only removes the tick.
        if (ticked)
            runDefaults(true);
    });
    connect(ui_->mnuObjectBrowser, &QAction::triggered, this, [this] { showBrowser(); });

    xBasicEngine_->OnOverrideMenuCommand = [this](int command, bool& cancel) {
        overrideMenuCommand(command, cancel);
    };
    xBasicEngine_->OnErrorAlert = [this](const QString& text) { showMessage(text); };
    xBasicEngine_->OnFileExit = [this] { close(); };
    // Breakpoints are kept with their file in the section "Breakpoints": the value named after
    // the file lists the lines ("3,16").
    xBasicEngine_->onKeepBreakpoints = [this](const std::string& file, const std::set<int>& lines) {
        // The set is already sorted, so lines {16, 3} are written as "3,16". An empty set writes
        // an empty value rather than removing the entry.
        std::string text;
        for (int line : lines)
            text += (text.empty() ? "" : ",") + std::to_string(line);
        registry_.writeText("Breakpoints", file, text);
    };
    // A missing value gives nullopt, while a stored value always gives a set, which may be empty.
    // For example, "3,x,0,16" gives {3, 16}, because toInt returns 0 for non-numbers and only
    // positive numbers are kept.
    xBasicEngine_->keptBreakpoints = [this](const std::string& file) {
        std::optional<std::set<int>> lines;
        if (const auto text = registry_.readText("Breakpoints", file)) {
            lines.emplace();
            for (const QString& line : QString::fromStdString(*text).split(QLatin1Char(',')))
                if (const int n = line.toInt(); n > 0)
                    lines->insert(n);
        }
        return lines;
    };

    // The automation objects, made through the registered library as the launcher makes them.
    basic::RuntimeServices services;
    // The services are set on the control before the automation objects are attached to it.
    services.dialogs = dialogs_.get();
    services.processes = env_.processes;
    services.objects = env_.objects;
    xBasicEngine_->control().setServices(services);
    std::string why;
    // When attaching fails, the editor still runs, and the hidden label is shown with the reason
    // the call returned.
    if (!basic::attachAutomationObjects(xBasicEngine_->control(), env_.objects, objects_, why)) {
        ui_->lblNoExtensions->setText(
            QStringLiteral("The automation library is not registered, so CurrentTask, Zentrik "
                           "and Action are not available (%1). Scripts that do not use them "
                           "run as usual. Register it with \"zkctl register\" and start the "
                           "editor again.")
                .arg(QString::fromStdString(why)));
        ui_->lblNoExtensions->show();
    }

    readPlacement();

    timerStartUp_->setObjectName(QStringLiteral("timerStartUp"));
    // With a 1 ms single-shot timer, startUp runs only after the constructor has returned and the
    // event loop is processing events.
    timerStartUp_->setInterval(1);
    timerStartUp_->setSingleShot(true);
    connect(timerStartUp_, &QTimer::timeout, this, [this] { startUp(); });
    timerStartUp_->start();
    timerIDEExit_->setObjectName(QStringLiteral("timerIDEExit"));
    // closeEvent starts this timer at 100 ms. The timer stops itself and closes again only when
    // Run() returns 0; otherwise it stays stopped until the next closeEvent.
    connect(timerIDEExit_, &QTimer::timeout, this, [this] {
        timerIDEExit_->stop();
        if (xBasicEngine_->Run() == 0)
            close();
    });
}

TfrmZentrikIDE::~TfrmZentrikIDE() = default;

QString TfrmZentrikIDE::programFile(const char* name) const {
    // programFolder must end in a separator, because the name is appended directly.
    return QString::fromStdString(env_.programFolder) + QString::fromLatin1(name);
}

void TfrmZentrikIDE::readPlacement() {
    // The macro folder falls back to the program folder, and Defaults.bas is ticked unless the
    // registry says otherwise.
    macroDir_ = QString::fromStdString(
        registry_.readText("Defaults", "LastMacroDir").value_or(env_.programFolder));
    ui_->mnuDefaults->setChecked(registry_.readBool("Defaults", "LoadDefaults").value_or(true));

    // Without stored values, the window is 600 by 400 at (0, 0).
    const int top = registry_.readInteger("Window", "Top").value_or(0);
    const int left = registry_.readInteger("Window", "Left").value_or(0);
    const int height = registry_.readInteger("Window", "Height").value_or(400);
    const int width = registry_.readInteger("Window", "Width").value_or(600);
    resize(width, height);
    move(left, top);
    switch (registry_.readInteger("Window", "State").value_or(-1)) {
    case 0:
        setWindowState(Qt::WindowNoState);
        break;
    case 1:
        setWindowState(Qt::WindowMinimized);
        break;
    case 2:
        setWindowState(Qt::WindowMaximized);
        break;
    // An unstored state (-1) or any other value centres the window on the screen's available area.
    // For example, 600 by 400 on a 1920 by 1040 area at the origin lands at (660, 320).
    default:
        if (const QScreen* s = screen()) {
            QRect placed(QPoint(), QSize(width, height));
            placed.moveCenter(s->availableGeometry().center());
            move(placed.topLeft());
        }
        break;
    }
}

void TfrmZentrikIDE::startUp() {
    ui_->mnuObjectBrowser->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
    // ApplicationShortcut makes Alt+B work while the browser tool window has focus, not only the
    // main window.
    ui_->mnuObjectBrowser->setShortcutContext(Qt::ApplicationShortcut);

    // Only the first argument is used, and only when it names an existing file; it is passed to
    // the engine wrapped in quotes.
    if (!env_.arguments.isEmpty()) {
        const QString path = unquoted(env_.arguments.first());
        if (QFileInfo(path).isFile())
            xBasicEngine_->SetFileName(QLatin1Char('"') + path + QLatin1Char('"'));
    }
    activateWindow();
    xBasicEngine_->editor()->setFocus();

    // Defaults.bas runs without a message when missing; runDefaults then only removes the tick.
    if (ui_->mnuDefaults->isChecked())
        runDefaults(false);
    QFile legacy(programFile("Legacy.bas"));
    // A missing or unreadable Legacy.bas is skipped without notice.
    if (legacy.open(QIODevice::ReadOnly))
        xBasicEngine_->SetHiddenCode(QString::fromUtf8(legacy.readAll()));

    // The browser is created here once. Later it is only shown or hidden, so onInsert and onClosed
    // stay valid for its life.
    browser_ = new TfrmBrowser(this);
    browser_->onInsert = [this](const std::string& text) { insertText(text); };
    browser_->onClosed = [this] { ui_->mnuObjectBrowser->setChecked(false); };
    QFile tree(programFile("Zentrik.otd"));
    // treeLoaded_ gates the menu item and showBrowser. Without the tree file, the browser exists
    // but stays empty and hidden.
    treeLoaded_ = tree.open(QIODevice::ReadOnly);
    if (treeLoaded_)
        browser_->loadTree(parseObjectTree(tree.readAll().toStdString()));
    ui_->mnuObjectBrowser->setEnabled(treeLoaded_);

    // Without stored values, the browser is 100 wide, as tall as the main window, level with its
    // top, and just to its left. A main window at left 300 puts the browser at 200.
    const QRect main = geometry();
    const int width = registry_.readInteger("Browser", "Width").value_or(100);
    const int height = registry_.readInteger("Browser", "Height").value_or(main.height());
    const int top = registry_.readInteger("Browser", "Top").value_or(main.top());
    const int left = registry_.readInteger("Browser", "Left").value_or(main.left() - width);
    browser_->resize(width, height);
    browser_->move(left, top);
    if (treeLoaded_ && registry_.readBool("Browser", "Visible").value_or(true)) {
        ui_->mnuObjectBrowser->setChecked(true);
        browser_->show();
    }
    activateWindow();
    raise();
}

// When the file is missing, the tick is removed in both cases, but the message appears only when
// the menu asked for it.
void TfrmZentrikIDE::runDefaults(bool fromMenu) {
    const QString path = programFile("Defaults.bas");
    if (QFileInfo(path).isFile()) {
        xBasicEngine_->RunFile(QLatin1Char('"') + path + QLatin1Char('"'));
        return;
    }
    ui_->mnuDefaults->setChecked(false);
    if (fromMenu)
        showMessage(QStringLiteral("Defaults.Bas was not found in the application directory."));
}

void TfrmZentrikIDE::overrideMenuCommand(int command, bool& cancel) {
    // cancel is set for every command, so the engine's own handling is always replaced. Commands
    // other than these four are passed back through ExecuteMenuCommand.
    cancel = true;
    switch (command) {
    case basic::menu::Open:
        open();
        break;
    case basic::menu::Save:
        save();
        break;
    case basic::menu::SaveAs:
        saveAs();
        break;
    case basic::menu::About:
        about_->placeOver(*this);
        about_->exec();
        break;
    default:
        xBasicEngine_->ExecuteMenuCommand(command);
        break;
    }
}

QFileDialog* TfrmZentrikIDE::openDialog() {
    // The dialog is made on first use with this window as parent, so the window owns it and later
    // calls reuse it.
    if (!dlgFileOpen_)
        dlgFileOpen_ = makeFileDialog(this, "dlgFileOpen", QStringLiteral("Open Macro File"));
    return dlgFileOpen_;
}

QFileDialog* TfrmZentrikIDE::saveDialog() {
    if (!dlgFileSave_) {
        dlgFileSave_ = makeFileDialog(this, "dlgFileSave", QStringLiteral("Save Macro As"));
        dlgFileSave_->setAcceptMode(QFileDialog::AcceptSave);
    }
    // The filter is the open dialog's.
    dlgFileSave_->setNameFilters(openDialog()->nameFilters());
    return dlgFileSave_;
}

void TfrmZentrikIDE::open() {
    // If the user declines to discard the current script, nothing changes.
    if (!xBasicEngine_->confirmDiscard())
        return;
    QFileDialog* dialog = openDialog();
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(macroDir_);
    // The previous selection is cleared so the dialog opens in macroDir_ with no name chosen.
    dialog->selectFile(QString());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().first();
    xBasicEngine_->SetFileName(path);
    // macroDir_ follows the folder of each file opened.
    macroDir_ = QFileInfo(path).absolutePath();
}

void TfrmZentrikIDE::save() {
    const QString name = xBasicEngine_->FileName();
    // An empty name, or one starting with '?', goes through Save As instead of being written.
    if (name.startsWith(QLatin1Char('?')) || name.isEmpty())
        saveAs();
    else
        writeScript(name);
}

void TfrmZentrikIDE::saveAs() {
    QFileDialog* dialog = saveDialog();
    const QString name = xBasicEngine_->FileName();
    // A named script preselects its own folder and file name; otherwise the dialog starts in
    // macroDir_ with no name.
    if (!name.isEmpty() && !name.startsWith(QLatin1Char('?'))) {
        dialog->setDirectory(QFileInfo(name).absolutePath());
        dialog->selectFile(QFileInfo(name).fileName());
    } else {
        dialog->setDirectory(macroDir_);
        dialog->selectFile(QString());
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().first();
    // A failed write leaves both the engine's file name and macroDir_ unchanged.
    if (!writeScript(path))
        return;
    macroDir_ = QFileInfo(path).absolutePath();
    xBasicEngine_->SetFileName(path);
}

bool TfrmZentrikIDE::writeScript(const QString& path) {
    // Written whole through a temporary file: a failed save leaves the old file as it was.
    QSaveFile file(path);
    const QByteArray code = QByteArray::fromStdString(xBasicEngine_->control().Code());
    // A short write counts as a failure as well as a failed open or commit. Without commit,
    // QSaveFile leaves the target file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(code) != code.size() || !file.commit()) {
        showMessage(QStringLiteral("File could not be saved."));
        return false;
    }
    // Only after a successful write is the changed flag cleared and the path kept as
    // LastMacroFile.
    xBasicEngine_->SetChanged(false);
    registry_.writeText("Defaults", "LastMacroFile", path.toStdString());
    return true;
}

void TfrmZentrikIDE::insertText(const std::string& text) {
    TBasicEngineControl* engine = xBasicEngine_;
    engine->SetChanged(false);
    const int start = engine->SelStart();
    ScriptEditor* editor = engine->editor();
    // The engine's selection, from SelStart over SelLength, is replaced. The caret then moves
    // text.size() bytes past the start; inserting 10 bytes at 40 leaves it at 50 with nothing
    // selected.
    editor->SendScintilla(QsciScintilla::SCI_SETSEL, long(start),
                          long(start + engine->SelLength()));
    editor->replaceSelectedText(QString::fromStdString(text));
    engine->SetSelStart(start + int(text.size()));
    engine->SetSelLength(0);
    activateWindow();
    editor->setFocus();
}

void TfrmZentrikIDE::showBrowser() {
    if (!treeLoaded_)
        return;
    // An open browser is only brought forward. In both branches the menu item ends up ticked.
    if (browser_->isVisible()) {
        ui_->mnuObjectBrowser->setChecked(true);
        browser_->activateWindow();
        browser_->raise();
        return;
    }
    ui_->mnuObjectBrowser->setChecked(true);
    browser_->show();
}

void TfrmZentrikIDE::showMessage(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, kTitle, text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("msgIDE"));
    box.exec();
}

void TfrmZentrikIDE::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange)
        appMinimised_ = isMinimized();
    QMainWindow::changeEvent(event);
}

void TfrmZentrikIDE::closeEvent(QCloseEvent* event) {
    // A result of -1 means retry after 100 ms through timerIDEExit_, and 1 keeps the window open.
    // Any other result saves the settings and lets the window close.
    const int result = xBasicEngine_->Shutdown();
    if (result == -1) {
        // The script is asked to stop; try again once it has.
        event->ignore();
        timerIDEExit_->start(100);
        return;
    }
    if (result == 1) {
        event->ignore();
        return;
    }
    formClose();
    event->accept();
    if (browser_)
        browser_->hide();
}

void TfrmZentrikIDE::formClose() {
    // The engine is disconnected and its breakpoints kept before the window settings are written.
    xBasicEngine_->Disconnect();
    xBasicEngine_->keepBreakpoints();
    registry_.writeText("Defaults", "LastMacroDir", macroDir_.toStdString());
    registry_.writeBool("Defaults", "LoadDefaults", ui_->mnuDefaults->isChecked());
    // Position and size are written only for a normal window. Otherwise the values kept earlier
    // remain, so a maximised size is never stored as the normal one.
    const bool normal =
        !appMinimised_ &&
        !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (normal) {
        const QRect g = geometry();
        registry_.writeInteger("Window", "Top", g.top());
        registry_.writeInteger("Window", "Left", g.left());
        registry_.writeInteger("Window", "Height", g.height());
        registry_.writeInteger("Window", "Width", g.width());
    }
    // The states written are 0, 1 and 2, which readPlacement restores. Full screen is stored as 0.
    int state = 0;
    if (appMinimised_ || isMinimized())
        state = 1;
    else if (isMaximized())
        state = 2;
    registry_.writeInteger("Window", "State", state);
    if (browser_) {
        const QRect b = browser_->geometry();
        registry_.writeInteger("Browser", "Top", b.top());
        registry_.writeInteger("Browser", "Left", b.left());
        registry_.writeInteger("Browser", "Width", b.width());
        registry_.writeInteger("Browser", "Height", b.height());
    }
    // Visible follows the menu tick, which the browser's onClosed clears.
    registry_.writeBool("Browser", "Visible", ui_->mnuObjectBrowser->isChecked());
}

} // namespace zk::ide
