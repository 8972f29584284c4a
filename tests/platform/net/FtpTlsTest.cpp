/*
 * Runs the FTP client against the test server in explicit and implicit TLS modes. Each fixture
 * gets a fresh self-signed certificate, and the client trusts it only through CaFile. roundTrip
 * uploads a file, downloads it again, compares both copies and checks that data-channel protection
 * was asked for once. The remaining tests show that an untrusted server and a plain connection to
 * a TLS-only server both fail.
 */
#include "FtpFixture.h"

#include <curl/curl.h>

namespace zk::test {
namespace {

class FtpTlsTest : public FtpFixture {
protected:
    void SetUp() override {
        FtpFixture::SetUp();
        // Written into the temporary folder beside "root", not inside it, so the server never
        // serves the key.
        certificate = makeCertificate(dir.path());
    }

    // Uploads, lists nothing, downloads: the data channel is protected too.
    void roundTrip(FtpClient& ftp) {
        writeFile(local() / "secret.txt", "over tls");
        ftp.LocalFile = (local() / "secret.txt").string();
        ftp.RemoteFile = "secret.txt";
        ASSERT_TRUE(ftp.upload()) << ftp.lastError().text << dumpTrail();
        ftp.LocalFile = (local() / "back.txt").string();
        ASSERT_TRUE(ftp.download()) << ftp.lastError().text;
        EXPECT_EQ(readFile(local() / "back.txt"), "over tls");
        EXPECT_EQ(readFile(root() / "secret.txt"), "over tls");
        // PROT P requests a protected data channel. Exactly one across both transfers means it was
        // sent once for the session.
        EXPECT_EQ(trailCount("PROT P"), 1u);
    }

    Certificate certificate;
};

TEST_F(FtpTlsTest, FtpesUpgradesThePlainConnection) {
    // The server takes the certificate and the key together in one file.
    startServer({"--tls", "explicit", "--cert", certificate.both.string()});
    auto ftp = client();
    // The ftpes scheme starts plain and then upgrades with AUTH TLS. The port still comes from
    // RemotePort.
    ftp->RemoteHost = "ftpes://127.0.0.1";
    ftp->CaFile = certificate.cert.string();
    ASSERT_TRUE(ftp->logon()) << ftp->lastError().text;
    EXPECT_EQ(trailCount("AUTH TLS"), 1u);
    roundTrip(*ftp);
    // A single greeting shows that the upgrade reused the first connection.
    EXPECT_EQ(trailCount("220 "), 1u);
}

TEST_F(FtpTlsTest, FtpsSpeaksTlsFromTheStart) {
    startServer({"--tls", "implicit", "--cert", certificate.both.string()});
    auto ftp = client();
    // Implicit TLS gives the port inside the host string.
    ftp->RemoteHost = "ftps://127.0.0.1:" + std::to_string(server->port());
    ftp->CaFile = certificate.cert.string();
    ASSERT_TRUE(ftp->logon()) << ftp->lastError().text;
    EXPECT_EQ(trailCount("AUTH"), 0u);
    roundTrip(*ftp);
}

TEST_F(FtpTlsTest, UntrustedCertificateIsRefused) {
    startServer({"--tls", "explicit", "--cert", certificate.both.string()});
    auto ftp = client();
    ftp->RemoteHost = "ftpes://127.0.0.1";
    // CaFile is left unset, so the self-signed certificate cannot be verified.
    EXPECT_FALSE(ftp->logon());
    EXPECT_EQ(ftp->lastError().number, CURLE_PEER_FAILED_VERIFICATION) << ftp->lastError().text;
    EXPECT_EQ(trailCount("USER"), 0u) << "nothing is said before the server is trusted";
}

TEST_F(FtpTlsTest, PlainFtpToleratesNoTlsDemand) {
    startServer({"--tls", "explicit", "--cert", certificate.both.string()});
    auto ftp = client();
    EXPECT_FALSE(ftp->logon())
        << "the test server insists on TLS; plain ftp:// must not upgrade silently";
    EXPECT_EQ(trailCount("AUTH"), 0u);
}

} // namespace
} // namespace zk::test
