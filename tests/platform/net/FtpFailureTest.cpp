/*
 * Checks that the FTP client turns each refused or broken action into a false result carrying a
 * curl error number, an FTP reply code and a message, without damaging local files. A
 * parameterised suite logs on to a fresh server once per case, runs one failing action, and then
 * proves the same session still works. Separate tests cover a wrong password, a server killed at
 * the start of a transfer, a closed port, a silent peer, a stop request, and hosts refused before
 * any connection. Every check reads the fixture's server folder, its local folder or its recorded
 * protocol trail.
 */
#include "FtpFixture.h"

#include <csignal>
#include <curl/curl.h>
#include <functional>
#include <stop_token>
#include <thread>

namespace zk::test {
namespace {

namespace fs = std::filesystem;

// True when every entry in the folder has this file name. An empty folder also gives true, so the
// function does not prove that the file exists. A missing folder makes directory_iterator throw.
bool onlyFile(const fs::path& folder, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != name)
            return false;
    return true;
}

// One refused action. prepare sets the client's fields and act runs the action, which must return
// false. number is the expected CURLcode and replyCode the expected FTP reply.
struct ActionCase {
    const char* name;
    // Gets the local folder so that it can aim LocalFile at a real or absent path there.
    std::function<void(FtpClient&, const fs::path& local)> prepare;
    std::function<bool(FtpClient&)> act;
    int number;
    // Zero where the failure arises on the client side and no server reply is involved.
    int replyCode;
};

// Names the case in test output, in place of its bytes.
void PrintTo(const ActionCase& c, std::ostream* out) {
    *out << c.name;
}

// Combines the FTP fixture with an ActionCase parameter, so each case gets its own temporary
// folders and its own server.
class FtpActionErrors : public FtpFixture, public testing::WithParamInterface<ActionCase> {};

TEST_P(FtpActionErrors, FailWithTheReasonAndLeaveLocalFilesAlone) {
    startServer();
    // Made before any case runs. MakeExistingDirectory needs it in order to be refused, and the
    // closing changeRemotePath needs it as a target that works.
    std::filesystem::create_directory(root() / "existing");
    // keep.txt is the download target of the first case and the upload source of
    // UploadIntoMissingRemoteFolder, and its text must come through every case unchanged.
    writeFile(local() / "keep.txt", "keep me");
    auto ftp = client();
    // ASSERT stops the case at this point, so a logon failure is never reported as a failure of
    // the action.
    ASSERT_TRUE(ftp->logon());
    GetParam().prepare(*ftp, local());

    EXPECT_FALSE(GetParam().act(*ftp));
    EXPECT_EQ(ftp->lastError().number, GetParam().number) << ftp->lastError().text;
    EXPECT_EQ(ftp->lastError().replyCode, GetParam().replyCode) << ftp->lastError().text;
    EXPECT_FALSE(ftp->lastError().text.empty());
    EXPECT_EQ(readFile(local() / "keep.txt"), "keep me");
    // Catches a download that leaves behind a truncated target or a temporary file beside it.
    EXPECT_TRUE(onlyFile(local(), "keep.txt")) << "no partial or temporary file is left";

    // The session goes on after a refused action.
    ftp->RemotePath = "existing";
    EXPECT_TRUE(ftp->changeRemotePath()) << ftp->lastError().text;
    // 220 is the FTP greeting. Exactly one greeting means the action and the later CWD ran on the
    // first control connection, without a reconnect.
    EXPECT_EQ(trailCount("220 "), 1u);
}

// The name generator gives readable test names such as
// Actions/FtpActionErrors.FailWithTheReasonAndLeaveLocalFilesAlone/DeleteMissingFile. The last two
// cases expect CURLE_URL_MALFORMAT with reply 0, so nothing is sent. If the "RMD existing"
// smuggled after CR LF ever reached the server, the closing changeRemotePath to "existing" would
// fail as well.
INSTANTIATE_TEST_SUITE_P(
    Actions, FtpActionErrors,
    testing::Values(
        ActionCase{"DownloadMissingRemoteFile",
                   [](FtpClient& f, const fs::path& l) {
                       f.RemoteFile = "missing.txt";
                       // Points at the existing keep.txt, so a failed download must not truncate
                       // or replace it.
                       f.LocalFile = (l / "keep.txt").string();
                   },
                   [](FtpClient& f) { return f.download(); }, CURLE_REMOTE_FILE_NOT_FOUND, 550},
        ActionCase{"DownloadIntoMissingLocalFolder",
                   [](FtpClient& f, const fs::path& l) {
                       f.RemoteFile = "missing.txt";
                       // The remote file is missing too, yet the case expects the local write
                       // error with no reply code.
                       f.LocalFile = (l / "nofolder" / "x.txt").string();
                   },
                   [](FtpClient& f) { return f.download(); }, CURLE_WRITE_ERROR, 0},
        ActionCase{"UploadMissingLocalFile",
                   [](FtpClient& f, const fs::path& l) {
                       // No such local file exists, so the upload fails on reading, before any
                       // server reply.
                       f.LocalFile = (l / "absent.txt").string();
                       f.RemoteFile = "x.txt";
                   },
                   [](FtpClient& f) { return f.upload(); }, CURLE_READ_ERROR, 0},
        ActionCase{"UploadIntoMissingRemoteFolder",
                   [](FtpClient& f, const fs::path& l) {
                       f.LocalFile = (l / "keep.txt").string();
                       // The server refuses to store into a folder that does not exist, with 550.
                       f.RemoteFile = "nofolder/x.txt";
                   },
                   [](FtpClient& f) { return f.upload(); }, CURLE_UPLOAD_FAILED, 550},
        ActionCase{"DeleteMissingFile",
                   [](FtpClient& f, const fs::path&) { f.RemoteFile = "gone"; },
                   [](FtpClient& f) { return f.deleteFile(); }, CURLE_QUOTE_ERROR, 550},
        ActionCase{"RenameMissingFile",
                   [](FtpClient& f, const fs::path&) {
                       // The rename source does not exist. Like delete, mkdir, rmdir and cwd, the
                       // refusal arrives as CURLE_QUOTE_ERROR with reply 550.
                       f.RemoteFile = "gone";
                       f.AltFile = "other";
                   },
                   [](FtpClient& f) { return f.renameFile(); }, CURLE_QUOTE_ERROR, 550},
        ActionCase{"MakeExistingDirectory",
                   [](FtpClient& f, const fs::path&) { f.RemoteFile = "existing"; },
                   [](FtpClient& f) { return f.makeDirectory(); }, CURLE_QUOTE_ERROR, 550},
        ActionCase{"RemoveMissingDirectory",
                   [](FtpClient& f, const fs::path&) { f.RemoteFile = "gone"; },
                   [](FtpClient& f) { return f.removeDirectory(); }, CURLE_QUOTE_ERROR, 550},
        ActionCase{"ChangeToMissingDirectory",
                   [](FtpClient& f, const fs::path&) { f.RemotePath = "gone"; },
                   [](FtpClient& f) { return f.changeRemotePath(); }, CURLE_QUOTE_ERROR, 550},
        ActionCase{"NameWithLineBreakIsNeverSent",
                   [](FtpClient& f, const fs::path&) { f.RemoteFile = "x\r\nRMD existing"; },
                   [](FtpClient& f) { return f.deleteFile(); }, CURLE_URL_MALFORMAT, 0},
        ActionCase{"EmptyRemoteName", [](FtpClient& f, const fs::path&) { f.RemoteFile = ""; },
                   [](FtpClient& f) { return f.deleteFile(); }, CURLE_URL_MALFORMAT, 0}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(FtpFixture, WrongPasswordIsALogonFailure) {
    startServer();
    auto ftp = client();
    // Overrides the correct password that client() set.
    ftp->Password = "not it";
    EXPECT_FALSE(ftp->logon());
    EXPECT_EQ(ftp->lastError().number, CURLE_LOGIN_DENIED);
    EXPECT_EQ(ftp->lastError().replyCode, 530);
}

TEST_F(FtpFixture, ServerKilledDuringADownloadFailsItAndKeepsTheOldLocalFile) {
    // 2 << 20 is 2,097,152 bytes of 'x'. The old local copy holds different text, so any overwrite
    // would show in the check below.
    writeFile(root() / "big.bin", std::string(2 << 20, 'x'));
    writeFile(local() / "big.bin", "old content");
    startServer({"--rate", "65536"});
    auto ftp = client();
    // rfind(prefix, 0) == 0 is a starts-with test. 125 and 150 are the preliminary replies that
    // open the data transfer, so the server dies just as data starts to flow.
    ftp->OnPITrail = [this](const std::string& line) {
        if (line.rfind("125", 0) == 0 || line.rfind("150", 0) == 0)
            server->kill();
    };
    ftp->RemoteFile = "big.bin";
    ftp->LocalFile = (local() / "big.bin").string();
    EXPECT_FALSE(ftp->download());
    EXPECT_NE(ftp->lastError().number, 0);
    // The old file survives only if the client keeps the download out of the target until it has
    // finished.
    EXPECT_EQ(readFile(local() / "big.bin"), "old content");
    EXPECT_TRUE(onlyFile(local(), "big.bin"));
}

TEST_F(FtpFixture, ServerKilledDuringAnUploadFailsIt) {
    // 8 << 20 is 8,388,608 bytes. Only the client's result is checked, not what reached the
    // server.
    writeFile(local() / "big.bin", std::string(8 << 20, 'y'));
    startServer({"--rate", "65536"});
    auto ftp = client();
    ftp->OnPITrail = [this](const std::string& line) {
        if (line.rfind("125", 0) == 0 || line.rfind("150", 0) == 0)
            server->kill();
    };
    ftp->RemoteFile = "big.bin";
    ftp->LocalFile = (local() / "big.bin").string();
    EXPECT_FALSE(ftp->upload());
    EXPECT_NE(ftp->lastError().number, 0);
}

TEST_F(FtpFixture, NobodyListeningFailsAtOnce) {
    // Built without client(), because no server is started and client() reads server->port().
    auto ftp = clients.newFtpClient();
    ftp->RemoteHost = "127.0.0.1";
    // closedPort() returns a port on which nothing listens, so the connect is refused at once.
    ftp->RemotePort = closedPort();
    EXPECT_FALSE(ftp->logon());
    EXPECT_EQ(ftp->lastError().number, CURLE_COULDNT_CONNECT);
}

TEST_F(FtpFixture, SilentServerFailsWhenTheStallTimeRunsOut) {
    SilentServer silent;
    auto ftp = clients.newFtpClient();
    // Here the port is given inside the host string instead of through RemotePort.
    ftp->RemoteHost = "127.0.0.1:" + std::to_string(silent.port());
    ftp->Timeouts = {std::chrono::seconds(1), std::chrono::seconds(1)};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ftp->logon());
    EXPECT_EQ(ftp->lastError().number, CURLE_OPERATION_TIMEDOUT) << ftp->lastError().text;
    // Far below the default time-outs: the client's own bound ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// A stopped run takes its transfer with it: the action ends soon, long
// before any time-out, as a failure that says why.
TEST_F(FtpFixture, AStopRequestAbortsAnActionOnASilentServer) {
    SilentServer silent;
    auto ftp = clients.newFtpClient();
    ftp->RemoteHost = "127.0.0.1:" + std::to_string(silent.port());
    std::stop_source stop;
    // Only the stop token is set, and both time-outs keep their defaults.
    ftp->Timeouts.stop = stop.get_token();
    // Requests the stop 300 ms into the logon, while the client is still waiting for a greeting
    // that never comes.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ftp->logon());
    // Joined before the checks, so the thread ends and stops using `stop` before the test returns.
    stopper.join();
    EXPECT_EQ(ftp->lastError().number, CURLE_ABORTED_BY_CALLBACK) << ftp->lastError().text;
    EXPECT_NE(ftp->lastError().text.find("stopped"), std::string::npos);
    // The default time-outs are 30 s and 60 s.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
}

TEST_F(FtpFixture, UnknownSchemeOrBadHostIsRefusedBeforeConnecting) {
    auto ftp = clients.newFtpClient();
    // Wired by hand, because client() would dereference the server, which is null here.
    ftp->OnPITrail = [this](const std::string& line) { trail.push_back(line); };
    // The hosts are, in turn: a scheme the FTP client does not take, a host with a path, an empty
    // host and a host with a space.
    for (const char* host : {"sftp://127.0.0.1", "127.0.0.1/etc", "", "a b"}) {
        ftp->RemoteHost = host;
        EXPECT_FALSE(ftp->logon()) << host;
        EXPECT_NE(ftp->lastError().number, 0) << host;
    }
    // An empty trail shows that no protocol line was exchanged for any of the four hosts.
    EXPECT_TRUE(trail.empty());
}

} // namespace
} // namespace zk::test
