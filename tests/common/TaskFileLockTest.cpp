// The task-file lock between processes: ZKTaskList's LockTaskFile over the
// registry store's test-and-set.
#include "TempStore.h"
#include "common/RegistryTaskFileLock.h"
#include "common/ZKPreferences.h"
#include "taskmodel/ZKTaskList.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

using namespace std::chrono_literals;

class TaskFileLockTest : public ::testing::Test {
protected:
    TempStore temp;
    std::string taskFile = temp.folder.path() + "/TASKS.ZKD";

    void SetUp() override {
        ZKTaskList list(taskFile);
        list.AddTask()->TaskName = "Counter";
        ASSERT_FALSE(list.SaveToFile());
    }

    // The change sequence: lock (reloads), find the task by name, change,
    // save, unlock. False when the lock could not be taken.
    static bool appendStep(ZKTaskList& list, const std::string& step) {
        if (!list.LockTaskFile())
            return false;
        bool saved = false;
        if (TaskPtr task = list.taskNamed("Counter")) {
            task->Steps.push_back(step);
            saved = !list.SaveToFile();
        }
        list.UnlockTaskFile();
        return saved;
    }
};

TEST_F(TaskFileLockTest, TwoProcessesLoseNoEdit) {
    constexpr int kEdits = 500;
    auto edit = [this](const std::string& who) {
        SqliteRegistryStore store(temp.path);
        RegistryTaskFileLock lock(store);
        ZKTaskList list(taskFile);
        list.FileLock = &lock;
        for (int i = 0; i < kEdits;) {
            // A change that cannot get the lock is given up; this writer
            // simply tries again until it has made all of its edits.
            if (appendStep(list, "REM: \"" + who + " " + std::to_string(i) + "\""))
                ++i;
        }
    };
    // Make sure the lock exists, so that neither writer starts on first use.
    ZKPreferences(temp.store, false).ReleaseFileLock();
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        edit("child");
        _exit(0);
    }
    edit("parent");
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ZKTaskList result(taskFile);
    ASSERT_TRUE(result.LoadFromFile().ok());
    ASSERT_EQ(result.Count(), 1);
    const auto& steps = result.taskNamed("Counter")->Steps;
    ASSERT_EQ(steps.size(), 2u * kEdits);
    // Each writer's edits are all there, in its own order.
    int next[2] = {0, 0};
    for (const auto& step : steps) {
        int who = step.find("child") != std::string::npos ? 0 : 1;
        EXPECT_EQ(step, "REM: \"" + std::string(who ? "parent" : "child") + " " +
                            std::to_string(next[who]++) + "\"");
    }
}

TEST_F(TaskFileLockTest, FirstUseTakesTheLockWithoutReloading) {
    RegistryTaskFileLock lock(temp.store);
    ZKTaskList list(taskFile);
    list.FileLock = &lock;
    list.AddTask()->TaskName = "Unsaved";
    ASSERT_TRUE(list.LockTaskFile());
    EXPECT_EQ(list.Count(), 1); // not reloaded
    // Held: a second taker waits out its tries and fails.
    ZKTaskList other(taskFile);
    other.FileLock = &lock;
    EXPECT_FALSE(other.LockTaskFile());
    list.UnlockTaskFile();
    ASSERT_TRUE(other.LockTaskFile());
    EXPECT_EQ(other.Count(), 1); // reloaded from the file: "Counter"
    EXPECT_TRUE(other.taskNamed("Counter"));
    other.UnlockTaskFile();
}

TEST_F(TaskFileLockTest, WithoutALockNoChangeIsMade) {
    ZKTaskList list(taskFile);
    EXPECT_FALSE(list.LockTaskFile());
}

TEST_F(TaskFileLockTest, ABrokenFileFailsTheLockAndKeepsTheList) {
    RegistryTaskFileLock lock(temp.store);
    ZKPreferences(temp.store, false).ReleaseFileLock();
    ZKTaskList list(taskFile);
    list.FileLock = &lock;
    ASSERT_TRUE(list.LoadFromFile().ok());
    {
        std::ofstream broken(taskFile, std::ios::trunc);
        broken << "__ZKTLST__\r\nCounter\r\nnot a date\r\n";
    }
    EXPECT_FALSE(list.LockTaskFile());
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(temp.store.readValue(RegistryHive::CurrentUser, kIpcKey, kFileLockedValue)->dword, 0);
}

TEST_F(TaskFileLockTest, ALockHeldTooLongFailsAndOneOfAKilledHolderIsTakenOver) {
    ZKPreferences(temp.store, false).ReleaseFileLock();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SqliteRegistryStore store(temp.path);
        RegistryTaskFileLock lock(store);
        ZKTaskList list(taskFile);
        list.FileLock = &lock;
        char ok = list.LockTaskFile() ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause(); // dies holding the lock
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');

    RegistryTaskFileLock lock(temp.store);
    ZKTaskList list(taskFile);
    list.FileLock = &lock;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(list.LockTaskFile());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 800ms);

    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_TRUE(list.LockTaskFile());
    EXPECT_TRUE(list.taskNamed("Counter"));
    list.UnlockTaskFile();
    close(ready[0]);
    close(ready[1]);
}

} // namespace
} // namespace zk
