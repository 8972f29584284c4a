// The FTP and mail steps against real servers on loopback.
#include "../platform/net/LoopbackServer.h"
#include "RunFixture.h"
#include "common/SecretMasking.h"
#include "platform/linux/net/CurlNetClients.h"

#include <fstream>
#include <sstream>

namespace zk::testing {
namespace {

namespace fs = std::filesystem;
using zk::test::LoopbackServer;
using zk::test::readFile;
using zk::test::writeFile;

// The password contains a space and `!`. It therefore has to travel quoted in step lines, and the
// tests check that it never appears in a trail or in a masked log line.
constexpr const char* kUser = "zkuser";
constexpr const char* kPassword = "se cr3t!pw";

class NetStepsTest : public RunFixture {
protected:
    // Without this entry, `windowExists` reports no settings window. The status messages that
    // `statuses()` reads are taken from what the runs sent through the macro client.
    NetStepsTest() {
        services.net = &net;
        macros.windows.push_back("TfrmSettings|Zentrik4 Settings");
    }

    // The status messages of the runs so far, without their times.
    std::vector<std::string> statuses() const {
        // Keeps only entries that contain `MESSAGE: (` and drops everything up to the first `) `
        // after it. For example, `s|t|MESSAGE: (t1) Task ended: Net` becomes `Task ended: Net`.
        std::vector<std::string> texts;
        for (const std::string& sent : macros.Sent())
            if (const auto at = sent.find("MESSAGE: ("); at != std::string::npos)
                texts.push_back(sent.substr(sent.find(") ", at) + 2));
        return texts;
    }
    bool posted(const std::string& text) const {
        const auto all = statuses();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    // Returns the last status after the run has ended. At least one status must have been posted,
    // because `back()` is called on the list.
    std::string runTask(std::vector<std::string> steps) {
        runToEnd(addTask("Net", std::move(steps)));
        return statuses().back();
    }

    CurlNetClients net;
};

class FtpStepsTest : public NetStepsTest {
protected:
    // The base fixture has already created `dir`. The FTP server is started on `root()` with the
    // test credentials and listens on a loopback port, which it reports later.
    FtpStepsTest() {
        fs::create_directories(root());
        server = std::make_unique<LoopbackServer>(
            "ftp_server.py", std::vector<std::string>{"--root", root().string(), "--user", kUser,
                                                      "--password", kPassword});
    }
    fs::path root() const { return dir / "root"; }
    // The values every connecting step starts with.
    std::string logon() const {
        return "\"127.0.0.1\",\"" + std::string(kUser) + "\",\"" + kPassword + "\"," +
               std::to_string(server->port());
    }
    // Appends the quoted trail file and the log mode. The tests below show that mode 1 empties the
    // trail, mode 0 appends to it, and the name `"0"` writes no trail.
    std::string login(const std::string& logFile, int mode) const {
        return "FTPLOGIN: " + logon() + ",\"" + logFile + "\"," + std::to_string(mode);
    }

