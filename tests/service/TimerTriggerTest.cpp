// The schedule trigger's decisions, on a clock that stands still, with the
// real task file, lock and registry store in a temporary folder.
#include "QtTestEnvironment.h"
#include "common/EventLog.h"
#include "common/RegistryTaskFileLock.h"
#include "common/ZKPreferences.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "service/TZKTimerTrigger.h"
#include "taskmodel/ZKTaskList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

namespace zk {
namespace {

// Every time falls on one fixed day, so tests compare by clock time alone.
DateTime at(int hour, int minute, int second, int millisecond = 0) {
    return encodeDateTime({2026, 12, 13, hour, minute, second, millisecond});
}

// Real SQLite store, task file lock and task list in a temporary folder, with a clock that stands
// still; the trigger's launcher, running test and late question only record into fields here.
class TimerTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zk-trigger-XXXXXX";
        folder_ = mkdtemp(pattern);
        store_ = std::make_unique<SqliteRegistryStore>(folder_ + "/registry.sqlite");
        lock_ = std::make_unique<RegistryTaskFileLock>(*store_);
        prefs_ = std::make_unique<ZKPreferences>(*store_, false);
        list_ = std::make_unique<ZKTaskList>(folder_ + "/TASKS.ZKD", clock_);
        list_->FileLock = lock_.get();
        // The first test's cases show the unit: a task is on time when now is after its due time
        // by at most 1000 ms.
        trigger_.ScanTime = 1000;
        trigger_.setTaskList(list_.get());
        trigger_.setPreferences(prefs_.get());
        trigger_.setLauncher([this](const TaskPtr& task, const std::string&) {
            launched_.push_back(task->TaskName);
        });
        trigger_.setRunningTest([this](const std::string& name) { return running_ == name; });
        // The answer callback is kept so that a test can answer later, as the dialog would.
        trigger_.setLateQuestion([this](const std::string& name, std::function<void(bool)> answer) {
            asked_.push_back(name);
            answer_ = std::move(answer);
        });
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // One task due at 10:00:00, saved to the file and loaded.
    TaskPtr addTask(const std::string& name, std::int32_t lateFlags, std::int32_t frequency = 1,
                    std::function<void(ZKTask&)> adjust = {}) {
        // The whole list is written after each added task; each save must return false here.
        TaskPtr task = list_->AddTask();
        task->TaskName = name;
        task->LaunchDateTime = at(10, 0, 0);
        task->Active = true;
        task->TaskTriggers = Trigger::Scheduled;
        task->Frequency = frequency;
        task->Interval = 1;
        task->IntervalType = IntervalType::Hours;
        task->LateFlags = lateFlags;
        if (adjust)
            adjust(*task);
        EXPECT_FALSE(list_->SaveToFile());
        return task;
    }
    // Reads a separate list from the file, so it shows what was saved rather than what is in
    // memory.
    TaskPtr inFile(const std::string& name) {
        ZKTaskList file(folder_ + "/TASKS.ZKD");
        file.LoadFromFile();
        return file.taskNamed(name);
    }

