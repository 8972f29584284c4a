/*
 * Tests the task edits (copy, delete, toggle active, rename) against a real task file in a
 * temporary folder. The fixture writes three tasks to the file with an unlocked list, then loads a
 * second list whose FileLock is a registry lock over the same temporary store. Each test edits
 * through that list and checks the result on disk, either through a freshly loaded list or the raw
 * bytes. It also checks that the SettingsChange flag is raised only when an edit succeeds and that
 * no edit leaves the lock held. A forked child that holds the lock shows that edits then refuse
 * with Locked.
 */
#include "settings/TaskEdits.h"

#include "common/RegistryTaskFileLock.h"
#include "common/TempStore.h"
#include "common/ZKPreferences.h"
#include "taskmodel/ZKTaskList.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace zk::settings {
namespace {

class TaskEdits : public ::testing::Test {
protected:
    void SetUp() override {
        // The seed list has no lock. "Backup (1)" is seeded so that a copy of "Backup" must skip
        // past it.
        ZKTaskList seed(file);
        for (const char* name : {"Backup", "Backup (1)", "Mail"}) {
            TaskPtr task = seed.AddTask();
            task->TaskName = name;
            task->Active = true;
            task->Steps = {"MESSAGE: \"hi\",0"};
            task->StepsReadCount = 1;
        }
        // The fixture goes on only when SaveToFile returns a false value.
        ASSERT_FALSE(seed.SaveToFile());
        // The lock is attached before loading, so every edit made through this list goes through
        // the registry lock.
        list.FileLock = &lock;
        list.LoadFromFile();
    }

    std::string fileText() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A fresh list read from the file, so the checks see only what was saved and never the
    // in-memory list.
    std::shared_ptr<ZKTaskList> onDisk() const {
        auto loaded = std::make_shared<ZKTaskList>(file);
        loaded->LoadFromFile();
        return loaded;
    }
    // Takes the lock and releases it. It reports true only when either kind of successful take
    // happened, which means no edit left the lock held.
    bool lockFree() {
        const auto attempt = lock.tryTake();
        lock.release();
        return attempt == TaskFileLock::Attempt::Taken ||
               attempt == TaskFileLock::Attempt::TakenFirstUse;
    }

