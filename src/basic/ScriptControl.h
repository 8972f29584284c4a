#pragma once
// The engine as a control that programs embed: the SCRIPT step of the launcher, the script
// editor and zkbasic. It holds the script text and its file, the hidden code shared by every
// script and the objects attached as extensions; it runs a script on a thread of its own, so
// that the host stays responsive, and tells the host about its work through events.
//
// Threads: the properties, ExecuteMenuCommand, AddExtension and RemoveExtensions belong to one
// host thread at a time. Run, SetRun(0), Shutdown, ErrorText and Wait may be called from any
// thread. OnDoEvents and the OnErrorAlert of a run-time error are raised on the script's
// thread; everything else on the thread that made the call. A run's values never leave its
// thread: the attached objects are shared through their own (atomic) reference counts.

#include "basic/Debugger.h"
#include "basic/Errors.h"
#include "basic/RuntimeServices.h"
#include "platform/ObjectModel.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace basic {

class BasicVm;
class Engine;

// Menu command numbers of ExecuteMenuCommand and OnOverrideMenuCommand.
namespace menu {
constexpr int New = 0;
constexpr int Open = 1;
constexpr int Save = 2;
constexpr int SaveAs = 3;
constexpr int Print = 4;
constexpr int PrintSetup = 5;
constexpr int FileExit = 6;
constexpr int About = 21;
constexpr int CodeModule = 47;
constexpr int ObjectModule = 48;
constexpr int ClassModule = 49;
// The run commands.
constexpr int Start = 60;
constexpr int End = 61;
constexpr int Pause = 62;
constexpr int StepInto = 63;
constexpr int StepOver = 64;
constexpr int StepOut = 65;
constexpr int ToggleBreakpoint = 66;
constexpr int RunToCursor = 67;
} // namespace menu

class ScriptControl {
public:
    ScriptControl();
    ~ScriptControl(); // stops a running script and joins its thread
    ScriptControl(const ScriptControl&) = delete;
    ScriptControl& operator=(const ScriptControl&) = delete;

    // What MsgBox, Shell, CreateObject... reach; used by the runs started afterwards. The
    // pointers must outlive them. Its doEvents is called before OnDoEvents.
    void setServices(RuntimeServices services);

    // Attaches an object: with a name ending in a dot ("CurrentTask.") scripts call its members
    // as CurrentTask.Member; without one, the name is an object variable. A second object of
    // the same name (compared without case) replaces the first. Used by the runs started
    // afterwards.
    void AddExtension(const std::string& name, zk::om::Ref<zk::om::IDispatch> object);
    // Detaches the extension of that name (compared without case); "" detaches all.
    void RemoveExtensions(const std::string& name);

    // Compiles the file with the hidden code and starts its Sub Main on the script thread;
    // returns at once. A path in double quotes is accepted. False when the script could not
    // start (another one runs, the file cannot be read, a compile error): ErrorText says why.
    bool RunFile(const std::string& fileName);

    // Code compiled with every script without being part of it: scripts see its Public
    // procedures, variables and constants.
    const std::string& HiddenCode() const { return hiddenCode_; }
    void SetHiddenCode(std::string code) { hiddenCode_ = std::move(code); }

    // Non-zero while a script runs (or is being started). SetRun(0) stops the script at its
    // next statement; a non-zero value runs Code when no script runs.
    int Run() const { return run_.load(); }
    void SetRun(int value);

    // The script text of the editor, and its file. Setting FileName loads that file into Code
    // (a file that does not exist yet gives an empty script); a name beginning with "?" is an
    // untitled script and loads nothing. A path in double quotes is accepted.
    const std::string& Code() const { return code_; }
    void SetCode(std::string code);
    const std::string& FileName() const { return fileName_; }
    void SetFileName(std::string name);
    bool Changed() const { return changed_; }
    void SetChanged(bool changed) { changed_ = changed; }
    // The selection in Code, in bytes; kept inside the text.
    int SelStart() const { return selStart_; }
    void SetSelStart(int start);
    int SelLength() const { return selLength_; }
    void SetSelLength(int length);

    // The text of the last error ("" when none): a compile or run-time error as
    // "file:line:col: Run-time error 'n': text", or why a file could not be read or saved.
    // Cleared when a script starts.
    std::string ErrorText() const;
    // The last compile or run-time error in full (place, call stack), for hosts that show
    // more than the text; empty after a run without one.
    ErrorReport lastErrorReport() const;

    // Raises OnOverrideMenuCommand; unless cancelled, carries out what a control without a
    // window of its own can: New, Save, FileExit, Start, End, and while debugging Pause, the
    // stepping commands, Toggle Breakpoint and Run To Cursor (at the line of SelStart in Code).
    // The others need a window (dialogs, printing, modules, About) and do nothing here.
    void ExecuteMenuCommand(int command);

