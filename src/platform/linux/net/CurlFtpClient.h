#pragma once

#include "platform/FtpClient.h"
#include "platform/linux/net/CurlEasy.h"
#include "platform/linux/net/ServerAddress.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zk {

// FtpClient on one libcurl handle that keeps its connection across actions.
//
// Every action names the server's files by absolute path and libcurl is told
// never to change directories by itself, so the current remote directory is
// the one this client keeps; a connection that the server dropped is opened
// again transparently and the directory still holds.
class CurlFtpClient final : public FtpClient {
public:
    CurlFtpClient();
    ~CurlFtpClient() override;

    bool logon() override;
    bool logoff() override;
    bool upload() override;
    bool download() override;
    bool deleteFile() override;
    bool renameFile() override;
    bool makeDirectory() override;
    bool removeDirectory() override;
    bool changeRemotePath() override;

    const NetError& lastError() const override { return error_; }

private:
    struct Server {
        std::string url; // scheme://host:port
        bool explicitTls = false;
        std::string key; // what makes a connection: server, user and password
    };

    bool resolveServer(Server& server);
    // Opens a handle for the current settings; a changed server or user drops the old one.
    void begin(const Server& server);
    bool ensureLoggedOn();
    bool connectionAlive() const;
    void dropConnection();
    // Runs one action on the session: prepare sets its options on the handle.
    bool action(const std::function<bool(CURL*)>& prepare);
    void rememberPwd(const std::string& command, const std::string& reply);
    bool absolutePath(const std::string& name, const char* what, std::string& path);
    std::string urlFor(const std::string& path) const;
    bool runCommands(const std::vector<std::string>& commands);
    bool finish(CURLcode code);
    bool fail(CURLcode code, std::string text);

    std::unique_ptr<CurlEasy> curl_;
    std::string connectionKey_;
    std::string serverUrl_;
    std::string currentDir_; // empty while not logged on
    std::string lastPwdReply_;
    NetError error_;
};

} // namespace zk
