#pragma once
// Runs one task: walks its step lines in order on a thread of its own, hands
// each line to the handler for its keyword, logs every start, step result
// and end, and tells the administration program what is happening.

#include "interpreter/InterpreterServices.h"
#include "interpreter/RunStop.h"
#include "interpreter/StepResult.h"
#include "platform/FtpClient.h"
#include "taskmodel/ZKTask.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zk {

class ZKTaskInterpreter {
public:
    ZKTaskInterpreter(TaskPtr task, const InterpreterServices& services,
                      std::string startedBy = {});
    ZKTaskInterpreter(const ZKTaskInterpreter&) = delete;
    ZKTaskInterpreter& operator=(const ZKTaskInterpreter&) = delete;
    // Waits for the thread, which must have been asked to stop or have ended.
    ~ZKTaskInterpreter();

    // Starts the run on a new thread.
    void start();
    // A stop request: the step under way ends its wait at once and the run
    // ends before its next step; the log says who asked.
    void terminate(StopCause cause = StopCause::Kill);
    // Asked to stop, or ended.
    bool terminated() const { return stop_.requested() || finished_; }
    // The run's one wait: true when the whole duration passed, false when
    // the run was asked to stop meanwhile.
    bool waitFor(std::chrono::milliseconds duration) const { return stop_.waitFor(duration); }
    // Fires on a stop request: for the ports that wait on the run's behalf.
    std::stop_token stopToken() const { return stop_.token(); }
    // Set as the thread's very last action: the thread can be joined at once.
    bool finished() const { return finished_; }
    void join();

    // The task's name when it was launched.
    const std::string& taskName() const { return taskName_; }
    // How the run ended; meaningful once Finished.
    StepResult result() const { return result_; }

    StepResult DispatchStep(const std::string& keyword, const std::string& line);
    // Logs "<task name>::<text>" when a log is present.
    void WriteLog(const std::string& text, int level);
    // Sends "(date time) text" to the administration program, without waiting.
    void PostStatus(const std::string& text);

    // Runs the steps on the calling thread; Start does this on a new one.
    void RunSteps();

    TaskPtr ThisTask;
    const std::vector<std::string> StepList;
    int StepIndex = -1;
    int LoopStart = -1;
    int LoopPass = 0;
    int LoopCount = 0;
    bool ChainPending = false;
    std::string ChainName;
    TaskPtr ChainTask;
    std::string StatusText;
    // A private copy of the task that a script step may read and change.
    std::unique_ptr<ZKTask> WorkingCopy;
    const InterpreterServices& Services;

    // The FTP session of this run: the connection FTPLOGIN opened (closed
    // when the run ends), and where the protocol trail goes. A log name that
    // is empty or "0" means no trail file; a non-zero mode empties the file
    // when it is prepared.
    std::unique_ptr<FtpClient> FtpConnection;
    std::string FtpLogName;
    int FtpLogMode = 0;

private:
    void notifyAdministration(const std::string& macro, bool wait);
    void startFollowOnTask();
    StepResult runStep(const std::string& keyword, const std::string& line);
    void endAfterFault(const std::string& what);

    std::string taskName_;
    std::string startedBy_;
    RunStop stop_;
    std::atomic<bool> finished_ = false;
    StepResult result_ = StepResult::Succeeded;
    std::thread thread_;
};

// The one way to start a task: creates an interpreter, registers it with the
// thread registry and starts its thread. Call on the main thread; services
// must name the registry and the main-thread invoker. startedBy says which
// trigger or request launched it ("schedule", "hotkey", "LAUNCH"...) and is
// logged with the start; empty: not logged.
void LaunchTask(const TaskPtr& task, const InterpreterServices& services,
                const std::string& startedBy = {});

} // namespace zk