    std::string folder_;
    // Declared before trigger_ so that it is built first; trigger_ takes it in its initializer.
    FixedClock clock_{at(10, 0, 0)};
    std::unique_ptr<SqliteRegistryStore> store_;
    std::unique_ptr<RegistryTaskFileLock> lock_;
    std::unique_ptr<ZKPreferences> prefs_;
    std::unique_ptr<ZKTaskList> list_;
    TZKTimerTrigger trigger_{clock_};
    std::vector<std::string> launched_, asked_;
    std::function<void(bool)> answer_;
    std::string running_;
};

// A late run is dropped and the next time is counted from the set time.
constexpr std::int32_t kSkipWhenLate = LateFlag::DontRun | LateFlag::RelativeToSetTime;

TEST_F(TimerTriggerTest, WithinTheScanPeriodATaskIsOnTimeBeyondItItIsLate) {
    struct Case {
        DateTime now;
        bool launched;
    };
    // Due 10:00:00: .900 and 1.000 seconds after are on time and launch; 1.5 seconds after is late
    // and skipped; exactly 10:00:00 is not yet due.
    for (const Case& c : {Case{at(10, 0, 0, 900), true}, Case{at(10, 0, 1, 0), true},
                          Case{at(10, 0, 1, 500), false}, Case{at(10, 0, 0, 0), false}}) {
        // Each case starts from an empty list, so only one "Due" task exists.
        list_->Clear();
        launched_.clear();
        addTask("Due", kSkipWhenLate);
        clock_.set(c.now);
        trigger_.ScanForTasks();
        EXPECT_EQ(launched_.size(), c.launched ? 1u : 0u) << formatLongTime(c.now);
    }
}

TEST_F(TimerTriggerTest, DisabledUnscheduledAndHeldTasksAreNeverLaunched) {
    addTask("Disabled", LateFlag::RunImmediately, 1, [](ZKTask& t) { t.Active = false; });
    addTask("Hotkey only", LateFlag::RunImmediately, 1,
            [](ZKTask& t) { t.TaskTriggers = Trigger::Hotkey; });
    addTask("Held", LateFlag::RunImmediately, 1, [](ZKTask& t) { t.Holding = true; });
    list_->Clear();
    list_->LoadFromFile();
    // Marked again on the reloaded task, so it is held in memory whether or not the file keeps the
    // flag.
    list_->taskNamed("Held")->Holding = true;
    // At 11:00 all three are due and would run at once, yet none may launch.
    clock_.set(at(11, 0, 0));
    trigger_.ScanForTasks();
    EXPECT_TRUE(launched_.empty());
}

TEST_F(TimerTriggerTest, AOnceOnlyTaskIsLaunchedThenDisabledInTheFile) {
    // Frequency 0 makes the task once-only.
    addTask("Once", kSkipWhenLate, 0);
    clock_.set(at(10, 0, 0, 500));
    trigger_.ScanForTasks();
    EXPECT_EQ(launched_, std::vector<std::string>{"Once"});
    EXPECT_FALSE(inFile("Once")->Active);
    // Disabling it in the file also raises the ZentrikChange flag in the preferences.
    EXPECT_TRUE(prefs_->GetFlag(ZKFlag::ZentrikChange));
}

TEST_F(TimerTriggerTest, RescheduleAdvancesFromTheSetTimeOrFromNowOrDisables) {
    addTask("From set", LateFlag::DontRun | LateFlag::RelativeToSetTime);
    addTask("From now", LateFlag::DontRun | LateFlag::RelativeToLaunchTime);
    addTask("Disable", LateFlag::DontRun | LateFlag::Disable);
    addTask("No choice", LateFlag::DontRun);
    // Due hourly from 10:00, now 12:30: "From set" steps by whole hours to 13:00, the first past
    // now, while "From now" becomes 12:30 plus one hour, 13:30.
    clock_.set(at(12, 30, 0));
    trigger_.ScanForTasks();
    EXPECT_TRUE(launched_.empty());
    EXPECT_EQ(inFile("From set")->LaunchDateTime, at(13, 0, 0));
    EXPECT_EQ(inFile("From now")->LaunchDateTime, at(13, 30, 0));
    EXPECT_FALSE(inFile("Disable")->Active);
    // Without a choice it would be due at every scan: it moves on from its set time.
    EXPECT_EQ(inFile("No choice")->LaunchDateTime, at(13, 0, 0));
}

TEST_F(TimerTriggerTest, ALateQuestionHoldsTheTaskAndNoLaunchesNothingButMovesOn) {
    addTask("Ask", LateFlag::Prompt | LateFlag::RelativeToSetTime);
    clock_.set(at(10, 30, 0));
    trigger_.ScanForTasks();
    ASSERT_EQ(asked_, std::vector<std::string>{"Ask"});
    // While the question is open the task is marked running in the preferences.
    EXPECT_TRUE(prefs_->IsTaskMarkedRunning("Ask"));
    trigger_.ScanForTasks(); // the open question holds the task
    EXPECT_EQ(asked_.size(), 1u);
    // "No" launches nothing, clears the mark and moves the task to 11:00, the first hour past
    // 10:30.
    answer_(false);
    EXPECT_TRUE(launched_.empty());
    EXPECT_FALSE(prefs_->IsTaskMarkedRunning("Ask"));
    EXPECT_EQ(inFile("Ask")->LaunchDateTime, at(11, 0, 0));
}

TEST_F(TimerTriggerTest, ALateQuestionAnsweredYesLaunchesTheTask) {
    addTask("Ask", LateFlag::Prompt | LateFlag::RelativeToSetTime);
    clock_.set(at(10, 30, 0));
    trigger_.ScanForTasks();
    ASSERT_TRUE(answer_);
    answer_(true);
    EXPECT_EQ(launched_, std::vector<std::string>{"Ask"});
    EXPECT_EQ(inFile("Ask")->LaunchDateTime, at(11, 0, 0));
}

TEST_F(TimerTriggerTest, ADueTaskStillRunningIsSkippedAndMovesOn) {
    // It should run now, but the running test reports it busy, so it is skipped and moved to
    // 11:00.
    addTask("Busy", LateFlag::RunImmediately | LateFlag::RelativeToSetTime);
    running_ = "Busy";
    clock_.set(at(10, 0, 0, 500));
    trigger_.ScanForTasks();
    EXPECT_TRUE(launched_.empty());
    EXPECT_EQ(inFile("Busy")->LaunchDateTime, at(11, 0, 0));
}

// Puts the level in front of each text, so a count can match "90 (!)" for a level-90 line.
class RecordingLog final : public EventLog {
public:
    bool LogEvent(const std::string& text, std::int32_t level) override {
        lines.push_back(std::to_string(level) + " " + text);
        return true;
    }
    int count(const std::string& part) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const auto& line) {
            return line.find(part) != std::string::npos;
        }));
    }
    std::vector<std::string> lines;
};

