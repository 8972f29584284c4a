/*
 * Exercises the file steps COPY, MOVE, DELETE, RENAME, MAKEDIR, REMDIR and CD. Each line runs as a
 * one-step task named Files, and success is read from the last status message sent. Helpers write
 * and read files under the fixture's path() and quote full paths as step arguments. The tests then
 * check both the files on disk and failure-level log lines.
 */
#include "RunFixture.h"

#include <fstream>

namespace zk::testing {
namespace {

namespace fs = std::filesystem;

class FileHandlersTest : public RunFixture {
protected:
    void write(const std::string& name, const std::string& text) {
        // Parent folders are created first, so nested names such as "src/a.txt" can be written in
        // one call.
        fs::create_directories(fs::path(path(name)).parent_path());
        std::ofstream(path(name)) << text;
    }
    std::string read(const std::string& name) {
        std::ifstream in(path(name));
        // A missing file opens a failed stream and reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Runs one step and says whether the task ended well.
    bool step(const std::string& line) {
        macros.windows = {"TfrmSettings|Zentrik4 Settings"};
        runToEnd(addTask("Files", {line}));
        // The last message sent is this run's own final status line, such as "(...) Task ended:
        // Files".
        const std::string last = macros.Sent().back();
        return last.find("Task ended: Files") != std::string::npos;
    }
    std::string q(const std::string& name) { return "\"" + path(name) + "\""; }
};

TEST_F(FileHandlersTest, CopyPatternsIntoANewFolderAndOverwrite) {
    write("src/a.txt", "A");
    write("src/b.txt", "B");
    write("src/c.log", "C");
    write("dst/a.txt", "old");
    // Only *.txt files are copied. The existing dst/a.txt is overwritten, and the sources stay in
    // place.
    EXPECT_TRUE(step("COPY: " + q("src/*.txt") + "," + q("dst")));
    EXPECT_EQ(read("dst/a.txt"), "A");
    EXPECT_EQ(read("dst/b.txt"), "B");
    EXPECT_FALSE(fs::exists(path("dst/c.log")));
    EXPECT_TRUE(fs::exists(path("src/a.txt")));

    // Destination folders that do not exist yet are created, however deep.
    EXPECT_TRUE(step("COPY: " + q("src/*.log") + "," + q("deep/new/folder")));
    EXPECT_EQ(read("deep/new/folder/c.log"), "C");

    // A single file copied to a name that does not exist yet takes that name. A folder copied to a
    // new name is copied whole.
    EXPECT_TRUE(step("COPY: " + q("src/a.txt") + "," + q("renamed/copy.txt")));
    EXPECT_EQ(read("renamed/copy.txt"), "A");

    EXPECT_TRUE(step("COPY: " + q("src") + "," + q("tree")));
    EXPECT_EQ(read("tree/b.txt"), "B");

    // A pattern that matches nothing fails with "nothing matches", and so does a missing single
    // file.
    EXPECT_FALSE(step("COPY: " + q("src/*.none") + "," + q("dst")));
    EXPECT_TRUE(log.Has("(!) COPY: nothing matches", kLogFailure));
    EXPECT_FALSE(step("COPY: " + q("missing.txt") + "," + q("dst")));
}

TEST_F(FileHandlersTest, MoveLeavesNothingBehind) {
    write("in/1.dat", "1");
    write("in/2.dat", "2");
    write("out/1.dat", "old");
    EXPECT_TRUE(step("MOVE: " + q("in/*.dat") + "," + q("out")));
    EXPECT_EQ(read("out/1.dat"), "1");
    EXPECT_EQ(read("out/2.dat"), "2");
    // The source folder is left empty, so repeating the MOVE matches nothing and fails.
    EXPECT_TRUE(fs::is_empty(path("in")));
    EXPECT_FALSE(step("MOVE: " + q("in/*.dat") + "," + q("out")));
}

TEST_F(FileHandlersTest, AFolderIsNeverCopiedOrMovedIntoItself) {
    write("tree/a.txt", "A");
    write("tree/sub/b.txt", "B");
    const auto entries = [&] {
        return std::distance(fs::recursive_directory_iterator(path("tree")),
                             fs::recursive_directory_iterator());
    };
    // Each destination lies inside the source. This covers trailing slashes, "sub/..//sub" (which
    // still names tree/sub), and "*" from the fixture root, which also matches tree itself.
    for (const std::string& line :
         {"COPY: " + q("tree") + "," + q("tree/sub"), "COPY: " + q("tree") + "," + q("tree/new/"),
          "MOVE: " + q("tree") + "," + q("tree/sub"),
          "MOVE: " + q("tree/") + "," + q("tree/sub/..//sub"),
          "COPY: " + q("*") + "," + q("tree/sub")}) {
        EXPECT_FALSE(step(line)) << line;
        EXPECT_TRUE(log.Has("inside itself", kLogFailure)) << line;
        // Three entries: a.txt, sub and sub/b.txt.
        EXPECT_EQ(entries(), 3) << line; // the source whole, nothing added
        EXPECT_EQ(read("tree/sub/b.txt"), "B");
    }
    // Copying sub into tree lands on tree/sub itself, so the step succeeds and nothing is added.
    EXPECT_TRUE(step("COPY: " + q("tree/sub") + "," + q("tree"))); // onto itself: no change
    EXPECT_EQ(entries(), 3);
}

TEST_F(FileHandlersTest, DeleteSendsMatchesToTheTrash) {
    write("junk/x.tmp", "x");
    write("junk/y.tmp", "y");
    write("junk/keep.txt", "k");
    EXPECT_TRUE(step("DELETE: " + q("junk/*.tmp")));
    EXPECT_FALSE(fs::exists(path("junk/x.tmp")));
    EXPECT_TRUE(fs::exists(path("junk/keep.txt")));
    // Trashed files go under a Trash folder in the fixture's path. The file goes to files/, with a
    // .trashinfo record in info/ holding its original path.
    EXPECT_EQ(read("Trash/files/x.tmp"), "x");
    const std::string info = read("Trash/info/y.tmp.trashinfo");
    EXPECT_NE(info.find("[Trash Info]\nPath=" + path("junk/y.tmp") + "\nDeletionDate="),
              std::string::npos)
        << info;

    write("junk/x.tmp", "second");
    EXPECT_TRUE(step("DELETE: " + q("junk/x.tmp")));
    // A name already taken in the trash gets a ".2" suffix instead of being overwritten.
    EXPECT_EQ(read("Trash/files/x.tmp.2"), "second");
    EXPECT_FALSE(step("DELETE: " + q("junk/*.tmp")));
}

TEST_F(FileHandlersTest, RenameMakeDirRemDir) {
    write("r/old.txt", "o");
    write("r/taken.txt", "t");
    // Renaming onto an existing file fails and leaves that file untouched.
    EXPECT_FALSE(step("RENAME: " + q("r/old.txt") + "," + q("r/taken.txt")));
    EXPECT_EQ(read("r/taken.txt"), "t");
    EXPECT_TRUE(step("RENAME: " + q("r/old.txt") + "," + q("r/new.txt")));
    EXPECT_EQ(read("r/new.txt"), "o");

    EXPECT_TRUE(step("MAKEDIR: " + q("made")));
    EXPECT_TRUE(fs::is_directory(path("made")));
    EXPECT_FALSE(step("MAKEDIR: " + q("made")));
    // MAKEDIR creates no missing parents, and an existing folder counts as a failure.
    EXPECT_FALSE(step("MAKEDIR: " + q("a/b/c")));

    // REMDIR refuses a folder that still has files in it.
    EXPECT_FALSE(step("REMDIR: " + q("r")));
    EXPECT_TRUE(fs::exists(path("r/new.txt")));
    EXPECT_TRUE(step("REMDIR: " + q("made")));
    EXPECT_FALSE(fs::exists(path("made")));
}

TEST_F(FileHandlersTest, CdChangesTheFolderAndAlwaysSucceeds) {
    const fs::path before = fs::current_path();
    write("here/file", "f");
    EXPECT_TRUE(step("CD: " + q("here")));
    EXPECT_EQ(fs::current_path(), fs::path(path("here")));
    // Relative paths now resolve against the new working folder.
    EXPECT_TRUE(step("COPY: \"file\",\"copy\""));
    EXPECT_EQ(read("here/copy"), "f");
    // A missing folder still lets the step succeed, but it logs a failure-level line.
    EXPECT_TRUE(step("CD: " + q("nowhere")));
    EXPECT_TRUE(log.Has("(!) CD:", kLogFailure));
    // The working folder belongs to the whole process, so it is restored to keep later tests
    // unaffected.
    fs::current_path(before);
}

} // namespace
} // namespace zk::testing
