#pragma once

#include "platform/NetCommon.h"

#include <string>

namespace zk {

// Sends one message per send(): connects, delivers and disconnects.
//
// MailServer is "host" or "host:port", optionally with "smtp://" (STARTTLS
// when the server offers it) or "smtps://" (TLS from the start). To and Cc
// hold one or more addresses separated by commas; an empty Cc adds no Cc
// header. MessageText is the body; its lines may end in LF or CR LF.
class SmtpClient {
public:
    virtual ~SmtpClient() = default;

    std::string MailServer;
    std::string From;
    std::string To;
    std::string Cc;
    std::string Subject;
    std::string MessageText;

    ProtocolTrail OnPITrail;
    NetTimeouts Timeouts;
    std::string CaFile; // extra trusted certificates (PEM) besides the system's

    virtual bool send() = 0;
    virtual const NetError& lastError() const = 0;
};

} // namespace zk
