#pragma once

#include "platform/NetCommon.h"

#include <string>

namespace zk {

enum class FtpTransferMode { tmDefault, tmASCII, tmBinary };

// One FTP connection and the values its actions work on. Set the properties,
// then call an action; each action blocks until it is done and returns false
// on failure, with the reason in lastError(). The connection stays open
// across actions and is closed by logoff() or when the object is destroyed.
//
// RemoteHost is "host", "host:port" or either with a scheme: "ftp://" (plain),
// "ftps://" (TLS from the start) or "ftpes://" (plain connection upgraded to
// TLS before logging on). A port in the host value wins over RemotePort.
class FtpClient {
public:
    virtual ~FtpClient() = default;

    std::string User;
    std::string Password;
    std::string RemoteHost;
    int RemotePort = 21;    // with "ftps://", 21 stands for the implicit-TLS port 990
    std::string RemoteFile; // relative names start from the current remote directory
    std::string LocalFile;
    std::string AltFile;    // the new name for renameFile()
    std::string RemotePath; // target of changeRemotePath(); afterwards the server's own path
    FtpTransferMode TransferMode = FtpTransferMode::tmDefault;

    ProtocolTrail OnPITrail;
    NetTimeouts Timeouts;
    std::string CaFile; // extra trusted certificates (PEM) besides the system's

    // Connects and logs on; the current remote directory becomes the login directory.
    virtual bool logon() = 0;
    // Logs off and closes the connection (succeeds when there is none).
    virtual bool logoff() = 0;
    // Transfers LocalFile to RemoteFile, or RemoteFile to LocalFile. Both log
    // on first when not logged on. A failed download leaves LocalFile as it was.
    virtual bool upload() = 0;
    virtual bool download() = 0;
    virtual bool deleteFile() = 0;      // RemoteFile
    virtual bool renameFile() = 0;      // RemoteFile to AltFile
    virtual bool makeDirectory() = 0;   // RemoteFile
    virtual bool removeDirectory() = 0; // RemoteFile
    // Makes RemotePath the current remote directory for the actions that follow.
    virtual bool changeRemotePath() = 0;

    virtual const NetError& lastError() const = 0;
};

} // namespace zk