    TempStore temp;
    std::string file = temp.folder.path() + "/TASKS.ZKD";
    RegistryTaskFileLock lock{temp.store};
    ZKPreferences prefs{temp.store, true};
    ZKTaskList list{file};
};

TEST_F(TaskEdits, CopyTakesTheFirstFreeNameAndIsInactive) {
    std::string copyName;
    EXPECT_EQ(copyTask(list, prefs, "Backup", &copyName), EditOutcome::Done);
    // "Backup" and "Backup (1)" are both taken, so the first free number is 2.
    EXPECT_EQ(copyName, "Backup (2)");
    const auto disk = onDisk();
    const TaskPtr copy = disk->taskNamed("Backup (2)");
    ASSERT_TRUE(copy);
    // The copy is inactive even though its source is active.
    EXPECT_FALSE(copy->Active);
    EXPECT_EQ(copy->Steps, (std::vector<std::string>{"MESSAGE: \"hi\",0"}));
    EXPECT_TRUE(prefs.GetFlag(ZKFlag::SettingsChange));
    EXPECT_TRUE(lockFree());
}

TEST_F(TaskEdits, DeleteToggleAndRenameReachTheFile) {
    EXPECT_EQ(deleteTask(list, prefs, "Mail"), EditOutcome::Done);
    EXPECT_EQ(onDisk()->IndexOfName("Mail"), -1);
    bool active = true;
    // The flag starts as true, so the check below proves the call wrote false back.
    EXPECT_EQ(toggleTaskActive(list, prefs, "Backup", &active), EditOutcome::Done);
    EXPECT_FALSE(active);
    EXPECT_FALSE(onDisk()->taskNamed("Backup")->Active);
    EXPECT_EQ(renameTask(list, prefs, "Backup", "Nightly"), EditOutcome::Done);
    EXPECT_TRUE(onDisk()->taskNamed("Nightly"));
    EXPECT_TRUE(lockFree());
}

TEST_F(TaskEdits, RefusedRenamesAndMissingTasksChangeNothing) {
    const std::string before = fileText();
    // A name of only spaces, or one that holds a line break, counts as EmptyName. The duplicate
    // check ignores case, so "MAIL" clashes with "Mail".
    const struct {
        const char* from;
        const char* to;
        EditOutcome outcome;
    } cases[] = {
        {"Backup", "", EditOutcome::EmptyName},
        {"Backup", "   ", EditOutcome::EmptyName},
        {"Backup", "two\nlines", EditOutcome::EmptyName},
        {"Backup", "Mail", EditOutcome::DuplicateName},
        {"Backup", "MAIL", EditOutcome::DuplicateName},
        {"Nobody", "Somebody", EditOutcome::NotFound},
    };
    for (const auto& c : cases)
        EXPECT_EQ(renameTask(list, prefs, c.from, c.to), c.outcome) << c.to;
    EXPECT_EQ(deleteTask(list, prefs, "Nobody"), EditOutcome::NotFound);
    // Refused edits must leave the file byte for byte as it was.
    EXPECT_EQ(fileText(), before);
    EXPECT_FALSE(prefs.GetFlag(ZKFlag::SettingsChange));
    EXPECT_TRUE(lockFree());
    // A new name that differs from the task's own name only in case is not a duplicate.
    EXPECT_EQ(checkNewName(list, "Backup", "backup"), EditOutcome::Done); // its own name
}

TEST_F(TaskEdits, ALockHeldByAnotherLiveProcessChangesNothing) {
    // The ready pipe tells the parent whether the child took the lock. The release pipe keeps the
    // child holding the lock until the parent closes its write end.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::close(release[1]); // so that the parent closing its end is seen
        // The child opens its own store over the same path, so the lock is held by a different
        // live process.
        SqliteRegistryStore store(temp.path);
        RegistryTaskFileLock theirs(store);
        const auto attempt = theirs.tryTake();
        const char ok = attempt == TaskFileLock::Attempt::Taken ||
                                attempt == TaskFileLock::Attempt::TakenFirstUse
                            ? '1'
                            : '0';
        [[maybe_unused]] auto w = ::write(ready[1], &ok, 1);
        char byte;
        // Blocks until the parent closes release[1]. Because the child closed its own copy of that
        // end, end-of-file arrives only then.
        [[maybe_unused]] auto r = ::read(release[0], &byte, 1);
        theirs.release();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    // The edits below are meaningful only if the child really holds the lock.
    ASSERT_EQ(ok, '1');
    const std::string before = fileText();
    EXPECT_EQ(deleteTask(list, prefs, "Mail"), EditOutcome::Locked);
    EXPECT_EQ(renameTask(list, prefs, "Mail", "Post"), EditOutcome::Locked);
    EXPECT_EQ(fileText(), before);
    EXPECT_FALSE(prefs.GetFlag(ZKFlag::SettingsChange));
    // The message shown for Locked must mention that the file is in use.
    EXPECT_NE(describeOutcome(EditOutcome::Locked, "Mail").find("in use"), std::string::npos);
    ::close(release[1]);
    ::waitpid(holder, nullptr, 0);
}

TEST(CopyTaskName, NumbersFromOne) {
    // Builds a "taken" predicate from a list of names. The list is copied into the returned
    // lambda.
    auto takenOf = [](std::vector<std::string> names) {
        return [names](const std::string& n) {
            return std::find(names.begin(), names.end(), n) != names.end();
        };
    };
    EXPECT_EQ(copyTaskName("Backup", takenOf({"Backup"})), "Backup (1)");
    EXPECT_EQ(copyTaskName("Backup", takenOf({"Backup", "Backup (1)"})), "Backup (2)");
    // Numbering always starts from one and fills the lowest free number. The base name does not
    // need to be taken to get "(1)".
    EXPECT_EQ(copyTaskName("Backup", takenOf({"Backup (2)"})), "Backup (1)");
}

} // namespace
} // namespace zk::settings
