/*
 * Checks a logger that appends timestamped lines to a file, covering the level threshold, the line
 * format with line feeds only, a private file mode, turning it off and on again, the data-folder
 * default, whole lines from many threads, rotation past a size limit, and masked step passwords.
 * The LoggerTest fixture turns logging on for a file in a fresh temporary folder before each test.
 * readLines and textOf split the file into lines and strip each line's timestamp prefix, so tests
 * compare only the logged text.
 */
#include "common/TZKLogger.h"

#include "TempStore.h"
#include "common/ProgramFolders.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace zk {
namespace {

// Splits on '\n' only, so a '\r' written by the logger would stay at the end of a line and make
// the comparison fail; a missing file gives an empty list.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "(" date-time ") - " text
const std::regex kLine(R"(\(\d\d/\d\d/\d{4} \d{1,2}:\d\d:\d\d [AP]M\) - (.*))");

// A line that does not fit the pattern comes back marked as malformed, so a bad prefix shows up in
// the failure message instead of passing as some other text.
std::string textOf(const std::string& line) {
    std::smatch match;
    return std::regex_match(line, match, kLine) ? match[1].str() : "<malformed: " + line + ">";
}

class LoggerTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Built from folder at member initialisation, so the path exists before SetUp hands it to the
    // logger.
    std::string path = folder.path() + "/ZENTRIK.LOG";
    TZKLogger logger;

    // LogFile has to be set before ToggleActivate(true), because that call opens the file.
    void SetUp() override {
        logger.LogFile = path;
        logger.ToggleActivate(true);
        ASSERT_TRUE(logger.Enabled());
    }
};

TEST(LoggerFile, IsPrivateWhateverTheUmask) {
    TempFolder folder;
    TZKLogger logger;
    logger.LogFile = folder.path() + "/ZENTRIK.LOG";
    // With umask 0 the file mode comes from the logger alone; the old mask is put back at once
    // because umask is process-wide.
    const mode_t old = ::umask(0);
    logger.ToggleActivate(true);
    ::umask(old);
    ASSERT_TRUE(logger.LogEvent("private", 90));
    struct stat st {};
    ASSERT_EQ(::stat(logger.LogFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LoggerTest, LineFormatAndThreshold) {
    struct Case {
        std::int32_t threshold, level;
        bool written;
    };
    // A line is written when level >= threshold: threshold 20 drops levels 0 and 1 but writes 20
    // and 90, threshold 0 writes level 0, and threshold 1 drops level 0.
    const Case cases[] = {{20, 0, false}, {20, 1, false}, {20, 20, true}, {20, 90, true},
                          {0, 0, true},   {1, 0, false},  {1, 1, true}};
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        logger.Threshold = c.threshold;
        std::string text = "t" + std::to_string(c.threshold) + " l" + std::to_string(c.level);
        EXPECT_EQ(logger.LogEvent(text, c.level), c.written) << text;
        if (c.written)
            expected.push_back(text);
    }
    // An empty text is still logged as a line of its own whose text part is empty.
    logger.LogEvent("", 90);
    expected.push_back("");
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(textOf(lines[i]), expected[i]);
    // Line feeds only.
    std::ifstream in(path, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all.find('\r'), std::string::npos);
    EXPECT_EQ(all.back(), '\n');
}

TEST_F(LoggerTest, ReopeningAppendsAndOffWritesNothing) {
    logger.LogEvent("first", 20);
    logger.ToggleActivate(false);
    EXPECT_FALSE(logger.Enabled());
    // While off, LogEvent reports false; after turning on again the file is appended to, so
    // "first" is still the first line.
    EXPECT_FALSE(logger.LogEvent("while off", 90));
    logger.ToggleActivate(true);
    logger.LogEvent("second", 20);
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(textOf(lines[0]), "first");
    EXPECT_EQ(textOf(lines[1]), "second");
}

TEST(LoggerSetup, UnopenableFileLeavesLoggingOff) {
    TZKLogger logger;
    logger.LogFile = "/nonexistent-folder/x.log";
    logger.ToggleActivate(true);
    EXPECT_FALSE(logger.Enabled());
    EXPECT_FALSE(logger.LogEvent("x", 90));
}

// XDG_DATA_HOME is pointed at a temporary folder so the default log lands there, and it is
// restored or unset afterwards because the environment is shared by the whole process.
TEST(LoggerSetup, EmptyLogFileUsesTheDataFolder) {
    TempFolder data;
    const char* before = std::getenv("XDG_DATA_HOME");
    std::string saved = before ? before : "";
    setenv("XDG_DATA_HOME", data.path().c_str(), 1);
    TZKLogger logger;
    logger.ToggleActivate(true);
    EXPECT_EQ(logger.LogFile, DataFolder() + "Zentrik.log");
    // GetFilePath gives the folder of the default log, with a trailing slash.
    EXPECT_EQ(logger.GetFilePath(), data.path() + "/zentrik/");
    EXPECT_TRUE(logger.Enabled());
    logger.ToggleActivate(false);
    if (before)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

// Every line is unique, and its tail of t*10 'x' characters gives each thread a different line
// length. Equal counts of lines and of distinct texts show that no line was merged with or split
// across another.
TEST_F(LoggerTest, ManyThreadsWriteWholeLines) {
    constexpr int kThreads = 8, kLines = 10000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i)
                logger.LogEvent("Task " + std::to_string(t) + "::line " + std::to_string(i) +
                                    std::string(t * 10, 'x'),
                                0);
        });
    for (auto& thread : threads)
        thread.join();
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    std::set<std::string> seen;
    for (const auto& line : lines)
        seen.insert(textOf(line));
    EXPECT_EQ(seen.size(), lines.size());
    for (int t = 0; t < kThreads; ++t)
        for (int i : {0, kLines / 2, kLines - 1})
            EXPECT_TRUE(seen.count("Task " + std::to_string(t) + "::line " + std::to_string(i) +
                                   std::string(t * 10, 'x')));
}

