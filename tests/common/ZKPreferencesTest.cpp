/*
 * Tests ZKPreferences against a registry store in a temporary folder: defaults on first start and
 * after damage, saving and loading, flags, running marks, release of the file lock, status
 * messages, and two processes writing at once. Each test gets its own PreferencesTest fixture, and
 * so its own TempStore, and reads raw values back through the fixture's dword helper. FakeWindows
 * and RecordingClient stand in for the window lookup and the macro channel, so the status test
 * sees which calls would be sent without a running program. The fork test gives each process its
 * own SqliteRegistryStore on the same file.
 */
#include "common/ZKPreferences.h"

#include "TempStore.h"
#include "common/ProgramFolders.h"
#include "platform/CommandChannel.h"
#include "platform/WindowFinder.h"

#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace zk {
namespace {

constexpr auto HKCU = RegistryHive::CurrentUser;

// Reports a window only while settingsOpen is set and both the class and the caption match
// exactly; every other lookup is false.
class FakeWindows : public WindowFinder {
public:
    bool settingsOpen = false;
    bool windowExists(const std::string& windowClass, const std::string& caption) override {
        return settingsOpen && windowClass == "TfrmSettings" && caption == "Zentrik4 Settings";
    }
};

// Keeps every macro call with its options and always answers true, so a test can check what was
// sent and how.
class RecordingClient : public MacroClient {
public:
    struct Call {
        std::string service, topic, macro;
        MacroOptions options;
    };
    std::vector<Call> calls;
    bool executeMacro(const std::string& service, const std::string& topic,
                      const std::string& macro, const MacroOptions& options) override {
        calls.push_back({service, topic, macro, options});
        return true;
    }
};

class PreferencesTest : public ::testing::Test {
protected:
    TempStore temp;
    RegistryStore& store = temp.store;

    // Reads from the product key unless another key is named; -999 marks a value that could not be
    // read, so an absent value never passes for a zero.
    std::int32_t dword(const std::string& name, const std::string& key = kProductKey) {
        auto value = store.readValue(HKCU, key, name);
        return value ? value->dword : -999;
    }
};

// Load answers true only when it read an existing key; creating the key, or finding no "Software"
// to create it under, answers false.
TEST_F(PreferencesTest, FirstStartCreatesTheKeyWithDefaults) {
    ZKPreferences prefs(store, false);
    EXPECT_FALSE(prefs.Load()); // no "Software" at all: nothing is created
    EXPECT_FALSE(store.keyExists(HKCU, kProductKey));

    ASSERT_TRUE(store.createKey(HKCU, "Software"));
    EXPECT_FALSE(prefs.Load()); // "Software" without "Pellor": created with defaults
    ASSERT_TRUE(store.keyExists(HKCU, kProductKey));
    EXPECT_EQ(prefs.LogFile, DataFolder() + "ZENTRIK.LOG");
    EXPECT_EQ(prefs.TaskFile, DataFolder() + "TASKS.ZKD");
    EXPECT_EQ(store.readValue(HKCU, kProductKey, "TaskFile")->text, prefs.TaskFile);
    EXPECT_EQ(dword("SettingsTop"), -1);
    EXPECT_EQ(dword("SettingsWidth"), 642);
    EXPECT_EQ(dword("FirstRun"), 1);
    EXPECT_EQ(dword("Column6"), 60);
    EXPECT_EQ(dword("LogSizeLimit"), 4096);
    EXPECT_EQ(store.valueNames(HKCU, kProductKey)->size(), 43u); // all but ZentrikMessage
    // The key now exists, so this third Load reads it.
    EXPECT_TRUE(prefs.Load());
}

// The log's size limit came later: a key without it keeps all its values.
TEST_F(PreferencesTest, AKeyWithoutTheLogSizeLimitKeepsItsValues) {
    ASSERT_TRUE(store.createKey(HKCU, kProductKey));
    ZKPreferences writer(store, false);
    writer.ScanTime = 42;
    writer.LogSizeLimit = 64;
    ASSERT_TRUE(writer.Save());
    // Constructing with true loads at once, which is why the reader holds 64 without calling Load.
    ZKPreferences reader(store, true);
    EXPECT_EQ(reader.LogSizeLimit, 64);
    ASSERT_TRUE(store.deleteValue(HKCU, kProductKey, "LogSizeLimit"));
    // Only the missing limit falls back to its default; ScanTime keeps the saved 42, unlike the
    // whole-key reset below.
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.ScanTime, 42);
    EXPECT_EQ(reader.LogSizeLimit, 4096);
}

