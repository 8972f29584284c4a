/*
 * Checks LogFollower against a real file in a temporary folder: the first read gives every
 * complete line, later reads only lines completed since, and a part line waits for its line break.
 * A file that shrinks or is replaced is read again from its start, with the optional flag set to
 * say so; a file that cannot be opened gives no lines.
 */
#include "service/LogFollower.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace zk {
namespace {

namespace fs = std::filesystem;

class LogFollowerTest : public ::testing::Test {
protected:
    // Each test gets its own folder, removed with all its contents in TearDown.
    void SetUp() override {
        char pattern[] = "/tmp/zk-follow-XXXXXX";
        folder_ = mkdtemp(pattern);
        path_ = folder_ + "/ZENTRIK.LOG";
    }
    void TearDown() override { fs::remove_all(folder_); }
    void append(const std::string& text) {
        // Binary append keeps each line break exactly as written.
        std::ofstream(path_, std::ios::binary | std::ios::app) << text;
    }
    std::string folder_, path_;
};

TEST_F(LogFollowerTest, ShowsTheFileFromItsStartThenOnlyNewCompleteLines) {
    append("(1) - one\n(2) - two\n");
    LogFollower follower(path_);
    ASSERT_TRUE(follower.isOpen());
    EXPECT_EQ(follower.readNewLines(), (std::vector<std::string>{"(1) - one", "(2) - two"}));
    EXPECT_TRUE(follower.readNewLines().empty());
    append("(3) - thr");
    EXPECT_TRUE(follower.readNewLines().empty()); // not ended yet
    append("ee\n(4) - four\n");
    EXPECT_EQ(follower.readNewLines(), (std::vector<std::string>{"(3) - three", "(4) - four"}));
}

TEST_F(LogFollowerTest, AReplacedOrShortenedFileIsFollowedAgainFromItsStart) {
    append("(1) - a long first line\n");
    LogFollower follower(path_);
    follower.readNewLines();
    // The new text is shorter than what was already read, so the follower must start over.
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << "(2) - new\n";
    bool restarted = false;
    EXPECT_EQ(follower.readNewLines(&restarted), std::vector<std::string>{"(2) - new"});
    EXPECT_TRUE(restarted);
    // Deleting and recreating the file gives a new file, also followed from its start.
    fs::remove(path_);
    append("(3) - replaced\n");
    EXPECT_EQ(follower.readNewLines(&restarted), std::vector<std::string>{"(3) - replaced"});
    EXPECT_TRUE(restarted);
}

TEST_F(LogFollowerTest, AFileThatCannotBeOpenedGivesNothing) {
    LogFollower follower(folder_ + "/none/ZENTRIK.LOG");
    EXPECT_FALSE(follower.isOpen());
    EXPECT_TRUE(follower.readNewLines().empty());
}

} // namespace
} // namespace zk