// A task every ten seconds must not fill the disk: past the limit the file
// moves aside (one older file kept) and a new one starts; threads writing at
// once still leave whole lines.
TEST_F(LoggerTest, TheFileIsRotatedPastItsSizeLimitKeepingOneOlderFile) {
    // 4 threads writing 400 lines each go far past the 16 KiB limit, so the file must have moved
    // aside at least once.
    constexpr std::int64_t kLimit = 16 * 1024;
    logger.MaxSize = kLimit;
    constexpr int kThreads = 4, kLines = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kLines; ++i)
                logger.LogEvent("Task " + std::to_string(t) + "::line " + std::to_string(i), 0);
        });
    for (auto& thread : threads)
        thread.join();
    logger.LogEvent("the last line", 0);
    const std::string older = path + ".1";
    ASSERT_TRUE(std::filesystem::exists(older));
    // The margins allow for a file that runs a little past the limit before it is moved aside.
    EXPECT_LT(std::filesystem::file_size(path), static_cast<std::uintmax_t>(kLimit) + 200);
    EXPECT_LT(std::filesystem::file_size(older), static_cast<std::uintmax_t>(kLimit) + 1000);
    std::set<std::string> seen;
    for (const std::string& file : {older, path})
        for (const auto& line : readLines(file))
            seen.insert(textOf(line));
    EXPECT_EQ(textOf(readLines(path).back()), "the last line");
    for (const auto& text : seen)
        EXPECT_TRUE(text.rfind("Task ", 0) == 0 || text == "the last line") << text;
    // Nothing older than the one file before is kept.
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
}

TEST_F(LoggerTest, StepLinePasswordsAreMasked) {
    logger.LogEvent(R"(Backup::FTPLOGIN: "ftp.example.org","anna","s3cret",21,"",0)", 0);
    auto lines = readLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(textOf(lines[0]), R"(Backup::FTPLOGIN: "ftp.example.org","anna","********",21,"",0)");
}

} // namespace
} // namespace zk