    std::unique_ptr<LoopbackServer> server;
};

TEST_F(FtpStepsTest, SessionStepsWorkOnTheOpenConnection) {
    writeFile(dir / "up.txt", "line one\nline two\n");
    writeFile(dir / "trail.log", "old line\n");
    // The whole sequence shares the connection opened by FTPLOGIN. Each step is expected to work
    // relative to the current directory set by FTPCD, which is why the trail shows `/work/b.txt`.
    const std::string result = runTask({
        login(path("trail.log"), 1),
        "FTPMAKEDIR: \"work\"",
        "FTPCD: \"work\"",
        "FTPUPLOADEX: \"" + path("up.txt") + "\",\"a.txt\",5", // 5 keeps the mode
        "FTPRENAME: \"a.txt\",\"b.txt\"",
        "FTPDNLOADEX: \"b.txt\",\"" + path("back.txt") + "\",2", // the remote file comes first
        "FTPDELETE: \"b.txt\"",
        "FTPCD: \"/\"",
        "FTPREMDIR: \"work\"",
        "FTPLOGOUT: \"Current\"",
    });
    EXPECT_EQ(result, "Task ended: Net");
    EXPECT_EQ(readFile(dir / "back.txt"), "line one\nline two\n");
    // FTPREMDIR succeeded only if the earlier delete left `work` empty.
    EXPECT_FALSE(fs::exists(root() / "work"));
    const std::vector<std::string> expected{
        "Task started: Net",         "Net: Logged on to FTP server.",
        "Net: Upload started.",      "Net: Upload complete.",
        "Net: Download started.",    "Net: Download complete.",
        "Net: FTP Logout complete.", "Task ended: Net"};
    EXPECT_EQ(statuses(), expected);

    const std::string trail = readFile(dir / "trail.log");
    EXPECT_EQ(trail.find("old line"), std::string::npos) << "mode 1 empties the log";
    EXPECT_NE(trail.find("MKD /work"), std::string::npos) << trail;
    EXPECT_NE(trail.find("RNTO /work/b.txt"), std::string::npos) << trail;
    EXPECT_EQ(trail.find(kPassword), std::string::npos) << trail;
    // The log masks step lines as it writes them; nothing else carries the password.
    for (const auto& [line, level] : log.Lines())
        EXPECT_EQ(MaskSecrets(line).find(kPassword), std::string::npos) << line;
}

TEST_F(FtpStepsTest, LogModeZeroAppendsAndLogNameZeroWritesNothing) {
    writeFile(dir / "trail.log", "old line\n");
    EXPECT_EQ(runTask({login(path("trail.log"), 0), "FTPLOGOUT: \"Current\""}), "Task ended: Net");
    const std::string trail = readFile(dir / "trail.log");
    // `rfind(..., 0) == 0` checks that the trail still begins with the old line, which means mode
    // 0 appended rather than emptied it.
    EXPECT_EQ(trail.rfind("old line\n", 0), 0u);
    EXPECT_NE(trail.find("QUIT"), std::string::npos) << trail;

    const fs::path before = fs::current_path();
    // Switching to the test folder means that a trail literally named `0` would land in `dir`,
    // where the check below would find it. The previous folder is restored before the check.
    fs::current_path(dir);
    EXPECT_EQ(runTask({login("0", 1), "FTPLOGOUT: \"Current\""}), "Task ended: Net");
    fs::current_path(before);
    EXPECT_FALSE(fs::exists(dir / "0"));
}

TEST_F(FtpStepsTest, SecondLoginReplacesTheFirstAndLogoutWithoutConnectionIsSilent) {
    writeFile(dir / "up.txt", "x");
    // The first FTPLOGOUT runs with no connection open and must not fail the task. The first login
    // then replaces an empty port with the one given after the colon in the host.
    EXPECT_EQ(runTask({"FTPLOGOUT: \"Current\"",
                       // An empty port keeps the client's own; here the host carries one.
                       "FTPLOGIN: \"127.0.0.1:" + std::to_string(server->port()) + "\",\"" + kUser +
                           "\",\"" + kPassword + "\",,\"0\",0",
                       login(path("second.log"), 1),
                       "FTPUPLOADEX: \"" + path("up.txt") + "\",\"x.txt\",0"}),
              "Task ended: Net");
    // The upload went through the second login's connection.
    EXPECT_EQ(readFile(root() / "x.txt"), "x");
    const auto all = statuses();
    EXPECT_EQ(std::count(all.begin(), all.end(), "Net: Logged on to FTP server."), 2);
    // The connection still open ends with the run.
    const std::string second = readFile(dir / "second.log");
    // No FTPLOGOUT follows the second login, yet its trail has QUIT, so ending the run closed that
    // connection.
    EXPECT_NE(second.find("QUIT"), std::string::npos) << second;
}

TEST_F(FtpStepsTest, OneShotStepsUseAClientOfTheirOwnButTakeOverTheTrail) {
    writeFile(dir / "up.txt", "payload");
    // FTPUPLOAD and FTPDOWNLOAD open their own client with full logon values, while the session
    // from FTPLOGIN stays open.
    const std::string result = runTask({
        login(path("session.log"), 1),
        "FTPUPLOAD: " + logon() + ",\"" + path("up.txt") + "\",\"r.txt\",\"" + path("shot.log") +
            "\",1",
        // Local file fifth, remote file sixth, as for FTPUPLOAD.
        "FTPDOWNLOAD: " + logon() + ",\"" + path("down.txt") + "\",\"r.txt\",\"" +
            path("shot.log") + "\",0",
        "FTPCD: \"/\"",
        "FTPLOGOUT: \"Current\"",
    });
    EXPECT_EQ(result, "Task ended: Net");
    EXPECT_EQ(readFile(dir / "down.txt"), "payload");
    EXPECT_TRUE(posted("Net: FTP Logout complete.")) << "the connection stayed open";
    const std::string session = readFile(dir / "session.log");
    const std::string shot = readFile(dir / "shot.log");
    // The one-shot transfers write to `shot.log`, not `session.log`. After them, the session's own
    // CWD is written to `shot.log` as well.
    EXPECT_EQ(session.find("STOR"), std::string::npos) << session;
    EXPECT_EQ(session.find("CWD /"), std::string::npos) << session;
    EXPECT_NE(shot.find("STOR /r.txt"), std::string::npos) << shot;
    EXPECT_NE(shot.find("RETR /r.txt"), std::string::npos) << "mode 0 appended: " << shot;
    EXPECT_NE(shot.find("CWD /"), std::string::npos) << "the connection's trail moved: " << shot;
}

// One FTP step that must fail the task, along with what the failure leaves behind.
struct FailCase {
    const char* name;
    const char* line;   // "{logon}": host, user, password, port; "{port}", "{dir}": the folder
    const char* status; // the last message before the task's end, or "" for none
    const char* logged; // a part of a failure log line, or "" for none
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const FailCase& c, std::ostream* out) {
    *out << c.name;
}

class FtpFailures : public FtpStepsTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(FtpFailures, FailTheStep) {
    // Each placeholder is replaced at its first occurrence only, which is enough because every
    // case line uses each placeholder at most once.
    std::string line = GetParam().line;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"{logon}", logon()},
                                   {"{dir}", dir.string()},
                                   {"{port}", std::to_string(server->port())}})
        if (const auto at = line.find(from); at != std::string::npos)
            line.replace(at, from.size(), to);
    EXPECT_EQ(runTask({line}), "Task FAILED: Net");
    const auto all = statuses();
    // An empty string skips the check. `all[size - 2]` is the message just before `Task FAILED:
    // Net`.
    if (*GetParam().status) {
        EXPECT_EQ(all[all.size() - 2], GetParam().status);
    }
    if (*GetParam().logged) {
        EXPECT_TRUE(log.Has(GetParam().logged, kLogFailure));
    }
}

