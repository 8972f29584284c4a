/*
 * Tests how ZKTaskList saves and loads its task file, and the whole-file helpers it relies on.
 * Each test gets a fresh folder named after the process id and the test name, holding TASKS.ZKD.
 * Fixture helpers write raw bytes, read the file back and report its permission bits, so tests can
 * compare exact file contents and modes. The cases cover: round trips; other line endings;
 * creating a missing file; keeping or tightening permissions; saving through a symbolic link;
 * removing stale temporary files; malformed files reported by line; detecting the magic line; and
 * lookups that run during a reload.
 */
#include "taskmodel/AtomicFile.h"
#include "taskmodel/ZKTaskList.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace zk {
namespace {

namespace fs = std::filesystem;

class TaskFileTest : public testing::Test {
protected:
    void SetUp() override {
        // Naming the folder after the process id and test name keeps runs and tests apart.
        // remove_all first clears anything a crashed run left behind.
        dir_ = fs::temp_directory_path() /
               ("zk-taskfile-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "TASKS.ZKD").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Binary mode writes "\r\n" and lone "\r" bytes exactly as given, which the line-ending tests
    // need.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    // A missing or unreadable file turns into a marker string, so comparisons fail instead of
    // dereferencing an empty optional.
    std::string read() { return readWholeFile(path_).value_or("<unreadable>"); }
    mode_t mode() {
        struct stat st {};
        ::stat(path_.c_str(), &st);
        // Only the permission bits are kept. If stat fails, the zero-initialised struct yields 0.
        return st.st_mode & 0777;
    }

    fs::path dir_;
    std::string path_;
};

// Every field filled, step lines with quotes and commas.
void fillEveryField(ZKTask& task) {
    // A comma and doubled-up quotes in the name test that quoting survives the save.
    task.TaskName = "Nightly backup, \"full\"";
    task.LaunchDateTime = encodeDateTime({2026, 12, 31, 23, 59, 58, 0});
    task.Frequency = 1;
    task.Interval = 3;
    task.IntervalType = IntervalType::Weekdays;
    task.Active = true;
    task.Reserved = -7;
    task.LateFlags = LateFlag::Prompt | LateFlag::RelativeToLaunchTime;
    task.Running = true;
    task.Holding = true;
    // The steps include a quoted comma, doubled quotes inside a quoted value and an empty last
    // step, and all must come back unchanged.
    task.Steps = {R"(COPY: "C:\a,b","d")", R"(MESSAGE: "He said ""hi"", twice",1)", "ENDLOOP: 2",
                  ""};
    task.DisabledSteps = {"1", "3"};
    task.TaskTriggers =
        Trigger::Scheduled | Trigger::Hotkey | Trigger::WindowAppears | Trigger::WindowsEvents;
    // An empty detail and non-ASCII UTF-8 text must both round-trip byte for byte.
    task.Details = {"first detail", "", "Grüße – ünïcödé"};
    task.Events = Event::TimeChange | Event::SpoolerChange;
    task.Hotkey = "%^k";
    task.WindowName = "Untitled - Editor";
}

// Saves two tasks and checks the "__ZKTLST__\r\n" magic line and the final CRLF. It then loads
// them, compares each field of the full task, and saves again, requiring output identical to the
// first save.
TEST_F(TaskFileTest, RoundTripKeepsEveryField) {
    ZKTaskList list(path_);
    fillEveryField(*list.AddTask());
    list.AddTask()->TaskName = "Second";
    ASSERT_FALSE(list.SaveToFile());
    const std::string saved = read();
    EXPECT_EQ(saved.substr(0, 12), "__ZKTLST__\r\n");
    EXPECT_EQ(saved.substr(saved.size() - 2), "\r\n");

    ZKTaskList back(path_);
    ASSERT_TRUE(back.LoadFromFile().ok());
    ASSERT_EQ(back.Count(), 2);
    const ZKTask& t = *back.Head();
    ZKTask expected;
    fillEveryField(expected);
    EXPECT_EQ(t.TaskName, expected.TaskName);
    EXPECT_EQ(t.LaunchDateTime, expected.LaunchDateTime);
    EXPECT_EQ(t.Interval, 3);
    EXPECT_EQ(t.IntervalType, IntervalType::Weekdays);
    EXPECT_TRUE(t.Active);
    EXPECT_EQ(t.Reserved, -7);
    EXPECT_EQ(t.LateFlags, expected.LateFlags);
    EXPECT_TRUE(t.Running);
    EXPECT_TRUE(t.Holding);
    EXPECT_EQ(t.Steps, expected.Steps);
    // Four, because the empty fourth step still counts as a read step line.
    EXPECT_EQ(t.StepsReadCount, 4);
    EXPECT_EQ(t.DisabledSteps, expected.DisabledSteps);
    EXPECT_EQ(t.TaskTriggers, expected.TaskTriggers);
    EXPECT_EQ(t.Details, expected.Details);
    EXPECT_EQ(t.DetailsReadCount, 3);
    EXPECT_EQ(t.Events, expected.Events);
    EXPECT_EQ(t.Hotkey, "%^k");
    EXPECT_EQ(t.WindowName, expected.WindowName);
    // "3" is listed in DisabledSteps and "2" is not.
    EXPECT_TRUE(t.isStepDisabled(3));
    EXPECT_FALSE(t.isStepDisabled(2));

    ASSERT_FALSE(back.SaveToFile());
    EXPECT_EQ(read(), saved);
}

// An empty list saves as the magic line alone and loads back as zero tasks.
TEST_F(TaskFileTest, EmptyListIsTheMagicLineOnly) {
    ZKTaskList list(path_);
    ASSERT_FALSE(list.SaveToFile());
    EXPECT_EQ(read(), "__ZKTLST__\r\n");
    ASSERT_TRUE(list.LoadFromFile().ok());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(TaskFileTest, LineFeedsAndTrailingBlankLinesReadAlike) {
    ZKTaskList list(path_);
    fillEveryField(*list.AddTask());
    ASSERT_FALSE(list.SaveToFile());
    std::string text = read();
    std::string unix;
    for (char c : text)
        if (c != '\r')
            unix += c;
    // LF-only endings plus two trailing blank lines must load as the same single task; the next
    // save writes CRLF again and matches the original bytes.
    write(unix + "\n\n");
    ZKTaskList back(path_);
    ASSERT_TRUE(back.LoadFromFile().ok());
    ASSERT_EQ(back.Count(), 1);
    ASSERT_FALSE(back.SaveToFile());
    EXPECT_EQ(read(), text);
}

// With every "\n" removed, lone "\r" characters must still split the lines, so both tasks load and
// the resave matches the CRLF original.
TEST_F(TaskFileTest, LoneCarriageReturnsEndLinesToo) {
    ZKTaskList list(path_);
    fillEveryField(*list.AddTask());
    list.AddTask()->TaskName = "Second";
    ASSERT_FALSE(list.SaveToFile());
    const std::string text = read();
    std::string classic;
    for (char c : text)
        if (c != '\n')
            classic += c;
    write(classic);
    ZKTaskList back(path_);
    ASSERT_TRUE(back.LoadFromFile().ok());
    ASSERT_EQ(back.Count(), 2);
    ASSERT_FALSE(back.SaveToFile());
    EXPECT_EQ(read(), text);
}

// Loading a missing file creates it as an empty task file with mode 0600. When its folder does not
// exist, the outcome is CannotCreate, so no folders are made.
TEST_F(TaskFileTest, MissingFileIsCreatedAsAnEmptyTaskFile) {
    ZKTaskList list(path_);
    const TaskFileLoad load = list.LoadFromFile();
    EXPECT_EQ(load.outcome, TaskFileLoad::Outcome::CreatedEmpty);
    EXPECT_TRUE(ZKTaskList::IsTaskFile(path_));
    EXPECT_EQ(mode(), 0600u);

    ZKTaskList nowhere((dir_ / "no" / "such" / "folder" / "T.ZKD").string());
    EXPECT_EQ(nowhere.LoadFromFile().outcome, TaskFileLoad::Outcome::CannotCreate);
}

// The first save creates the file as 0600. A later save keeps the user's 0640. Exactly one
// directory entry shows no temporary file is left. A failed save into a missing folder reports an
// error whose text names that folder.
TEST_F(TaskFileTest, SavingKeepsPermissionsAndLeavesNoTemporaryFile) {
    ZKTaskList list(path_);
    ASSERT_FALSE(list.SaveToFile());
    EXPECT_EQ(mode(), 0600u);
    ::chmod(path_.c_str(), 0640);
    list.AddTask()->TaskName = "X";
    ASSERT_FALSE(list.SaveToFile());
    EXPECT_EQ(mode(), 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);

    ZKTaskList unwritable((dir_ / "missing" / "T.ZKD").string());
    const auto error = unwritable.SaveToFile();
    ASSERT_TRUE(error);
    EXPECT_NE(error->describe().find("missing"), std::string::npos);
}

// A file whose steps hold no password keeps 0644 and raises no notice. Each of the three
// password-bearing steps (POP, OS Login written with a tab after the colon, FTPLOGIN) forces 0600
// on save and sends one notice through Notice. The notice names the path and the old and new
// modes; the mode is reset to 0664 before each save, which is why there are three notices.
TEST_F(TaskFileTest, AFileWithPasswordsIsMadePrivateWhenSaved) {
    std::vector<std::string> notices;
    ZKTaskList list(path_);
    list.Notice = [&](const std::string& text) { notices.push_back(text); };
    list.AddTask()->Steps = {"PAUSE: 1 seconds"};
    ASSERT_FALSE(list.SaveToFile());
    ::chmod(path_.c_str(), 0644);
    ASSERT_FALSE(list.SaveToFile());
    EXPECT_EQ(mode(), 0644u); // nothing secret: the user's choice stands
    EXPECT_TRUE(notices.empty());

    for (const char* step : {"POP: \"m\",\"me\",\"pw\",1,0", "OS:\tLogin,\"me\",\"pw\",\"\"",
                             "FTPLOGIN: \"h\",\"u\",\"pw\",21,\"\",0"}) {
        list.TaskAt(0)->Steps = {"PAUSE: 1 seconds", step};
        ::chmod(path_.c_str(), 0664);
        ASSERT_FALSE(list.SaveToFile());
        EXPECT_EQ(mode(), 0600u) << step;
    }
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], path_ + " holds passwords and could be read by other users: its "
                                  "permissions went from 0664 to 0600");
    // The file is already 0600, so the save sends no further notice.
    ASSERT_FALSE(list.SaveToFile()); // already private: nothing to say
    EXPECT_EQ(notices.size(), 3u);
}

// path_ is a symbolic link to real/TASKS.ZKD. The save must update the target's contents, keep
// path_ a link, and leave only that one file in the target folder.
TEST_F(TaskFileTest, SavingThroughASymbolicLinkReplacesItsTarget) {
    fs::create_directories(dir_ / "real");
    const fs::path real = dir_ / "real" / "TASKS.ZKD";
    std::ofstream(real) << "__ZKTLST__\r\n";
    fs::create_symlink(real, path_);
    ZKTaskList list(path_);
    list.AddTask()->TaskName = "Through the link";
    ASSERT_FALSE(list.SaveToFile());
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_NE(readWholeFile(real.string())->find("Through the link"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), fs::directory_iterator()), 1);
}

TEST_F(TaskFileTest, TheNextSaveRemovesTheTemporaryFileOfAWriterThatDied) {
    ZKTaskList list(path_);
    ASSERT_FALSE(list.SaveToFile());
    // What a writer killed before its rename leaves behind, and one still at work.
    const fs::path abandoned = dir_ / ".TASKS.ZKD.part-k1ll3d";
    const fs::path fresh = dir_ / ".TASKS.ZKD.part-w0rk1n";
    const fs::path foreign = dir_ / "TASKS.ZKD.backup";
    for (const fs::path& p : {abandoned, fresh, foreign})
        std::ofstream(p) << "__ZKTLST__\r\nhalf";
    fs::last_write_time(abandoned, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    list.AddTask()->TaskName = "X";
    ASSERT_FALSE(list.SaveToFile());
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_TRUE(fs::exists(fresh)); // may belong to a writer still at work
    EXPECT_TRUE(fs::exists(foreign));
}

// One broken record, the file line its error must report, and a phrase the message must contain.
struct MalformedCase {
    const char* name;
    std::string record; // lines after the magic line and one good task
    int line;           // the file line reported
    const char* says;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

// Combines the temporary-folder fixture with a MalformedCase parameter.
class MalformedFileTest : public TaskFileTest, public testing::WithParamInterface<MalformedCase> {};

// One good task (lines 2 to 19), then the broken record from line 20.
const std::string kGoodTask =
    "Good\r\n1/2/2026 3:4:5 PM\r\n0\r\n0\r\n0\r\n1\r\n0\r\n9\r\n0\r\n0\r\n"
    "1\r\nPAUSE: 1 seconds\r\n0\r\n1\r\n0\r\n0\r\n\r\n\r\n";

TEST_P(MalformedFileTest, NothingIsLoadedAndTheFileIsUntouched) {
    const MalformedCase& c = GetParam();
    const std::string text = "__ZKTLST__\r\n" + kGoodTask + c.record;
    write(text);
    ZKTaskList list(path_);
    list.AddTask()->TaskName = "Kept";
    const TaskFileLoad load = list.LoadFromFile();
    EXPECT_EQ(load.outcome, TaskFileLoad::Outcome::Malformed);
    EXPECT_EQ(load.error.line, c.line) << load.error.describe();
    EXPECT_NE(load.error.message.find(c.says), std::string::npos) << load.error.message;
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(read(), text);
}

// Reported lines: a record cut after three lines fails at its fourth, the first line missing.
// "$1F" is refused as not decimal. A step count of 5 with a single step "A" fails at 19 + 13,
// where the second step should be.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedFileTest,
    testing::Values(
        MalformedCase{"MissingLines", "Bad\r\n1/2/2026 3:4:5 PM\r\n0\r\n", 19 + 4,
                      "file ends inside the task \"Bad\""},
        MalformedCase{"NumberNotDecimal", "Bad\r\n1/2/2026 3:4:5 PM\r\nonce\r\n", 19 + 3,
                      "frequency"},
        MalformedCase{"HexIsNotDecimal", "Bad\r\n1/2/2026 3:4:5 PM\r\n0\r\n$1F\r\n", 19 + 4,
                      "interval"},
        MalformedCase{"DateDoesNotSplit", "Bad\r\n1/2/2026 15:04\r\n", 19 + 2, "M/D/YYYY"},
        MalformedCase{"NegativeCount",
                      "Bad\r\n1/2/2026 3:4:5 PM\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n-1\r\n",
                      19 + 11, "number of steps"},
        MalformedCase{
            "CountBeyondTheFile",
            "Bad\r\n1/2/2026 3:4:5 PM\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n5\r\nA\r\n",
            19 + 13, "a step line"}),
    [](const auto& testCase) { return testCase.param.name; });

// The file must start with "__ZKTLST__" in exactly that case. No line end is needed after it and
// trailing text is allowed. An empty path, a missing file, an empty file, a shorter prefix and a
// directory all give false.
TEST_F(TaskFileTest, IsTaskFile) {
    EXPECT_FALSE(ZKTaskList::IsTaskFile(""));
    EXPECT_FALSE(ZKTaskList::IsTaskFile(path_)); // missing
    write("");
    EXPECT_FALSE(ZKTaskList::IsTaskFile(path_));
    write("__ZKTLST");
    EXPECT_FALSE(ZKTaskList::IsTaskFile(path_));
    write("__zktlst__\r\n");
    EXPECT_FALSE(ZKTaskList::IsTaskFile(path_));
    write("__ZKTLST__");
    EXPECT_TRUE(ZKTaskList::IsTaskFile(path_));
    write("__ZKTLST__ and more\r\n");
    EXPECT_TRUE(ZKTaskList::IsTaskFile(path_));
    EXPECT_FALSE(ZKTaskList::IsTaskFile(dir_.string()));
}

// A reader thread keeps looking up "T7" while the main thread clears and reloads 100 times. A
// lookup may find nothing mid-reload, but any task it finds must be whole. The TaskPtr taken
// before the reloads must still read "T7" after all the clears.
TEST_F(TaskFileTest, ReloadWhileAnotherThreadLooksUp) {
    ZKTaskList list(path_);
    for (int i = 0; i < 50; ++i)
        list.AddTask()->TaskName = "T" + std::to_string(i);
    ASSERT_FALSE(list.SaveToFile());
    TaskPtr held = list.taskNamed("T7");
    std::thread reader([&] {
        for (int i = 0; i < 2000; ++i)
            if (TaskPtr t = list.taskNamed("T7")) {
                EXPECT_EQ(t->TaskName, "T7");
            }
    });
    for (int round = 0; round < 100; ++round) {
        list.Clear();
        ASSERT_TRUE(list.LoadFromFile().ok());
    }
    reader.join();
    EXPECT_EQ(list.Count(), 50);
    EXPECT_EQ(held->TaskName, "T7");
}

} // namespace
} // namespace zk