TEST_F(PreferencesTest, SaveAndLoadRoundTrip) {
    ASSERT_TRUE(store.createKey(HKCU, kProductKey));
    ZKPreferences writer(store, false);
    writer.ScanTime = 42;
    writer.ShowTips = true;
    writer.FirstRun = false;
    writer.SettingsLeft = -7;
    writer.SoundToPlay = "0";
    writer.TaskFile = "/tmp/x/TASKS.ZKD";
    ASSERT_TRUE(writer.Save());

    ZKPreferences reader(store, true);
    EXPECT_EQ(reader.ScanTime, 42);
    EXPECT_TRUE(reader.ShowTips);
    EXPECT_FALSE(reader.FirstRun);
    EXPECT_EQ(reader.SettingsLeft, -7);
    EXPECT_EQ(reader.SoundToPlay, "0");
    EXPECT_EQ(reader.TaskFile, "/tmp/x/TASKS.ZKD");
}

// A key lacking one integer value, or holding one of the wrong type, is
// reset as a whole.
TEST_F(PreferencesTest, DamagedKeyIsResetAsAWhole) {
    // Both passes share one store: each pass saves fresh values first, then damages Column6 in its
    // own way.
    for (const char* damage : {"missing", "mistyped"}) {
        SCOPED_TRACE(damage);
        ZKPreferences writer(store, false);
        writer.ScanTime = 42;
        writer.Column1 = 7;
        ASSERT_TRUE(writer.Save());
        if (std::string(damage) == "missing")
            ASSERT_TRUE(store.deleteValue(HKCU, kProductKey, "Column6"));
        else
            ASSERT_TRUE(store.writeString(HKCU, kProductKey, "Column6", "60"));

        ZKPreferences reader(store, false);
        EXPECT_TRUE(reader.Load());
        // Load still answers true, but the values are the defaults, and the reset is also written
        // back, as the store's ScanTime and Column6 show.
        EXPECT_EQ(reader.ScanTime, 1);
        EXPECT_EQ(reader.Column1, 165);
        EXPECT_EQ(dword("ScanTime"), 1);
        EXPECT_EQ(dword("Column6"), 60);
    }
}

TEST_F(PreferencesTest, EmptyLogFileReadsAsTheDefaultButStaysEmptyInTheStore) {
    ZKPreferences writer(store, false);
    writer.LogFile = "";
    writer.ScanTime = 5;
    ASSERT_TRUE(writer.Save());
    ZKPreferences reader(store, true);
    EXPECT_EQ(reader.LogFile, DataFolder() + "ZENTRIK.LOG");
    EXPECT_EQ(reader.ScanTime, 5);
    EXPECT_EQ(store.readValue(HKCU, kProductKey, "LogFile")->text, "");
}

TEST_F(PreferencesTest, ZentrikMessageIsLoadedButNeverWritten) {
    ZKPreferences prefs(store, false);
    ASSERT_TRUE(store.createKey(HKCU, "Software"));
    prefs.Load(); // creates the key
    EXPECT_FALSE(store.readValue(HKCU, kProductKey, "ZentrikMessage"));
    ASSERT_TRUE(store.writeString(HKCU, kProductKey, "ZentrikMessage", "hello"));
    ASSERT_TRUE(prefs.Load());
    EXPECT_EQ(prefs.ZentrikMessage, "hello");
    // Only the in-memory field changes: the repeated Saves must leave the hand-written store text
    // alone.
    prefs.ZentrikMessage = "changed";
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(store.readValue(HKCU, kProductKey, "ZentrikMessage")->text, "hello");
}

TEST_F(PreferencesTest, FlagsReadTheirDefaultsWhenMissing) {
    ZKPreferences prefs(store, false);
    const ZKFlag flags[] = {ZKFlag::ZentrikChange, ZKFlag::SettingsChange, ZKFlag::PrefsChanged,
                            ZKFlag::KillSet,       ZKFlag::Processing,     ZKFlag::StopZentrik};
    for (ZKFlag flag : flags)
        EXPECT_EQ(prefs.GetFlag(flag), flag == ZKFlag::Processing) << FlagValueName(flag);
    for (ZKFlag flag : flags) {
        // Each flag is set to the opposite of its default, so the read-back can only pass if the
        // write took effect.
        ASSERT_TRUE(prefs.SetFlag(flag, flag != ZKFlag::Processing));
        EXPECT_EQ(prefs.GetFlag(flag), flag != ZKFlag::Processing) << FlagValueName(flag);
    }
    EXPECT_EQ(dword("SettingsChange"), 1);
    EXPECT_FALSE(prefs.GetFlag(static_cast<ZKFlag>(6)));
    EXPECT_FALSE(prefs.SetFlag(static_cast<ZKFlag>(-1), true));
}