// Binary mode keeps the file's CRLF line ends, which the spoiling case searches for.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A broken line elsewhere in the file, or a lock that another program keeps:
// the due task must not start again at every scan.
TEST_F(TimerTriggerTest, AScheduleTheFileCannotTakeMovesOnInMemoryAndIsSavedLater) {
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> spoil;
        std::function<void(const std::string& file, const std::string& good)> mend;
        const char* problem;
    };
    // A second lock on the same store, standing for the other program; remade per case since each
    // case gets a new store.
    std::unique_ptr<RegistryTaskFileLock> otherProgram; // on this case's store
    const Case cases[] = {
        {"broken line",
         [](const std::string& file) {
             std::string text = readText(file);
             // The second task's frequency (line 21) is no number.
             const std::string bad = "\r\nOther\r\n";
             // After the line holding the name "Other", the next line break ends the line that
             // follows it, so date + 2 is the first character of the line after that, which
             // becomes "x".
             const std::size_t at = text.find(bad);
             const std::size_t date = text.find("\r\n", at + bad.size());
             text.replace(date + 2, 1, "x");
             writeText(file, text);
         },
         [](const std::string& file, const std::string& good) { writeText(file, good); },
         "TASKS.ZKD:21:"},
        {"lock held elsewhere",
         [&](const std::string&) {
             ASSERT_EQ(otherProgram->tryTake(), TaskFileLock::Attempt::Taken);
         },
         [&](const std::string&, const std::string&) { otherProgram->release(); },
         "locked by another program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown then SetUp gives each case a new folder, store and list; the same trigger_ is
        // reattached to them.
        TearDown();
        SetUp();
        otherProgram = std::make_unique<RegistryTaskFileLock>(*store_);
        RecordingLog log;
        std::vector<std::string> problems;
        trigger_.setLog(&log);
        trigger_.setSaveProblemHandler([&](const std::string& p) { problems.push_back(p); });
        addTask("Tick", LateFlag::RunImmediately | LateFlag::RelativeToSetTime);
        addTask("Other", kSkipWhenLate, 1, [](ZKTask& t) { t.LaunchDateTime = at(23, 0, 0); });
        ASSERT_TRUE(list_->LockTaskFile()); // the lock's first use reloads nothing
        list_->UnlockTaskFile();
        const std::string file = folder_ + "/TASKS.ZKD";
        // The unspoiled text, kept to mend the file afterwards and to see when a save has changed
        // it.
        const std::string good = readText(file);
        c.spoil(file);

        clock_.set(at(10, 0, 0, 500));
        // Three scans: "Tick" launches once and moves to 11:00 in memory though the file cannot
        // take it, and the failure is logged and handed to the handler only once.
        for (int scan = 0; scan < 3; ++scan)
            trigger_.ScanForTasks();
        EXPECT_EQ(launched_, std::vector<std::string>{"Tick"});
        EXPECT_EQ(list_->taskNamed("Tick")->LaunchDateTime, at(11, 0, 0));
        EXPECT_EQ(log.count("90 (!) The task file cannot be saved"), 1);
        EXPECT_EQ(log.count(c.problem), 1);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];

        c.mend(file, good);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // After mending, scans every 100 ms until a save changes the file, for at most 20 seconds.
        while (readText(file) == good && std::chrono::steady_clock::now() < deadline) {
            trigger_.ScanForTasks();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(inFile("Tick")->LaunchDateTime, at(11, 0, 0));
        // The saved file holds Tick's new time while Other keeps its own.
        EXPECT_EQ(inFile("Other")->LaunchDateTime, at(23, 0, 0));
        EXPECT_EQ(launched_, std::vector<std::string>{"Tick"});
        // An empty text tells the handler the problem is over.
        EXPECT_EQ(problems.back(), "");
        EXPECT_EQ(log.count("The task file is saved again."), 1);
        // Both the log and the handler are locals of this case, so the trigger must drop them
        // before the next one.
        trigger_.setLog(nullptr);
        trigger_.setSaveProblemHandler({});
        launched_.clear();
    }
}

} // namespace
} // namespace zk