    // Debugging, for the script editor: while on, every run has a debugger, so breakpoints stop
    // it and Pause and the stepping commands work (a step command with no script running
    // starts Code stopped at its first line, or at the cursor). Off by default: unattended
    // runs go at full speed.
    void SetDebugging(bool on) { debugging_ = on; }
    bool Debugging() const { return debugging_; }
    // Breakpoints by file and line, kept across runs; a line without a statement stops at the
    // next line of its procedure that has one. Toggling the same line again removes it.
    void ToggleBreakpoint(const std::string& file, int line);
    std::vector<std::pair<std::string, int>> Breakpoints() const;
    // The file name under which Code runs and its breakpoints are kept: FileName without the
    // "?" of an untitled script ("Untitled" when nothing is left).
    std::string codeFileName() const;
    // While a run is stopped (from any thread; empty, or an error result, otherwise): the call
    // stack with each frame's locals, the immediate window, and the watch expressions, which
    // are kept across runs.
    std::vector<FrameInfo> CallStack();
    EvalResult Evaluate(const std::string& text, int frame = 0);
    // The text read as a value ("n = 5" compares), as watches and breakpoint conditions are.
    EvalResult EvaluateExpression(const std::string& text, int frame = 0);
    // A watch with stopWhenChanged stops a debugged run when its value changes (see
    // Debugger::setChangeWatches).
    int AddWatch(const std::string& expression, bool stopWhenChanged = false);
    void RemoveWatch(int id);
    std::vector<WatchValue> Watches(int frame = 0);
    // Lets a stopped run go on (any thread, also from OnStopped); the Start command does the
    // same while a run is stopped.
    void Resume();
    // Raised on the script thread when a debugged run stops at a line, and when it goes on.
    std::function<void(const StopInfo&)> OnStopped;
    std::function<void()> OnResumed;

    // -1: a script runs (it is asked to stop; ask again later); 0: the control may close.
    // (1, a refusal, is never given: the control asks no questions of its own.)
    int Shutdown();
    // Stops a running script and detaches every extension.
    void Disconnect();
    // Blocks until no script runs (returns at once when called from the script itself).
    void Wait();

    // Called with each new engine before anything is compiled (extra built-ins and globals),
    // and after a successful compile before the run starts (the VM's output, trace, statement
    // hook). Both on the thread that starts the run.
    std::function<void(Engine&)> onPrepareEngine;
    std::function<void(Engine&)> onEngineReady;

    // Raised regularly while a script works (at least every 50 ms of steady work) and by
    // DoEvents.
    std::function<void()> OnDoEvents;
    // A compile or run-time error, an unreadable script, a failed save. A script stopped by
    // the host is no error.
    std::function<void(const std::string& errorText)> OnErrorAlert;
    // The File Exit command.
    std::function<void()> OnFileExit;
    // Raised first by ExecuteMenuCommand; setting `cancel` keeps the control from acting.
    std::function<void(int command, bool& cancel)> OnOverrideMenuCommand;

private:
    struct Extension {
        std::string name;
        zk::om::Ref<zk::om::IDispatch> object;
    };

    RuntimeServices services_;
    std::vector<Extension> extensions_;
    std::string hiddenCode_;
    std::string code_;
    std::string fileName_;
    bool changed_ = false;
    int selStart_ = 0;
    int selLength_ = 0;

    std::atomic<int> run_{0};
    std::atomic<bool> stopRequested_{false};
    mutable std::mutex mutex_; // errorText_, lastReport_, activeVm_, extensions_
    std::string errorText_;
    ErrorReport lastReport_;
    BasicVm* activeVm_ = nullptr;
    std::mutex threadMutex_; // thread_
    std::thread thread_;
    std::chrono::steady_clock::time_point lastDoEvents_; // script thread only

    bool inOverride_ = false; // OnOverrideMenuCommand is being raised

    std::atomic<bool> debugging_{false};
    std::vector<std::pair<std::string, int>> breakpoints_; // under mutex_
    std::map<int, std::string> watches_;                   // under mutex_
    std::set<int> changeWatches_;                          // under mutex_: stop on change
    int nextWatch_ = 1;
    // The debugger of the running script; destroyed by the script thread before its engine.
    mutable std::shared_mutex debugMutex_;
    std::unique_ptr<Debugger> debugger_;
    // What a step command asked of a run it started.
    enum class FirstStop { None, FirstLine, Line };
    FirstStop firstStop_ = FirstStop::None;
    int firstStopLine_ = 0;
    std::string runFile_; // the file of the run being started or running

    bool start(const std::string& file, const std::string& source);
    // A new engine with the extensions, the hidden code and the script; nullptr after a
    // compile error (reported).
    std::unique_ptr<Engine> compile(const std::string& file, const std::string& source);
    bool busy();
    void runOnScriptThread(std::unique_ptr<Engine> engine);
    void requestStop();
    void raiseDoEvents();
    void fail(const std::string& text);
    void reportError(const ErrorReport& report);
    void save();
    int caretLine() const;
    void attachDebugger(Engine& engine, const std::string& file);
    // The expressions of the watches that stop on a change; mutex_ held.
    std::vector<std::string> changeWatchExpressions() const;
    void updateChangeWatches();
    void releaseDebugger();
    // The debug commands of ExecuteMenuCommand.
    void debugCommand(int command);
};

} // namespace basic
