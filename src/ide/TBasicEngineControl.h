#pragma once
// The engine as a control with a user interface: the editor of one script, the run menu
// (run, pause, stop, stepping, breakpoints, run to cursor) and the debugger's panes (call
// stack with each frame's locals, watches, the immediate window, problems). It offers the
// properties, methods and events of the engine control that the IDE's window drives, on top
// of basic::ScriptControl; the control's script-thread events reach the host on the UI thread.

#include "basic/ScriptControl.h"

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

class QMenu;
class QAction;
class QThreadPool;
class QTimer;
class QTreeWidgetItem;
class QsciPrinter;

namespace Ui {
class TBasicEngineControl;
}

namespace zk::ide {

class ScriptEditor;

class TBasicEngineControl final : public QWidget {
public:
    explicit TBasicEngineControl(QWidget* parent = nullptr);
    ~TBasicEngineControl() override;

    // The script text and its file; a FileName starting with "?" is an untitled script.
    // Setting FileName loads the file.
    QString Code() const;
    void SetCode(const QString& code);
    QString FileName() const;
    void SetFileName(const QString& name);
    QString HiddenCode() const;
    void SetHiddenCode(const QString& code);
    // Non-zero while a script runs.
    int Run() const { return control_.Run(); }
    bool Changed() const { return control_.Changed(); }
    void SetChanged(bool changed) { control_.SetChanged(changed); }
    // The selection in Code, in bytes.
    int SelStart() const;
    void SetSelStart(int start);
    int SelLength() const;
    void SetSelLength(int length);
    QString ErrorText() const;

    void AddExtension(const std::string& name, zk::om::Ref<zk::om::IDispatch> object);
    bool RunFile(const QString& path);
    // Raises OnOverrideMenuCommand; unless cancelled, carries the command out.
    void ExecuteMenuCommand(int command);
    // -1 while a script runs (it is asked to stop); with unsaved changes, asks whether to save
    // them: 1 when the user cancels (or the save does not happen), else 0.
    int Shutdown();
    // With unsaved changes, asks whether to save them first; false when the user cancels.
    bool confirmDiscard();
    void Disconnect() { control_.Disconnect(); }

    // On the UI thread. OnErrorAlert has a run-time error or a failure to run; compile errors
    // go to the problems list and the editor instead.
    std::function<void(const QString& text)> OnErrorAlert;
    std::function<void()> OnFileExit;
    std::function<void(int command, bool& cancel)> OnOverrideMenuCommand;

    // The control's own menus ("&Edit", "&Run"), for the host's menu bar.
    QList<QMenu*> menus() const { return menus_; }
    ScriptEditor* editor() const { return editor_; }
    basic::ScriptControl& control() { return control_; }

    // Breakpoints stay with their file: they are handed to onKeepBreakpoints when another file
    // is opened (and by keepBreakpoints, when the host closes), and asked of keptBreakpoints
    // when a file is opened (nothing: none kept).
    std::function<void(const std::string& file, const std::set<int>& lines)> onKeepBreakpoints;
    std::function<std::optional<std::set<int>>(const std::string& file)> keptBreakpoints;
    void keepBreakpoints();

    // A breakpoint that stops only where `condition` is true ("" for always).
    void setBreakpointCondition(int line, const QString& condition);
    bool isStopped() const { return stopped_; }
    // The frame the immediate window and the watches work in (0 = innermost).
    int selectedFrame() const { return frame_; }

private:
    std::unique_ptr<Ui::TBasicEngineControl> ui_;
    std::unique_ptr<QsciPrinter> printer_; // kept, so Print Setup's choices hold for Print
    ScriptEditor* editor_;
    basic::ScriptControl control_;
    QList<QMenu*> menus_;
    QTimer* runWatch_;
    QTimer* checkDelay_;
    QThreadPool* checks_; // the as-you-type checks, one at a time off the UI thread
    bool syncing_ = false;
    bool inOverride_ = false;
    bool stopped_ = false;
    int frame_ = 0;
    std::vector<basic::FrameInfo> frames_;
    std::map<int, QString> conditions_;         // breakpoint handle → condition (UI thread)
    std::map<int, std::string> liveConditions_; // copy the script thread reads, under mutex_
    std::mutex mutex_;
    std::set<int> stopOnChange_; // watches that stop the run when they change
    QStringList history_;
    int historyAt_ = 0;
    int checkGeneration_ = 0;

    void buildMenus();
    QsciPrinter* printer();
    QAction* addCommand(QMenu* menu, const char* name, const QString& text, const QKeySequence& key,
                        int command);
    void codeEdited();
    void selectionMoved();
    void pullFromControl();
    void syncBreakpoints();
    // Hands conditions_ to the script thread.
    void publishConditions();
    void startCheck();
    void showProblem(const basic::ErrorReport* report);
    void errorAlert(const QString& text);
    bool conditionHolds(const basic::StopInfo& stop);
    void showStopped(const basic::StopInfo& stop);
    void showResumed();
    void runEnded();
    void refreshStack();
    void refreshWatches();
    void immediate();
    void markStopOnChange(QTreeWidgetItem* item, int id) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zk::ide
