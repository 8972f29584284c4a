#pragma once
// The administration program's main window (class "TfrmSettings", caption
// "Zentrik4 Settings": the launcher finds the program by these). It owns
// the program's preferences and loaded task list, shows the tasks, makes
// the edits of the task file, talks to the launcher over the command
// channel and serves the launcher's reports (service "Settings", topic
// "System").

#include "common/RegistryTaskFileLock.h"
#include "settings/HotkeyText.h"
#include "taskmodel/ZKTaskList.h"

#include <QMainWindow>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QLabel;
class QMenu;
class QSortFilterProxyModel;

namespace Ui {
class TfrmSettings;
}

namespace zk {

class MacroClient;
class MacroServer;
class ProcessLauncher;
class RegistryStore;
class WindowFinder;
class ZKPreferences;

namespace settings {

class TaskTableModel;
class TfrmAbout;
class TfrmGetTaskFile;
class TfrmPrefs;
class TfrmRecentMessages;

// The adapters the program runs on; main() makes the Linux ones.
struct SettingsPorts {
    RegistryStore* store = nullptr;
    MacroClient* macros = nullptr;
    MacroServer* server = nullptr;   // may be absent: the launcher's reports are not received
    WindowFinder* windows = nullptr; // may be absent: the launcher is then never seen
    ProcessLauncher* processes = nullptr;
    KeyScan keyScan; // the keyboard layout; empty: the US layout
};

class TfrmSettings final : public QMainWindow {
public:
    explicit TfrmSettings(const SettingsPorts& ports, QWidget* parent = nullptr);
    ~TfrmSettings() override;

    // Start-up: preferences, placement, the task file, the launcher question,
    // the list, the recent messages, the command server. False when no task
    // file was chosen: the program then ends.
    bool FormCreate();
    // The exit step: the window state goes to the preferences and the registry.
    void FormDestroy();

    void RefreshTaskView(bool clearRows, bool force);
    void ReloadTaskList();
    void SortTaskView(int key, bool flipAfter);
    void GetTaskNames(std::vector<std::string>& names) const;
    void SystemExecuteMacro(const std::string& macro);
    void tmrScanTimer();

    void DeleteSelectedTask();
    void CopyTask();
    void ToggleTaskActive();

    ZKPreferences& preferences() { return *prefs_; }
    ZKTaskList& taskList() { return ZKTaskList_; }
    TfrmRecentMessages* recentMessages() { return frmRecentMessages; }
    TfrmPrefs* prefsDialog() { return frmPrefs; }
    // The texts of the status bar's two panels.
    void setStatusPanel(int panel, const QString& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectCommands();
    void placeWindow();
    void fitColumnsOnFirstRun();
    bool chooseTaskFile();
    void loadTaskList();
    void showScanTime();
    bool launcherRunning() const;
    void startProgram(const std::string& program, const std::vector<std::string>& arguments = {});
    void openHelpPage(const QString& page, const QString& anchor = {});
    void sendToLauncher(const std::string& macro, bool startLauncher);
    void showOutcome(int outcome, const std::string& taskName);

    // The selected rows of the list, as rows of the model, in view order.
    std::vector<int> selectedRows() const;
    int firstSelectedRow() const;
    std::string selectedName() const;
    bool selectedRowDetached() const;
    bool selectedRowRunning() const;

    void lstProcessesClick();
    void mnuFileShow();
    void popTaskListShow(const QPoint& where);
    void launchOrStop();
    void endSelectedTask();
    void confirmDelete();
    void toggleProcessing();
    void popToggleTask();
    bool renameRow(int row, const std::string& newName);
    void showProperties(bool onlyOne);
    void showNewTask(bool modal);
    void openScript();
    void viewLog();
    void toggleRecentMessages();

    std::unique_ptr<Ui::TfrmSettings> ui;
    SettingsPorts ports_;
    std::unique_ptr<ZKPreferences> prefs_;
    RegistryTaskFileLock fileLock_;
    ZKTaskList ZKTaskList_;
    TaskTableModel* model_;
    QSortFilterProxyModel* filter_;
    QTimer tmrScan;
    QMenu* popTaskList;
    QLabel* stbPanel0;
    QLabel* stbPanel1;
    QFileDialog* opgGet;
    TfrmRecentMessages* frmRecentMessages = nullptr;
    TfrmPrefs* frmPrefs;
    TfrmGetTaskFile* frmGetTaskFile;
    TfrmAbout* frmAbout;
    bool listening_ = false;
};

} // namespace settings
} // namespace zk
