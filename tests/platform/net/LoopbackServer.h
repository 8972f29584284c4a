#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zk::test {

// A folder that is removed with everything in it when the object ends.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// One of the servers in scripts/testservers, run with the system's Python on
// a port it picks itself; stopped when the object ends.
class LoopbackServer {
public:
    LoopbackServer(const std::string& script, const std::vector<std::string>& arguments);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    // Ends the server at once, as a crash would.
    void kill();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// A throwaway self-signed certificate for 127.0.0.1 and localhost.
struct Certificate {
    std::filesystem::path cert;
    std::filesystem::path key;
    std::filesystem::path both; // certificate and key in one file
};
Certificate makeCertificate(const std::filesystem::path& folder);

// A port that accepts connections but never says a word.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A port on which nothing listens.
int closedPort();

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

} // namespace zk::test
