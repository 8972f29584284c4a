// The Action object: every method's step line reaches a real command server as the launcher
// would receive it.
#include "AutomationTestSupport.h"
#include "automation/TZKAction.h"
#include "platform/linux/dbus/SdBusMacroClient.h"

#include <gtest/gtest.h>

using namespace zk;
using namespace zk::automation;
using zk::test::call;

namespace {

// Each test gets a new Action object whose macros go through an SdBusMacroClient, and whose
// launcher program is a path that does not exist.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Being static, the bus starts at the first SetUp and stays up until the process exits. If
        // dbus-daemon cannot start, every test fails here.
        static zk::test::PrivateBus bus; // one per process, see PrivateBus
        ASSERT_TRUE(bus.started());
        services.macros = &client;
        services.launcherProgram = "/nonexistent/zentrik";
        action = om::Ref<om::IDispatch>::adopt(TZKAction::create(services));
    }

    SdBusMacroClient client;
    AutomationServices services;
    om::Ref<om::IDispatch> action;
};

// The method to call, its arguments, and the text expected after "PLAYSTEPS: ".
struct LineCase {
    const char* method;
    std::vector<om::Variant> args;
    const char* line;
};

TEST_F(ActionTest, EveryMethodSendsItsStepLineToTheLauncher) {
    zk::test::LauncherDouble launcher;
    ASSERT_TRUE(launcher.listening());
    // The expected lines quote most values but leave Focus, OSCommand and the SendKeys text bare.
    // They quote the SendKeys delay and the FTPUpload port, and send FTPDownload's sixth argument
    // before its fifth. They name FTPDownloadEx FTPDNLOADEX and FTPChDir FTPCD, and FTPLogout
    // sends "current" without an argument.
    const std::vector<LineCase> cases = {
        {"PlayRecording", {"/r/a.rec"}, R"(RECORD: "/r/a.rec")"},
        {"Focus", {"Invoice, draft"}, "FOCUS: Invoice, draft"},
        {"DDE", {"Srv", "Top", "Item"}, R"(DDE: "Srv","Top","Item")"},
        {"Start", {"xterm", "-e top", int32_t(1), "/tmp"}, R"(START: "xterm","-e top",1,"/tmp")"},
        {"OSCommand", {"ls -l > x"}, "OS: ls -l > x"},
        {"SendKeys",
         {int32_t(1), int32_t(50), "Hello, \"you\"{ENTER}"},
         R"(SEND: 1,"50",Hello, "you"{ENTER})"},
        {"PlaySound", {"/s/ding.wav", int16_t(0)}, R"(SOUND: "/s/ding.wav",0)"},
        {"RunScript", {"/b/x.bas"}, R"(SCRIPT: "/b/x.bas")"},
        {"OpenFile", {"/d/a.txt"}, R"(OPEN: "/d/a.txt")"},
        {"PrintFile", {"/d/a.txt"}, R"(PRINT: "/d/a.txt")"},
        {"MoveFile", {"/a", "/b"}, R"(MOVE: "/a","/b")"},
        {"RenameFile", {"/a", "/b"}, R"(RENAME: "/a","/b")"},
        {"CopyFile", {"/a", "/b"}, R"(COPY: "/a","/b")"},
        {"FTPUpload",
         {"ftp.x", "u", "p", int32_t(21), "/l/a", "/r/a", "/l/log", int32_t(1)},
         R"(FTPUPLOAD: "ftp.x","u","p","21","/l/a","/r/a","/l/log",1)"},
        {"FTPDownload",
         {"ftp.x", "u", "p", "21", "/pub/a.txt", "C:\\a.txt", "/l/log", int32_t(0)},
         R"(FTPDOWNLOAD: "ftp.x","u","p","21","C:\a.txt","/pub/a.txt","/l/log",0)"},
        {"FTPLogin",
         {"ftp.x", "u", "p", "", "/l/log", int32_t(0)},
         R"(FTPLOGIN: "ftp.x","u","p","","/l/log",0)"},
        {"FTPLogout", {}, R"(FTPLOGOUT: "current")"},
        {"FTPUploadEx",
         {"/l/a", "/r/a", int32_t(2), int32_t(0), "12:00"},
         R"(FTPUPLOADEX: "/l/a","/r/a",2,0,"12:00")"},
        {"FTPDownloadEx",
         {"/r/a", "/l/a", int32_t(1), int32_t(1), ""},
         R"(FTPDNLOADEX: "/r/a","/l/a",1,1,"")"},
        {"FTPDelete", {"a"}, R"(FTPDELETE: "a")"},
        {"FTPRemDir", {"d"}, R"(FTPREMDIR: "d")"},
        {"FTPMakeDir", {"d"}, R"(FTPMAKEDIR: "d")"},
        {"DeleteFile", {"/a"}, R"(DELETE: "/a")"},
        {"MakeDir", {"/d"}, R"(MAKEDIR: "/d")"},
        {"RemDir", {"/d"}, R"(REMDIR: "/d")"},
        {"FTPChDir", {"pub"}, R"(FTPCD: "pub")"},
        {"ChDir", {"/d"}, R"(CD: "/d")"},
        {"FTPRename", {"a", "b"}, R"(FTPRENAME: "a","b")"},
        {"SendMail",
         {"smtp.x", "me@x", "you@x", "", "Hi", "/m/1.txt"},
         R"(SMTP: "smtp.x","me@x","you@x","","Hi","/m/1.txt")"},
        // No escaping: the quote inside the value goes out as it is.
        {"DeleteFile", {"a\"b"}, R"(DELETE: "a"b")"},
    };
    // 29 members matches the 29 distinct methods in the table, where DeleteFile appears twice. A
    // new member makes this fail until it gets a case.
    ASSERT_EQ(TZKAction::interfaceInfo().members.size(), 29u);
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.method);
        // Only kInvokeMethod is passed, so each call is a method call, not a property read.
        auto result = call(action, c.method, c.args, om::kInvokeMethod);
        ASSERT_EQ(result.hr, om::kOk) << result.error.description;
        // Each call must deliver exactly one macro, in order, ending in a carriage return. next()
        // returns "" after its timeout, so a missing macro fails instead of hanging.
        EXPECT_EQ(launcher.next(), std::string("PLAYSTEPS: ") + c.line + "\r");
    }
}

// No LauncherDouble is running here, so nothing receives the macro, yet the call still reports
// kOk.
TEST_F(ActionTest, WithoutALauncherACallStillSucceeds) {
    auto result = call(action, "FTPLogout", {}, om::kInvokeMethod);
    EXPECT_EQ(result.hr, om::kOk);
}

TEST_F(ActionTest, AnArgumentWithoutTextIsAnAutomationError) {
    // A Null where Focus needs text makes Invoke return kException, with code kUnexpected and a
    // non-empty description.
    auto result = call(action, "Focus", {om::Null{}}, om::kInvokeMethod);
    ASSERT_EQ(result.hr, om::kException);
    EXPECT_EQ(result.error.code, om::kUnexpected);
    EXPECT_FALSE(result.error.description.empty());
}

} // namespace
