/*
 * Tests the SMTP client against a test server that writes each accepted message into a store
 * folder. For the nth message, n.env holds the envelope lines (from, one rcpt per recipient, and
 * whether TLS was used) and n.eml holds the message text. The tests read these files to check
 * headers, recipients, bodies and TLS use, and they read the recorded trail to see STARTTLS. Other
 * tests check refusals: a rejected recipient, values refused before any connection, and dead or
 * silent servers.
 */
#include "LoopbackServer.h"
#include "platform/linux/net/CurlNetClients.h"

#include <algorithm>
#include <curl/curl.h>
#include <gtest/gtest.h>

namespace zk::test {
namespace {

namespace fs = std::filesystem;

class SmtpClientTest : public testing::Test {
protected:
    // The store folder must exist before the server is started with --dir pointing at it.
    void SetUp() override { fs::create_directory(store()); }

    void startServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--dir", store().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<LoopbackServer>("smtp_server.py", args);
    }

    // A complete valid message. Each test changes only the field it is about.
    std::unique_ptr<SmtpClient> client() {
        auto smtp = clients.newSmtpClient();
        smtp->MailServer = server->address();
        smtp->From = "Zentrik <zentrik@sender.test>";
        smtp->To = "ann@receiver.test";
        smtp->Subject = "Nightly report";
        smtp->MessageText = "All tasks ran.\r\n";
        smtp->Timeouts = {std::chrono::seconds(5), std::chrono::seconds(5)};
        smtp->OnPITrail = [this](const std::string& line) { trail.push_back(line); };
        return smtp;
    }

    fs::path store() const { return dir / "store"; }
    // Pads n to four digits: 1 gives "0001.env" and 12 gives "0012.env". Only numbers up to 99
    // come out right.
    std::string envelope(int n = 1) const {
        return readFile(store() /
                        (std::string(n < 10 ? "000" : "00") + std::to_string(n) + ".env"));
    }
    std::string message(int n = 1) const {
        return readFile(store() /
                        (std::string(n < 10 ? "000" : "00") + std::to_string(n) + ".eml"));
    }
    // Returns a marker instead of throwing when there is no empty line, so a malformed message
    // shows in the test output.
    static std::string bodyOf(const std::string& message) {
        const auto split = message.find("\r\n\r\n");
        return split == std::string::npos ? "<no body>" : message.substr(split + 4);
    }
    bool trailHas(const std::string& prefix) const {
        return std::any_of(trail.begin(), trail.end(),
                           [&](const auto& line) { return line.rfind(prefix, 0) == 0; });
    }

