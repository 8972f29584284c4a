#include "platform/linux/registry/SqliteRegistryStore.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zk {
namespace {

constexpr auto HKCU = RegistryHive::CurrentUser;
constexpr auto HKCR = RegistryHive::ClassesRoot;

class RegistryStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zk-registry-XXXXXX";
        folder_ = mkdtemp(pattern);
        path_ = folder_ + "/Pellor/registry.sqlite";
        store_ = std::make_unique<SqliteRegistryStore>(path_);
        ASSERT_TRUE(store_->isOpen());
    }
    void TearDown() override {
        store_.reset();
        std::filesystem::remove_all(folder_);
    }

    std::string folder_, path_;
    std::unique_ptr<SqliteRegistryStore> store_;
};

TEST_F(RegistryStoreTest, FileIsPrivateToTheUser) {
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((folder_ + "/Pellor").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(RegistryStorePrivacy, FilesStayPrivateWhateverTheUmask) {
    char pattern[] = "/tmp/zk-registry-umask-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const mode_t old = ::umask(0);
    {
        SqliteRegistryStore store(folder + "/Pellor/registry.sqlite");
        ASSERT_TRUE(store.createKey(HKCU, "Software\\Pellor\\Zentrik"));
        RegistryValue value;
        value.dword = 1;
        ASSERT_TRUE(store.writeValue(HKCU, "Software\\Pellor\\Zentrik", "X", value));
        ::umask(old);
        struct stat st {};
        ASSERT_EQ(stat((folder + "/Pellor").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/Pellor")) {
            ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0077, 0u) << entry.path();
        }
    }
    ::umask(old);
    std::filesystem::remove_all(folder);
}

TEST_F(RegistryStoreTest, KeysAreOpenedWithOrWithoutCreating) {
    EXPECT_TRUE(store_->keyExists(HKCU, ""));
    EXPECT_FALSE(store_->keyExists(HKCU, "Software"));
    ASSERT_TRUE(store_->createKey(HKCU, "Software\\Pellor\\Zentrik"));
    EXPECT_TRUE(store_->keyExists(HKCU, "Software"));
    EXPECT_TRUE(store_->keyExists(HKCU, "SOFTWARE\\pellor"));
    EXPECT_TRUE(store_->keyExists(HKCU, "\\Software\\Pellor\\Zentrik\\"));
    EXPECT_FALSE(store_->keyExists(HKCR, "Software"));
    // Creating again with other case keeps one key.
    ASSERT_TRUE(store_->createKey(HKCU, "software\\PELLOR"));
    EXPECT_EQ(store_->subkeyNames(HKCU, "Software"), std::vector<std::string>{"Pellor"});
    EXPECT_EQ(store_->subkeyNames(HKCU, ""), std::vector<std::string>{"Software"});
    EXPECT_FALSE(store_->subkeyNames(HKCU, "Nothing"));
}

TEST_F(RegistryStoreTest, ValuesAreTypedAndNamedWithoutCase) {
    ASSERT_TRUE(store_->createKey(HKCU, "Software\\Pellor\\Zentrik"));
    const std::string key = "Software\\Pellor\\Zentrik";
    struct Case {
        std::string name;
        RegistryValue value;
    };
    const Case cases[] = {
        {"ScanTime", {RegistryValueType::Dword, 7, {}}},
        {"Negative", {RegistryValueType::Dword, -2147483647 - 1, {}}},
        {"TaskFile", {RegistryValueType::Sz, 0, "/home/u/TASKS.ZKD"}},
        {"Empty", {RegistryValueType::Sz, 0, ""}},
        {"Unicode", {RegistryValueType::Sz, 0, "Grüße \\ \"quoted\""}},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(store_->writeValue(HKCU, key, c.name, c.value)) << c.name;
    for (const auto& c : cases) {
        auto read = store_->readValue(HKCU, "software\\pellor\\zentrik", c.name);
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(read->type, c.value.type) << c.name;
        EXPECT_EQ(read->dword, c.value.dword) << c.name;
        EXPECT_EQ(read->text, c.value.text) << c.name;
    }
    // Case-insensitive names: writing SCANTIME replaces ScanTime.
    ASSERT_TRUE(store_->writeDword(HKCU, key, "SCANTIME", 9));
    EXPECT_EQ(store_->readValue(HKCU, key, "scantime")->dword, 9);
    EXPECT_EQ(store_->valueNames(HKCU, key)->size(), std::size(cases));
    // A type change replaces the value.
    ASSERT_TRUE(store_->writeString(HKCU, key, "ScanTime", "x"));
    EXPECT_EQ(store_->readValue(HKCU, key, "ScanTime")->type, RegistryValueType::Sz);

    EXPECT_TRUE(store_->deleteValue(HKCU, key, "EMPTY"));
    EXPECT_FALSE(store_->deleteValue(HKCU, key, "Empty"));
    EXPECT_FALSE(store_->readValue(HKCU, key, "Empty"));
    // Writing into a key that does not exist fails.
    EXPECT_FALSE(store_->writeDword(HKCU, key + "\\Missing", "x", 1));
    EXPECT_FALSE(store_->valueNames(HKCU, key + "\\Missing"));
}

TEST_F(RegistryStoreTest, DeleteKeyTakesItsSubtreeOnly) {
    ASSERT_TRUE(store_->createKey(HKCU, "A\\B\\C"));
    ASSERT_TRUE(store_->createKey(HKCU, "A\\BB"));
    ASSERT_TRUE(store_->createKey(HKCR, "A\\B"));
    ASSERT_TRUE(store_->writeDword(HKCU, "A\\B", "v", 1));
    ASSERT_TRUE(store_->writeDword(HKCU, "A\\B\\C", "v", 1));
    ASSERT_TRUE(store_->writeDword(HKCU, "A\\BB", "v", 1));
    ASSERT_TRUE(store_->writeDword(HKCR, "A\\B", "v", 1));

    EXPECT_TRUE(store_->deleteKey(HKCU, "a\\b"));
    EXPECT_FALSE(store_->keyExists(HKCU, "A\\B"));
    EXPECT_FALSE(store_->keyExists(HKCU, "A\\B\\C"));
    EXPECT_FALSE(store_->readValue(HKCU, "A\\B\\C", "v"));
    EXPECT_TRUE(store_->readValue(HKCU, "A\\BB", "v"));
    EXPECT_TRUE(store_->readValue(HKCR, "A\\B", "v"));
    // Recreating the key finds it empty.
    ASSERT_TRUE(store_->createKey(HKCU, "A\\B"));
    EXPECT_TRUE(store_->valueNames(HKCU, "A\\B")->empty());
    EXPECT_FALSE(store_->deleteKey(HKCU, "Nothing"));
    EXPECT_FALSE(store_->deleteKey(HKCU, ""));
}

// Several processes and threads writing at once lose nothing.
TEST_F(RegistryStoreTest, ConcurrentWritersFromSeveralProcessesAndThreads) {
    ASSERT_TRUE(store_->createKey(HKCU, "K"));
    constexpr int kProcesses = 3, kThreads = 3, kWrites = 60;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            SqliteRegistryStore own(path_);
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreads; ++t)
                threads.emplace_back([&own, p, t] {
                    for (int i = 0; i < kWrites; ++i)
                        if (!own.writeDword(HKCU, "K",
                                            "p" + std::to_string(p) + "t" + std::to_string(t) +
                                                "i" + std::to_string(i),
                                            i))
                            _exit(1);
                });
            for (auto& thread : threads)
                thread.join();
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(store_->valueNames(HKCU, "K")->size(),
              static_cast<std::size_t>(kProcesses * kThreads * kWrites));
}

TEST_F(RegistryStoreTest, LockIsATestAndSetWithItsHolderRecorded) {
    const std::string key = "Software\\Pellor\\Zentrik\\IPC";
    EXPECT_EQ(store_->takeLock(HKCU, key, "FileLocked"), RegistryLockResult::Failed); // no key
    ASSERT_TRUE(store_->createKey(HKCU, key));
    EXPECT_EQ(store_->takeLock(HKCU, key, "FileLocked"), RegistryLockResult::Created);
    EXPECT_EQ(store_->readValue(HKCU, key, "FileLocked")->dword, 1);
    EXPECT_TRUE(store_->readValue(HKCU, key, "FileLockedBy"));
    // Held by this live process: busy, also for a second connection.
    EXPECT_EQ(store_->takeLock(HKCU, key, "FileLocked"), RegistryLockResult::Busy);
    SqliteRegistryStore other(path_);
    EXPECT_EQ(other.takeLock(HKCU, key, "FileLocked"), RegistryLockResult::Busy);
    EXPECT_TRUE(store_->releaseLock(HKCU, key, "FileLocked"));
    EXPECT_EQ(store_->readValue(HKCU, key, "FileLocked")->dword, 0);
    EXPECT_FALSE(store_->readValue(HKCU, key, "FileLockedBy"));
    EXPECT_EQ(other.takeLock(HKCU, key, "FileLocked"), RegistryLockResult::Taken);
    // A value set true by hand, without a holder, counts as left over.
    ASSERT_TRUE(store_->releaseLock(HKCU, key, "FileLocked"));
    ASSERT_TRUE(store_->writeDword(HKCU, key, "FileLocked", 1));
    EXPECT_EQ(store_->takeLock(HKCU, key, "FileLocked"), RegistryLockResult::Taken);
}

TEST_F(RegistryStoreTest, LockOfAKilledProcessIsTakenOver) {
    const std::string key = "IPC";
    ASSERT_TRUE(store_->createKey(HKCU, key));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SqliteRegistryStore own(path_);
        char ok = own.takeLock(HKCU, key, "FileLocked") == RegistryLockResult::Created ? 'y' : 'n';
        (void)!write(ready[1], &ok, 1);
        pause();
        _exit(0);
    }
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    EXPECT_EQ(store_->takeLock(HKCU, key, "FileLocked"), RegistryLockResult::Busy);
    // Another live process's lock cannot be released from here either.
    EXPECT_FALSE(store_->releaseLock(HKCU, key, "FileLocked"));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(store_->takeLock(HKCU, key, "FileLocked"), RegistryLockResult::Taken);
    close(ready[0]);
    close(ready[1]);
}

} // namespace
} // namespace zk

