/*
 * Gives each FTP test a temporary folder holding a served "root" and a client-side "local" folder,
 * a server started on demand with fixed credentials, and clients that are set up for it.
 * startServer must run before client(), which reads the server's port. Each client appends every
 * protocol line to `trail`, and trailCount and dumpTrail read it back.
 */
#pragma once

#include "LoopbackServer.h"
#include "platform/linux/net/CurlNetClients.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zk::test {

// A pyftpdlib server on a fresh folder, and clients that log on to it and
// record their protocol trail.
class FtpFixture : public testing::Test {
protected:
    static constexpr const char* user = "zkuser";
    // A space, a colon, an @ and a % all need escaping in a URL's user part, so a client that
    // builds URLs naively would fail to log on.
    static constexpr const char* password = "pa ss:w@rd%";

    void SetUp() override {
        std::filesystem::create_directory(root());
        std::filesystem::create_directory(local());
    }

    // Extra arguments follow the credentials, for example {"--tls", "explicit", ...}.
    void startServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--root", root().string(), "--user",
                                      user,     "--password",    password};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<LoopbackServer>("ftp_server.py", args);
    }

    std::unique_ptr<FtpClient> client() {
        auto ftp = clients.newFtpClient();
        ftp->User = user;
        ftp->Password = password;
        ftp->RemoteHost = "127.0.0.1";
        ftp->RemotePort = server->port();
        ftp->OnPITrail = [this](const std::string& line) { trail.push_back(line); };
        // A 5 s bound keeps a stuck test from hanging the run.
        ftp->Timeouts = {std::chrono::seconds(5), std::chrono::seconds(5)};
        return ftp;
    }

    // Counts the trail lines that start with prefix. For example, "220 " counts greetings.
    size_t trailCount(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(trail.begin(), trail.end(), [&](const auto& line) {
            return line.rfind(prefix, 0) == 0;
        }));
    }

    std::string dumpTrail() const {
        std::string text = "\ntrail:\n";
        for (const auto& line : trail)
            text += "  " + line + "\n";
        return text;
    }

    std::filesystem::path root() const { return dir / "root"; }
    std::filesystem::path local() const { return dir / "local"; }

    // Members are destroyed in reverse order, so the server is stopped before the folder it serves
    // is removed.
    TempDir dir;
    CurlNetClients clients;
    std::unique_ptr<LoopbackServer> server;
    std::vector<std::string> trail;
};

} // namespace zk::test