// `PortNotANumber`, `LogModeNotANumber` and `TransferTypeNotANumber` expect no status but a
// failure log line. `MissingRemoteFile` only requires that the task fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtpFailures,
    ::testing::Values(
        FailCase{"NoConnection", "FTPDELETE: \"a\"", "Net: No FTP connection.", ""},
        FailCase{"WrongPassword", "FTPLOGIN: \"127.0.0.1\",\"zkuser\",\"wrong\",{port},\"0\",0",
                 "Net: Server Login FAILED.", ""},
        FailCase{"PortNotANumber", "FTPLOGIN: \"127.0.0.1\",\"u\",\"p\",twenty,\"0\",0", "",
                 "(!) FTPLOGIN: expected the port"},
        FailCase{"LogModeNotANumber", "FTPUPLOAD: {logon},\"a\",\"b\",\"0\",yes", "",
                 "(!) FTPUPLOAD: expected the log mode"},
        FailCase{"TransferTypeNotANumber", "FTPUPLOADEX: \"a\",\"b\",binary", "",
                 "(!) FTPUPLOADEX: expected the transfer type"},
        FailCase{"MissingRemoteFile", "FTPDOWNLOAD: {logon},\"{dir}/d.txt\",\"absent.txt\",\"0\",0",
                 "", ""}),
    [](const auto& tested) { return std::string(tested.param.name); });

class MailStepsTest : public NetStepsTest {};

TEST_F(MailStepsTest, SmtpSendsTheMailFileAsTheBody) {
    fs::create_directories(dir / "store");
    // The mail server keeps each received message as a numbered `.eml` file, so the first step is
    // `0001.eml` and the second is `0002.eml`.
    LoopbackServer smtp("smtp_server.py", {"--dir", (dir / "store").string()});
    writeFile(dir / "body", "Hello\r\nlast line without a break");
    writeFile(dir / "empty", "");
    auto step = [&](const std::string& cc, const std::string& file) {
        return "SMTP: \"" + smtp.address() + "\",\"zk@sender.test\",\"ann@receiver.test\",\"" + cc +
               "\",\"Report\",\"" + path(file) + "\"";
    };
    EXPECT_EQ(runTask({step("", "body"), step("bob@receiver.test", "empty")}), "Task ended: Net");
    EXPECT_TRUE(posted("Mail message sent."));
    const std::string first = readFile(dir / "store" / "0001.eml");
    const std::string second = readFile(dir / "store" / "0002.eml");
    // With an empty Cc value the first mail has no Cc header at all. Its body ends with a line
    // break even though the file did not.
    EXPECT_EQ(first.find("\r\nCc:"), std::string::npos) << first;
    EXPECT_NE(first.find("\r\n\r\nHello\r\nlast line without a break\r\n"), std::string::npos)
        << first;
    EXPECT_NE(second.find("\r\nCc: bob@receiver.test\r\n"), std::string::npos) << second;
    // An empty mail file gives a body made only of line breaks, or nothing at all.
    EXPECT_EQ(second.substr(second.find("\r\n\r\n") + 4).find_first_not_of("\r\n"),
              std::string::npos)
        << second;

    EXPECT_EQ(runTask({step("", "gone")}), "Task FAILED: Net");
    EXPECT_TRUE(posted("Couldn't locate mail file '" + path("gone") + "' to send."));

    // A server that cannot be reached: its error text is the status message.
    const std::string closed = "127.0.0.1:" + std::to_string(zk::test::closedPort());
    EXPECT_EQ(runTask({"SMTP: \"" + closed + "\",\"a@b.test\",\"c@d.test\",\"\",\"S\",\"" +
                       path("body") + "\""}),
              "Task FAILED: Net");
    const auto all = statuses();
    EXPECT_FALSE(all[all.size() - 2].empty());
    EXPECT_NE(all[all.size() - 2].rfind("Task started", 0), 0u) << all[all.size() - 2];
}

