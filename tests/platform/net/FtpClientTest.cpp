/*
 * Drives the FTP client against FtpFixture's test server. Results are judged by the server's files
 * under root(), the local files under local() and the command trail. Counting "220 " greetings,
 * USER, TYPE, QUIT and "221" lines shows how many connections and commands were used. The client's
 * fields LocalFile, RemoteFile, AltFile, RemotePath and TransferMode are set before each action
 * that reads them. FtpClientTest starts a default server in SetUp; the two tests on FtpFixture
 * itself start their own with options.
 */
#include "FtpFixture.h"

#include <thread>

namespace zk::test {
namespace {

namespace fs = std::filesystem;

class FtpClientTest : public FtpFixture {
protected:
    void SetUp() override {
        FtpFixture::SetUp();
        startServer();
    }
};

TEST_F(FtpClientTest, KeepsOneConnectionAcrossActionsAndClosesItOnLogoff) {
    // The length 10 is given because the literal holds a NUL; the NUL and the CRLF must survive
    // upload and download unchanged.
    writeFile(local() / "up.bin", std::string("\0\1binary\r\n", 10));
    auto ftp = client();
    ASSERT_TRUE(ftp->logon()) << ftp->lastError().text;

    ftp->LocalFile = (local() / "up.bin").string();
    ftp->RemoteFile = "up.bin";
    ASSERT_TRUE(ftp->upload()) << ftp->lastError().text;
    ftp->RemoteFile = "dir";
    ASSERT_TRUE(ftp->makeDirectory()) << ftp->lastError().text;
    ftp->RemoteFile = "up.bin";
    ftp->AltFile = "dir/moved.bin";
    ASSERT_TRUE(ftp->renameFile()) << ftp->lastError().text;
    ftp->RemoteFile = "dir/moved.bin";
    ftp->LocalFile = (local() / "down.bin").string();
    ASSERT_TRUE(ftp->download()) << ftp->lastError().text;
    ASSERT_TRUE(ftp->deleteFile()) << ftp->lastError().text;
    ftp->RemoteFile = "dir";
    ASSERT_TRUE(ftp->removeDirectory()) << ftp->lastError().text;

    EXPECT_EQ(readFile(local() / "down.bin"), std::string("\0\1binary\r\n", 10));
    EXPECT_TRUE(fs::is_empty(root()));
    // One greeting and one USER across all the actions show that each reused the logon's
    // connection, which stays open until logoff.
    EXPECT_EQ(trailCount("220 "), 1u) << "every action must reuse the logon's connection";
    EXPECT_EQ(trailCount("USER "), 1u);
    EXPECT_EQ(trailCount("QUIT"), 0u);

    ASSERT_TRUE(ftp->logoff());
    EXPECT_EQ(trailCount("QUIT"), 1u);
    EXPECT_EQ(trailCount("221"), 1u);
}

TEST_F(FtpClientTest, ChangedDirectoryHoldsForTheActionsThatFollow) {
    fs::create_directories(root() / "sub" / "deeper");
    writeFile(root() / "sub" / "there.txt", "there");
    writeFile(local() / "a.txt", "alpha");
    auto ftp = client();
    ASSERT_TRUE(ftp->logon());
    // Before any change RemotePath is empty; after a successful change it holds the absolute path,
    // "sub" becoming "/sub".
    EXPECT_EQ(ftp->RemotePath, "");

    ftp->RemotePath = "sub";
    ASSERT_TRUE(ftp->changeRemotePath()) << ftp->lastError().text;
    EXPECT_EQ(ftp->RemotePath, "/sub");

    ftp->LocalFile = (local() / "a.txt").string();
    ftp->RemoteFile = "a.txt";
    ASSERT_TRUE(ftp->upload());
    EXPECT_EQ(readFile(root() / "sub" / "a.txt"), "alpha");

    ftp->RemoteFile = "there.txt";
    ftp->LocalFile = (local() / "there.txt").string();
    ASSERT_TRUE(ftp->download());
    EXPECT_EQ(readFile(local() / "there.txt"), "there");

    ftp->RemoteFile = "new";
    ASSERT_TRUE(ftp->makeDirectory());
    EXPECT_TRUE(fs::is_directory(root() / "sub" / "new"));
    ASSERT_TRUE(ftp->removeDirectory());
    ftp->RemoteFile = "a.txt";
    ftp->AltFile = "b.txt";
    ASSERT_TRUE(ftp->renameFile());
    EXPECT_TRUE(fs::exists(root() / "sub" / "b.txt"));
    ftp->RemoteFile = "b.txt";
    ASSERT_TRUE(ftp->deleteFile());
    EXPECT_FALSE(fs::exists(root() / "sub" / "b.txt"));

    // A directory the server refuses leaves the current one as it was.
    ftp->RemotePath = "missing";
    EXPECT_FALSE(ftp->changeRemotePath());
    // The refused change left the directory at /sub, so this relative path resolves to
    // /sub/deeper.
    ftp->RemotePath = "deeper/../deeper";
    ASSERT_TRUE(ftp->changeRemotePath());
    EXPECT_EQ(ftp->RemotePath, "/sub/deeper");
    ftp->RemotePath = "..";
    ASSERT_TRUE(ftp->changeRemotePath());
    EXPECT_EQ(ftp->RemotePath, "/sub");

    // Absolute names do not depend on the current directory.
    ftp->RemoteFile = "/sub/there.txt";
    ftp->LocalFile = (local() / "abs.txt").string();
    ASSERT_TRUE(ftp->download());
    EXPECT_EQ(trailCount("220 "), 1u);
}

TEST_F(FtpClientTest, TransferModeChoosesTheRepresentationAndStays) {
    writeFile(local() / "t.txt", "line\n");
    auto ftp = client();
    ftp->LocalFile = (local() / "t.txt").string();
    ftp->RemoteFile = "t.txt";
    struct Case {
        FtpTransferMode mode;
        const char* type;
    };
    for (const auto& c :
         {Case{FtpTransferMode::tmASCII, "TYPE A"}, Case{FtpTransferMode::tmBinary, "TYPE I"},
          Case{FtpTransferMode::tmDefault, "TYPE I"}}) {
        ftp->TransferMode = c.mode;
        // Clearing the trail makes each count cover one upload. TYPE goes out only on a change, so
        // tmDefault after tmBinary sends none, and only the absence of "TYPE A" is checked.
        trail.clear();
        ASSERT_TRUE(ftp->upload()) << ftp->lastError().text;
        // TYPE is sent only when it changes on the connection; ASCII first, so both are seen.
        if (c.mode != FtpTransferMode::tmDefault)
            EXPECT_EQ(trailCount(c.type), 1u) << c.type;
        else
            EXPECT_EQ(trailCount("TYPE A"), 0u);
    }
}

TEST_F(FtpClientTest, TransferWithoutLogonLogsOnByItselfAndEndsWithTheObject) {
    writeFile(local() / "one.txt", "one-shot");
    {
        // No logon is made: the first action logs on by itself, the second reuses that connection,
        // and QUIT is sent only when the object is destroyed at the end of the block.
        auto ftp = client();
        ftp->LocalFile = (local() / "one.txt").string();
        ftp->RemoteFile = "one.txt";
        ASSERT_TRUE(ftp->upload()) << ftp->lastError().text;
        ftp->LocalFile = (local() / "back.txt").string();
        ASSERT_TRUE(ftp->download()) << ftp->lastError().text;
        EXPECT_EQ(trailCount("QUIT"), 0u);
    }
    EXPECT_EQ(readFile(local() / "back.txt"), "one-shot");
    EXPECT_EQ(trailCount("220 "), 1u);
    EXPECT_EQ(trailCount("QUIT"), 1u) << "destroying the client closes its connection";
}

TEST_F(FtpClientTest, LogonAgainStartsAFreshSessionInTheLoginDirectory) {
    fs::create_directory(root() / "sub");
    writeFile(local() / "x.txt", "x");
    auto ftp = client();
    ASSERT_TRUE(ftp->logon());
    ftp->RemotePath = "sub";
    ASSERT_TRUE(ftp->changeRemotePath());
    // The second logon sends QUIT on the first connection and opens a new one (second greeting),
    // so the upload lands in the login directory, not /sub.
    ASSERT_TRUE(ftp->logon());
    ftp->LocalFile = (local() / "x.txt").string();
    ftp->RemoteFile = "x.txt";
    ASSERT_TRUE(ftp->upload());
    EXPECT_TRUE(fs::exists(root() / "x.txt"));
    EXPECT_EQ(trailCount("220 "), 2u);
    EXPECT_EQ(trailCount("QUIT"), 1u);
}

TEST_F(FtpFixture, SessionDroppedByTheServerIsResumedInTheSameDirectory) {
    // With "--idle 1" and a 2.5 s sleep the server closes the connection before the upload; the
    // client must log on again (second greeting) and return to /sub.
    startServer({"--idle", "1"});
    std::filesystem::create_directory(root() / "sub");
    writeFile(local() / "late.txt", "late");
    auto ftp = client();
    ASSERT_TRUE(ftp->logon());
    ftp->RemotePath = "sub";
    ASSERT_TRUE(ftp->changeRemotePath());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500)); // the server hangs up meanwhile
    ftp->LocalFile = (local() / "late.txt").string();
    ftp->RemoteFile = "late.txt";
    ASSERT_TRUE(ftp->upload()) << ftp->lastError().text << dumpTrail();
    EXPECT_EQ(readFile(root() / "sub" / "late.txt"), "late") << dumpTrail();
    EXPECT_EQ(trailCount("220 "), 2u) << dumpTrail();
}

