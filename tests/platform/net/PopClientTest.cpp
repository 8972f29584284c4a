/*
 * Tests the POP client against a POP3 test server that is started with a given number of waiting
 * messages and, optionally, a fresh certificate. The client connects, reports MessageCount and
 * disconnects, and every protocol line goes into `trail`. The checks use the trail to show when
 * STARTTLS and QUIT were sent and that the password never appears in it. Further tests cover
 * implicit TLS, certificate trust, a wrong password, and servers that are closed or silent.
 */
#include "LoopbackServer.h"
#include "platform/linux/net/CurlNetClients.h"

#include <algorithm>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <ostream>

namespace zk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* user = "box";
constexpr const char* password = "po p#secret"; // the mailbox file takes no colon

class PopClientTest : public testing::Test {
protected:
    // The mode given is 0711: others may pass through the folder but not list it.
    void startServer(int messages, bool tls, bool implicit = false) {
        // Run as root, dovecot serves the mailbox as its own user, who must reach it.
        fs::permissions(dir.path(),
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::create_directory(dir / "dovecot");
        std::vector<std::string> args{
            "--dir",      (dir / "dovecot").string(), "--user", user, "--password", password,
            "--messages", std::to_string(messages)};
        if (tls) {
            // Made only for TLS runs. Otherwise the paths stay empty, and so does client()'s
            // CaFile.
            certificate = makeCertificate(dir.path());
            args.insert(args.end(),
                        {"--cert", certificate.cert.string(), "--key", certificate.key.string()});
            if (implicit)
                args.push_back("--implicit");
        }
        server = std::make_unique<LoopbackServer>("pop3_server.py", args);
    }

    std::unique_ptr<PopClient> client() {
        auto pop = clients.newPopClient();
        // address() carries no scheme, so the client starts in plain POP3 and upgrades only if the
        // server offers STLS.
        pop->MailServer = server->address();
        pop->User = user;
        pop->Password = password;
        pop->CaFile = certificate.cert.string();
        pop->Timeouts = {std::chrono::seconds(5), std::chrono::seconds(5)};
        pop->OnPITrail = [this](const std::string& line) { trail.push_back(line); };
        return pop;
    }

    // True if any trail line starts with prefix.
    bool trailHas(const std::string& prefix) const {
        return std::any_of(trail.begin(), trail.end(),
                           [&](const auto& line) { return line.rfind(prefix, 0) == 0; });
    }

    // Reverse destruction stops the server before the folder and the certificate files are
    // removed.
    TempDir dir;
    Certificate certificate;
    CurlNetClients clients;
    std::unique_ptr<LoopbackServer> server;
    std::vector<std::string> trail;
};

// One mailbox setup: how many messages wait and whether the server offers TLS.
struct BoxCase {
    const char* name;
    int messages;
    bool tls;
};

// Names the case in test output, in place of its bytes.
void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << c.name;
}

class PopMailboxes : public PopClientTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(PopMailboxes, CountsTheWaitingMessages) {
    startServer(GetParam().messages, GetParam().tls);
    auto pop = client();
    ASSERT_TRUE(pop->connect()) << pop->lastError().text;
    // An empty mailbox must report 0 messages, not a failure.
    EXPECT_EQ(pop->MessageCount, GetParam().messages);
    EXPECT_TRUE(pop->disconnect());
    // STLS appears exactly in the TLS cases, so the plain case shows that the client does not try
    // an upgrade the server does not offer.
    EXPECT_EQ(trailHas("STLS"), GetParam().tls) << "STARTTLS whenever the server offers it";
    EXPECT_TRUE(trailHas("QUIT"));
    // Each line is checked both for the literal password and for a fragment of its PLAIN encoding.
    for (const auto& line : trail) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        // PLAIN sends base64("\\0box\\0po p#secret"); any piece of it would be a leak.
        EXPECT_EQ(line.find("AGJveABwbyBwI3NlY3JldA"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Boxes, PopMailboxes,
                         testing::Values(BoxCase{"FullOverStartTls", 3, true},
                                         BoxCase{"EmptyOverStartTls", 0, true},
                                         BoxCase{"FullPlain", 2, false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(PopClientTest, Pop3sSpeaksTlsFromTheStart) {
    // Implicit mode: the server expects TLS from the first byte.
    startServer(4, true, true);
    auto pop = client();
    // The pop3s scheme makes the client start with TLS, so no STLS is sent.
    pop->MailServer = "pop3s://" + server->address();
    ASSERT_TRUE(pop->connect()) << pop->lastError().text;
    EXPECT_EQ(pop->MessageCount, 4);
    EXPECT_FALSE(trailHas("STLS"));

    // Without the certificate in CaFile the server is not trusted.
    pop->CaFile.clear();
    EXPECT_FALSE(pop->connect());
    EXPECT_EQ(pop->lastError().number, CURLE_PEER_FAILED_VERIFICATION) << pop->lastError().text;
}

TEST_F(PopClientTest, WrongPasswordFailsWithTheServersWords) {
    startServer(1, false);
    auto pop = client();
    pop->Password = "wrong";
    EXPECT_FALSE(pop->connect());
    // MessageCount stays 0 when the logon fails.
    EXPECT_EQ(pop->MessageCount, 0);
    EXPECT_EQ(pop->lastError().number, CURLE_LOGIN_DENIED) << pop->lastError().text;
    // -ERR is the POP3 negative reply, so the text must carry the server's own answer.
    EXPECT_NE(pop->lastError().text.find("-ERR"), std::string::npos) << pop->lastError().text;
}

TEST_F(PopClientTest, DeadServersFailInBoundedTime) {
    auto pop = clients.newPopClient();
    // The first half reuses the client's default time-outs, because a refused connect ends at
    // once.
    pop->MailServer = "127.0.0.1:" + std::to_string(closedPort());
    EXPECT_FALSE(pop->connect());
    EXPECT_EQ(pop->lastError().number, CURLE_COULDNT_CONNECT);
    EXPECT_EQ(pop->MessageCount, 0);

    SilentServer silent;
    // The same client object is pointed at a peer that accepts but never greets, with 1 s bounds.
    pop->MailServer = "pop3://127.0.0.1:" + std::to_string(silent.port());
    pop->Timeouts = {std::chrono::seconds(1), std::chrono::seconds(1)};
    EXPECT_FALSE(pop->connect());
    EXPECT_EQ(pop->lastError().number, CURLE_OPERATION_TIMEDOUT) << pop->lastError().text;
}

} // namespace
} // namespace zk::test