// The real clients with time-outs short enough for a test.
class QuickClients final : public NetClients {
public:
    std::unique_ptr<FtpClient> newFtpClient() override { return quick(real_.newFtpClient()); }
    std::unique_ptr<SmtpClient> newSmtpClient() override { return quick(real_.newSmtpClient()); }
    std::unique_ptr<PopClient> newPopClient() override { return quick(real_.newPopClient()); }

private:
    template <typename Client>
    static std::unique_ptr<Client> quick(std::unique_ptr<Client> client) {
        client->Timeouts = {std::chrono::seconds(2), std::chrono::seconds(2)};
        return client;
    }
    CurlNetClients real_;
};

TEST_F(NetStepsTest, AServerThatNeverAnswersFailsTheStepWithinTheTimeOuts) {
    QuickClients quick;
    services.net = &quick;
    zk::test::SilentServer silent;
    const std::string server = "127.0.0.1:" + std::to_string(silent.port());
    writeFile(dir / "kept.txt", "old contents");
    writeFile(dir / "body", "Hello");
    // Each step connects to a server that accepts but never answers. FTPDOWNLOAD targets
    // `kept.txt`, and the final check shows that a failed download leaves the local file as it
    // was.
    const std::pair<const char*, std::string> steps[] = {
        {"FTPLOGIN", "FTPLOGIN: \"" + server + "\",\"u\",\"p\",,\"0\",0"},
        {"FTPDOWNLOAD", "FTPDOWNLOAD: \"" + server + "\",\"u\",\"p\",,\"" + path("kept.txt") +
                            "\",\"remote.txt\",\"0\",0"},
        {"SMTP",
         "SMTP: \"" + server + "\",\"a@b.test\",\"c@d.test\",\"\",\"S\",\"" + path("body") + "\""},
        {"POP", "POP: \"" + server + "\",\"box\",\"pw\",1,1"},
    };
    for (const auto& [keyword, step] : steps) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(runTask({step}), "Task FAILED: Net") << keyword;
        // Far below the default time-outs: the clients' own bounds ended the step.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(25)) << keyword;
        // Each timed-out step must be logged as an internet error under its own keyword.
        EXPECT_TRUE(log.Has(std::string("(!) ") + keyword + ": ", kLogInternetError)) << keyword;
    }
    EXPECT_EQ(readFile(dir / "kept.txt"), "old contents");
}

struct PopCase {
    const char* name;
    int messages; // -1: no server listens
    // The last two POP values: what to do when the mailbox has mail, and what to do when it is
    // empty.
    const char* choices;
    bool goesOn;
};

void PrintTo(const PopCase& c, std::ostream* out) {
    *out << c.name;
}

class PopSteps : public NetStepsTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(PopSteps, DecidesOnTheMailbox) {
    std::unique_ptr<LoopbackServer> pop;
    // The address stays on a closed port when `messages` is -1, so no server is started.
    std::string address = "127.0.0.1:" + std::to_string(zk::test::closedPort());
    if (GetParam().messages >= 0) {
        // Run as root, dovecot serves the mailbox as its own user, who must reach it.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::create_directory(dir / "dovecot");
        pop = std::make_unique<LoopbackServer>(
            "pop3_server.py",
            std::vector<std::string>{"--dir", (dir / "dovecot").string(), "--user", "box",
                                     "--password", "po p#secret", "--messages",
                                     std::to_string(GetParam().messages)});
        address = pop->address();
    }
    const std::string line =
        "POP: \"" + address + "\",\"box\",\"po p#secret\"," + GetParam().choices;
    EXPECT_EQ(runTask({line}), GetParam().goesOn ? "Task ended: Net" : "Task FAILED: Net");
    // Only an unreachable server logs an internet error. A full or empty mailbox that stops the
    // task does not.
    EXPECT_EQ(log.Has("", kLogInternetError), GetParam().messages < 0);
}

// With `1,0` the task goes on when mail is waiting (FullGoOn) and fails when the box is empty
// (EmptyStop). With `0,1` it is the other way round.
INSTANTIATE_TEST_SUITE_P(Boxes, PopSteps,
                         ::testing::Values(PopCase{"FullGoOn", 2, "1,0", true},
                                           PopCase{"EmptyStop", 0, "1,0", false},
                                           PopCase{"FullStop", 2, "0,1", false},
                                           PopCase{"EmptyGoOn", 0, "0,1", true},
                                           PopCase{"UnreachableFails", -1, "0,1", false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
} // namespace zk::testing