    TempDir dir;
    CurlNetClients clients;
    std::unique_ptr<LoopbackServer> server;
    std::vector<std::string> trail;
};

TEST_F(SmtpClientTest, WithoutCopyRecipientSendsNoCcHeader) {
    startServer();
    auto smtp = client();
    ASSERT_TRUE(smtp->send()) << smtp->lastError().text;
    // The envelope gets the bare address from From. "tls no" records that the session stayed
    // plain.
    EXPECT_EQ(envelope(), "from zentrik@sender.test\nrcpt ann@receiver.test\ntls no\n");
    const auto text = message();
    EXPECT_EQ(text.find("\r\nCc:"), std::string::npos);
    EXPECT_NE(text.find("From: Zentrik <zentrik@sender.test>\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nTo: ann@receiver.test\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nSubject: Nightly report\r\n"), std::string::npos);
    EXPECT_EQ(bodyOf(text), "All tasks ran.\r\n");
}

TEST_F(SmtpClientTest, CopyRecipientGetsTheMessageAndTheHeader) {
    startServer();
    auto smtp = client();
    // The envelope gets each Cc address bare, after To, in list order, while the Cc header keeps
    // the text as written.
    smtp->Cc = "bob@receiver.test, Carol <carol@receiver.test>";
    ASSERT_TRUE(smtp->send()) << smtp->lastError().text;
    EXPECT_EQ(envelope(), "from zentrik@sender.test\nrcpt ann@receiver.test\n"
                          "rcpt bob@receiver.test\nrcpt carol@receiver.test\ntls no\n");
    EXPECT_NE(message().find("\r\nCc: bob@receiver.test, Carol <carol@receiver.test>\r\n"),
              std::string::npos);
}

TEST_F(SmtpClientTest, BodiesArriveAsWritten) {
    startServer();
    struct Case {
        const char* text;
        const char* arrives;
    };
    int n = 0;
    for (const auto& c : {Case{"", ""}, Case{"no final break", "no final break\r\n"},
                          Case{".\nline\n..two dots\n", ".\r\nline\r\n..two dots\r\n"}}) {
        auto smtp = client();
        smtp->MessageText = c.text;
        ASSERT_TRUE(smtp->send()) << smtp->lastError().text;
        EXPECT_EQ(bodyOf(message(++n)), c.arrives) << c.text;
    }
}

TEST_F(SmtpClientTest, UsesStartTlsWhenOffered) {
    const auto certificate = makeCertificate(dir.path());
    // Unlike the FTP server, this server takes the certificate and the key as separate files.
    startServer({"--tls", "starttls", "--cert", certificate.cert.string(), "--key",
                 certificate.key.string()});
    auto smtp = client();
    smtp->CaFile = certificate.cert.string();
    ASSERT_TRUE(smtp->send()) << smtp->lastError().text;
    EXPECT_TRUE(trailHas("STARTTLS"));
    // "tls yes" in the envelope shows that the message itself went over the upgraded connection.
    EXPECT_NE(envelope().find("tls yes"), std::string::npos);
}

TEST_F(SmtpClientTest, SmtpsSpeaksTlsFromTheStart) {
    const auto certificate = makeCertificate(dir.path());
    startServer({"--tls", "implicit", "--cert", certificate.cert.string(), "--key",
                 certificate.key.string()});
    auto smtp = client();
    // The smtps scheme starts with TLS, so STARTTLS must not appear.
    smtp->MailServer = "smtps://" + server->address();
    smtp->CaFile = certificate.cert.string();
    ASSERT_TRUE(smtp->send()) << smtp->lastError().text;
    EXPECT_FALSE(trailHas("STARTTLS"));
    EXPECT_NE(envelope().find("tls yes"), std::string::npos);
}

TEST_F(SmtpClientTest, RefusedRecipientReportsTheServersWords) {
    startServer();
    auto smtp = client();
    smtp->To = "nobody@rejected.test";
    EXPECT_FALSE(smtp->send());
    // The server rejects this recipient with 550. The client keeps the code and the server's own
    // text.
    EXPECT_EQ(smtp->lastError().replyCode, 550);
    EXPECT_NE(smtp->lastError().text.find("550 5.1.1 Mailbox unavailable"), std::string::npos)
        << smtp->lastError().text;
    // Nothing is stored when the only recipient is refused.
    EXPECT_TRUE(fs::is_empty(store()));
}

TEST_F(SmtpClientTest, BadValuesAreRefusedBeforeConnecting) {
    // A running server makes sure each failure comes from the bad value, not from an unreachable
    // host.
    startServer();
    struct Case {
        const char* field;
        std::function<void(SmtpClient&)> spoil;
    };
    // Each case spoils one field of an otherwise valid client. The cases are an empty To, a sender
    // that is not an address, an unclosed bracket in Cc, CR LF in the subject, and a scheme that
    // is not SMTP.
    for (const auto& c :
         {Case{"no recipient", [](SmtpClient& s) { s.To = ""; }},
          Case{"bad sender", [](SmtpClient& s) { s.From = "not an address"; }},
          Case{"bad copy", [](SmtpClient& s) { s.Cc = "<open"; }},
          Case{"header injection", [](SmtpClient& s) { s.Subject = "x\r\nBcc: all@x.test"; }},
          Case{"bad server", [](SmtpClient& s) { s.MailServer = "http://x"; }}}) {
        auto smtp = client();
        c.spoil(*smtp);
        EXPECT_FALSE(smtp->send()) << c.field;
        EXPECT_FALSE(smtp->lastError().text.empty()) << c.field;
    }
    // An empty trail shows that not one of the five sends opened a session.
    EXPECT_TRUE(trail.empty());
}

TEST_F(SmtpClientTest, DeadServersFailInBoundedTime) {
    auto smtp = clients.newSmtpClient();
    // From and To are set so that the send reaches the connect step instead of being refused as
    // invalid.
    smtp->From = "a@x.test";
    smtp->To = "b@y.test";
    smtp->MailServer = "127.0.0.1:" + std::to_string(closedPort());
    EXPECT_FALSE(smtp->send());
    EXPECT_EQ(smtp->lastError().number, CURLE_COULDNT_CONNECT);

    SilentServer silent;
    smtp->MailServer = "127.0.0.1:" + std::to_string(silent.port());
    // The same client is reused, now bounded by 1 s against a peer that never greets.
    smtp->Timeouts = {std::chrono::seconds(1), std::chrono::seconds(1)};
    EXPECT_FALSE(smtp->send());
    EXPECT_EQ(smtp->lastError().number, CURLE_OPERATION_TIMEDOUT) << smtp->lastError().text;
}

} // namespace
} // namespace zk::test
