// The example task file as a new user tries it: each example that needs no
// outside server, printer or program of its own runs twice in a row under
// zkctl exec, its boxes answered on the screen.
#include "LauncherFixture.h"

namespace zk::e2e {
namespace {

using ExamplesTest = LauncherTest;

TEST_F(ExamplesTest, TheLocalExamplesRunTwiceInARow) {
    const std::string home = std::getenv("HOME");
    fs::create_directories(home + "/Documents");
    std::ofstream(home + "/Documents/letter.odt") << "a letter";
    fs::copy_file(ZK_SOURCE_DIR "/examples/TASKS.ZKD", taskFile());
    struct Example {
        const char* name;
        const char* box; // the caption of the box it shows, or none
    };
    const Example examples[] = {
        {"Backup documents", "Backup documents"}, {"Heartbeat", nullptr},
        {"Workday reminder", "Zentrik Reminder"}, {"Quarterly review", "Quarterly review"},
        {"Held late task", "Held late task"},
    };
    for (const Example& example : examples) {
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(std::string(example.name) + ", run " + std::to_string(run));
            const std::string output = dataFolder() + "exec.txt";
            const pid_t exec = ::fork();
            if (exec == 0) {
                ::freopen(output.c_str(), "w", stdout);
                ::freopen(output.c_str(), "a", stderr);
                ::execl(ZK_BIN_DIR "/zkctl", "zkctl", "exec", example.name, nullptr);
                ::_exit(127);
            }
            int status = -1;
            const bool ended = waitUntil(
                [&] {
                    if (example.box) {
                        const CommandRun box =
                            runCommand("xdotool search --onlyvisible --name " +
                                       shellQuote(std::string("^") + example.box + "$"));
                        std::istringstream ids(box.output);
                        std::string id;
                        if (box.exitCode == 0 && ids >> id)
                            pressKeyIn(id, "Return"); // OK, or the reminder's Off
                    }
                    return ::waitpid(exec, &status, WNOHANG) == exec;
                },
                20s);
            if (!ended) {
                ::kill(exec, SIGKILL);
                ::waitpid(exec, nullptr, 0);
            }
            std::ifstream in(output);
            const std::string printed{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
            ASSERT_TRUE(ended) << printed;
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
        }
    }
    EXPECT_TRUE(fs::exists(home + "/Backups/letter.odt"));
}

} // namespace
} // namespace zk::e2e