namespace zk {
namespace {

// A file that is no store, or a folder the user cannot write: the store is
// not open and every operation fails cleanly.
TEST(RegistryStoreFailures, UnusableFileFailsEveryOperation) {
    char pattern[] = "/tmp/zk-registry-XXXXXX";
    std::string folder = mkdtemp(pattern);
    {
        FILE* junk = std::fopen((folder + "/junk.sqlite").c_str(), "w");
        std::fputs("this is not a database, just text that is long enough to be read as a header\n",
                   junk);
        std::fclose(junk);
    }
    for (const std::string& path :
         {folder + "/junk.sqlite", std::string("/proc/zk-none/registry.sqlite")}) {
        SqliteRegistryStore store(path);
        EXPECT_FALSE(store.isOpen()) << path;
        EXPECT_FALSE(store.createKey(RegistryHive::CurrentUser, "A")) << path;
        EXPECT_FALSE(store.keyExists(RegistryHive::CurrentUser, "")) << path;
        EXPECT_FALSE(store.writeDword(RegistryHive::CurrentUser, "", "v", 1)) << path;
        EXPECT_FALSE(store.readValue(RegistryHive::CurrentUser, "", "v")) << path;
        EXPECT_FALSE(store.valueNames(RegistryHive::CurrentUser, "")) << path;
        EXPECT_EQ(store.takeLock(RegistryHive::CurrentUser, "", "L"), RegistryLockResult::Failed)
            << path;
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zk
