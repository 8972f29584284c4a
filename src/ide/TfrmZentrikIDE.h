#pragma once
// The script editor's main window: the engine control filling the client area, the "&File"
// menu with its command numbers, open and save with the macro folder remembered, Defaults.bas
// run at start-up, Legacy.bas as hidden code, the three automation objects attached as a
// SCRIPT step attaches them, the object browser, and the window places kept in the registry
// section "IDE".

#include "basic/AutomationExtensions.h"
#include "ide/core/IdeRegistry.h"

#include <QMainWindow>
#include <memory>

class QFileDialog;
class QTimer;

namespace Ui {
class TfrmZentrikIDE;
}

namespace zk {
class ProcessLauncher;
}

namespace zk::ide {

class TBasicEngineControl;
class TfrmBrowser;
class TfrmAboutBox;
class QtScriptDialogs;

// What the window works with; the program passes the real ones, tests their own.
struct IdeEnvironment {
    RegistryStore* store = nullptr;
    om::ObjectCreator* objects = nullptr; // nullptr: no automation objects
    ProcessLauncher* processes = nullptr; // Shell
    std::string programFolder;            // with its trailing '/': Defaults.bas, Legacy.bas...
    QStringList arguments;                // the command line after the program name
};

class TfrmZentrikIDE final : public QMainWindow {
public:
    explicit TfrmZentrikIDE(IdeEnvironment environment, QWidget* parent = nullptr);
    ~TfrmZentrikIDE() override;

    TBasicEngineControl* engine() const { return xBasicEngine_; }
    TfrmBrowser* browser() const { return browser_; }
    const basic::AutomationObjects& automationObjects() const { return objects_; }
    QString macroFolder() const { return macroDir_; }
    // The open and save dialogs, made when first needed (tests answer them).
    QFileDialog* openDialog();
    QFileDialog* saveDialog();

    // The program's message box: the application title as caption and an OK button.
    void showMessage(const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TfrmZentrikIDE> ui_;
    IdeEnvironment env_;
    IdeRegistry registry_;
    TBasicEngineControl* xBasicEngine_;
    TfrmBrowser* browser_ = nullptr;
    TfrmAboutBox* about_;
    std::unique_ptr<QtScriptDialogs> dialogs_;
    QTimer* timerStartUp_;
    QTimer* timerIDEExit_;
    QFileDialog* dlgFileOpen_ = nullptr;
    QFileDialog* dlgFileSave_ = nullptr;
    basic::AutomationObjects objects_;
    QString macroDir_;
    bool appMinimised_ = false;
    bool treeLoaded_ = false;

    void readPlacement();
    void startUp();
    void runDefaults(bool fromMenu);
    void overrideMenuCommand(int command, bool& cancel);
    void open();
    void save();
    void saveAs();
    bool writeScript(const QString& path);
    void insertText(const std::string& text);
    void showBrowser();
    void formClose();
    QString programFile(const char* name) const;
};

} // namespace zk::ide
