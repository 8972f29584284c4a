#pragma once

#include "platform/NetCommon.h"

#include <string>

namespace zk {

// Logs on to a POP3 mailbox and reports how many messages wait there.
//
// MailServer is "host" or "host:port", optionally with "pop3://" (STARTTLS
// when the server offers it) or "pop3s://" (TLS from the start).
class PopClient {
public:
    virtual ~PopClient() = default;

    std::string MailServer;
    std::string User;
    std::string Password;

    ProtocolTrail OnPITrail;
    NetTimeouts Timeouts;
    std::string CaFile; // extra trusted certificates (PEM) besides the system's

    // Logs on and sets MessageCount. The session ends at once (QUIT), since
    // nothing else is asked of it; disconnect() only releases the client.
    virtual bool connect() = 0;
    virtual bool disconnect() = 0;
    int MessageCount = 0;

    virtual const NetError& lastError() const = 0;
};

} // namespace zk
