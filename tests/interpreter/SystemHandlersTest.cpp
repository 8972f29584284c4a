/*
 * Runs PAUSE, DDE and OS steps as one-step tasks named System, and checks the final status each
 * run sends along with what reached the macro and session doubles. RecordingSession stands in for
 * the platform's session control and records each request instead of acting on it; the fixture
 * plugs it into services before any run. Each call to run adds a new task, so within one test the
 * macro double's sent list and the session's calls keep growing from run to run.
 */
#include "RunFixture.h"
#include "platform/SessionControl.h"

namespace zk::testing {
namespace {

// Rebooting cannot happen here; the request is what the step is about.
class RecordingSession final : public SessionControl {
public:
    // Reboot, power-off and logout always report success and leave the error text untouched, so
    // the step can only fail before reaching them.
    bool reboot(std::string&) override { return record("reboot"); }
    bool powerOff(std::string&) override { return record("poweroff"); }
    bool logout(std::string&) override { return record("logout"); }
    // Login is recorded with all three fields, sets the error text every time, and succeeds only
    // for the password "right", so "wrong" fails the step.
    bool checkLogin(const std::string& user, const std::string& password, const std::string& domain,
                    std::string& error) override {
        record("login " + user + "/" + password + "/" + domain);
        error = "refused";
        return password == "right";
    }
    std::vector<std::string> calls;

private:
    bool record(std::string call) {
        calls.push_back(std::move(call));
        return true;
    }
};

class SystemHandlersTest : public RunFixture {
protected:
    SystemHandlersTest() { services.session = &session; }
    std::string run(const std::string& line) {
        // Pushed again on every call, so the window list gains one more copy per run within a
        // test.
        macros.windows.push_back("TfrmSettings|Zentrik4 Settings");
        runToEnd(addTask("System", {line}));
        // The last message sent is the run's final status. Keeping what follows the first ") "
        // leaves text such as "Task ended: System". If there is no ") ", find gives npos, and npos
        // + 2 wraps to 1.
        const std::string last = macros.Sent().back();
        return last.substr(last.find(") ") + 2);
    }
    RecordingSession session;
};

TEST_F(SystemHandlersTest, PauseReadsItsUnit) {
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run("PAUSE: 500 milliseconds"), "Task ended: System");
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
    // An unknown unit does not fail the step, while a length that is not a whole number does.
    EXPECT_EQ(run("PAUSE: 3 fortnights"), "Task ended: System");
    EXPECT_EQ(run("PAUSE: soon seconds"), "Task FAILED: System");
    EXPECT_TRUE(
        log.Has("(!) PAUSE: expected the length of the pause as a whole number, got \"soon\"",
                kLogFailure));
}

TEST_F(SystemHandlersTest, DdeWaitsForTheMacroToBeAccepted) {
    // The trailing 0 still sends the macro with wait. Once the double stops accepting, the same
    // kind of step fails.
    EXPECT_EQ(run("DDE: \"Editor\",\"Files\",\"[Open(a.txt)]\",0"), "Task ended: System");
    EXPECT_NE(
        std::find(macros.Sent().begin(), macros.Sent().end(), "Editor|Files|[Open(a.txt)]|wait"),
        macros.Sent().end());
    macros.accept = false;
    EXPECT_EQ(run("DDE: \"Editor\",\"Files\",\"[Quit]\""), "Task FAILED: System");
}

TEST_F(SystemHandlersTest, OsOperations) {
    EXPECT_EQ(run("OS: Reboot Computer"), "Task ended: System");
    EXPECT_EQ(run("OS: Shutdown Windows"), "Task ended: System");
    EXPECT_EQ(run("OS: Logout"), "Task ended: System");
    // Operation names must match exactly, so the trailing space makes it unknown. No session call
    // is made, which the three-entry calls check confirms.
    EXPECT_EQ(run("OS: Reboot Computer "), "Task FAILED: System"); // not an operation
    EXPECT_TRUE(log.Has("(!) OS: unknown operation \"Reboot Computer \"", kLogFailure));
    EXPECT_EQ(session.calls, (std::vector<std::string>{"reboot", "poweroff", "logout"}));

    // An empty domain is passed through as is. The recorded login line shows user, password and
    // domain joined by slashes.
    EXPECT_EQ(run("OS: Login,\"ann\",\"right\",\"\""), "Task ended: System");
    EXPECT_EQ(run("OS: Login,\"ann\",\"wrong\",\"HOME\""), "Task FAILED: System");
    EXPECT_EQ(session.calls.back(), "login ann/wrong/HOME");

    // Shutting down Zentrik fails until the service window is listed. Once it is listed, the step
    // sends KILLZENTRIK to it and waits.
    EXPECT_EQ(run("OS: Shutdown Zentrik"), "Task FAILED: System");
    macros.windows.push_back("TfrmMain|Zentrik Task Service");
    EXPECT_EQ(run("OS: Shutdown Zentrik"), "Task ended: System");
    const auto sent = macros.Sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "Zentrik|System|KILLZENTRIK|wait"), sent.end());
}

} // namespace
} // namespace zk::testing