TEST_F(FtpFixture, ServerRestartedBetweenActionsIsLoggedOnAgain) {
    startServer();
    std::filesystem::create_directory(root() / "sub");
    writeFile(local() / "again.txt", "again");
    auto ftp = client();
    ASSERT_TRUE(ftp->logon());
    ftp->RemotePath = "sub";
    ASSERT_TRUE(ftp->changeRemotePath());

    const int port = server->port();
    // The server is killed and restarted on the same port without any QUIT, so the client finds
    // the connection dead only on its next action.
    server->kill(); // gone without a word
    startServer({"--port", std::to_string(port)});

    ftp->LocalFile = (local() / "again.txt").string();
    ftp->RemoteFile = "again.txt";
    ASSERT_TRUE(ftp->upload()) << ftp->lastError().text << dumpTrail();
    EXPECT_EQ(readFile(root() / "sub" / "again.txt"), "again");
    EXPECT_EQ(trailCount("220 "), 2u);
}

TEST_F(FtpClientTest, PasswordNeverReachesTheTrail) {
    auto ftp = client();
    ASSERT_TRUE(ftp->logon());
    ftp->Password = "wrong secret";
    EXPECT_FALSE(ftp->logon());
    // Both logons send PASS, and each is shown masked; neither the fixture's password nor the
    // wrong one may appear in any trail line.
    EXPECT_EQ(trailCount("PASS ****"), 2u);
    for (const auto& line : trail) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find("wrong secret"), std::string::npos) << line;
    }
}

TEST_F(FtpClientTest, PortInTheHostValueWinsOverRemotePort) {
    auto ftp = client();
    ftp->RemoteHost = "ftp://" + server->address();
    // RemotePort is set to closedPort(); the logon must still reach the server through the address
    // given in RemoteHost.
    ftp->RemotePort = closedPort();
    EXPECT_TRUE(ftp->logon()) << ftp->lastError().text;
}

} // namespace
} // namespace zk::test