TEST_F(PreferencesTest, RunningMarksAndShutdownRequest) {
    ZKPreferences prefs(store, false);
    EXPECT_FALSE(prefs.IsTaskMarkedRunning("Backup"));
    prefs.MarkTaskRunning("Backup");
    // A name with a backslash and quotes must be stored and found unchanged.
    prefs.MarkTaskRunning("Mail \\ \"check\"");
    EXPECT_TRUE(prefs.IsTaskMarkedRunning("Backup"));
    EXPECT_TRUE(prefs.IsTaskMarkedRunning("Mail \\ \"check\""));
    EXPECT_TRUE(prefs.UnmarkTaskRunning("Backup"));
    EXPECT_FALSE(prefs.UnmarkTaskRunning("Backup"));
    EXPECT_FALSE(prefs.UnmarkTaskRunning("Never"));
    EXPECT_TRUE(prefs.ClearRunningMarks());
    EXPECT_FALSE(store.keyExists(HKCU, kRunningKey));
    // A second clear, with the key already gone, still succeeds.
    EXPECT_TRUE(prefs.ClearRunningMarks());

    EXPECT_TRUE(prefs.ResetShutdownRequest());
    EXPECT_EQ(dword("ShutdownZentrik"), 0);
}

TEST_F(PreferencesTest, ReleaseFileLockFreesOnlyALockNoRunningProcessHolds) {
    ZKPreferences prefs(store, false);
    prefs.ReleaseFileLock(); // first use: the value is created false
    EXPECT_EQ(dword(kFileLockedValue, kIpcKey), 0);
    // Set true by hand (no holder recorded): a leftover, released.
    ASSERT_TRUE(store.writeDword(HKCU, kIpcKey, kFileLockedValue, 1));
    prefs.ReleaseFileLock();
    EXPECT_EQ(dword(kFileLockedValue, kIpcKey), 0);
    // Held by a running process (this one): kept.
    ASSERT_EQ(store.takeLock(HKCU, kIpcKey, kFileLockedValue), RegistryLockResult::Taken);
    prefs.ReleaseFileLock();
    EXPECT_EQ(dword(kFileLockedValue, kIpcKey), 1);
}

TEST_F(PreferencesTest, StatusMessageGoesOnlyToARunningAdministrationProgram) {
    FakeWindows windows;
    RecordingClient client;
    ZKPreferences prefs(store, false, &windows, &client);
    EXPECT_FALSE(prefs.SendStatusMessage("Zentrik Launcher started."));
    EXPECT_TRUE(client.calls.empty());

    windows.settingsOpen = true;
    EXPECT_TRUE(prefs.SendStatusMessage("Zentrik Launcher started."));
    ASSERT_EQ(client.calls.size(), 1u);
    EXPECT_EQ(client.calls[0].service, "Settings");
    EXPECT_EQ(client.calls[0].topic, "System");
    EXPECT_FALSE(client.calls[0].options.wait); // a hung program holds up nobody
    EXPECT_TRUE(client.calls[0].options.serviceApplication.empty());
    // Pattern: two-digit month and day, four-digit year, a one- or two-digit hour, minutes,
    // seconds and AM or PM in brackets, then the text.
    EXPECT_TRUE(std::regex_match(
        client.calls[0].macro,
        std::regex(
            R"(MESSAGE: \(\d\d/\d\d/\d{4} \d{1,2}:\d\d:\d\d [AP]M\): Zentrik Launcher started\.)")))
        << client.calls[0].macro;
}

// Two processes setting flags and running marks at once: each sees its own
// writes and nothing is lost.
TEST_F(PreferencesTest, TwoProcessesWriteFlagsAndMarksAtOnce) {
    constexpr int kRounds = 100;
    // Each process sets its own flag, child ZentrikChange and parent SettingsChange, so reading
    // back checks only its own writes; marks are named by process and round, and odd rounds remove
    // theirs.
    auto work = [this](const std::string& who, ZKFlag flag) {
        // A forked process opens its own store rather than using the parent's, since an SQLite
        // connection must not be used across fork.
        SqliteRegistryStore own(temp.path);
        ZKPreferences prefs(own, true);
        for (int i = 0; i < kRounds; ++i) {
            std::string task = who + std::to_string(i);
            prefs.MarkTaskRunning(task);
            if (!prefs.SetFlag(flag, i % 2 == 0) || prefs.GetFlag(flag) != (i % 2 == 0) ||
                !prefs.IsTaskMarkedRunning(task))
                return false;
            if (i % 2 && !prefs.UnmarkTaskRunning(task))
                return false;
        }
        return true;
    };
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(work("child", ZKFlag::ZentrikChange) ? 0 : 1);
    EXPECT_TRUE(work("parent", ZKFlag::SettingsChange));
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto marks = store.valueNames(HKCU, kRunningKey);
    ASSERT_TRUE(marks);
    // Each process keeps the marks of its 50 even rounds, so 100 in all when none is lost.
    EXPECT_EQ(marks->size(), static_cast<std::size_t>(kRounds)); // half of each process's marks
}

} // namespace
} // namespace zk
