#pragma once

#include "platform/FtpClient.h"
#include "platform/PopClient.h"
#include "platform/SmtpClient.h"

#include <memory>

namespace zk {

// Makes the FTP, SMTP and POP clients; each step that needs one asks for a
// new one, so nothing is shared between tasks.
class NetClients {
public:
    virtual ~NetClients() = default;
    virtual std::unique_ptr<FtpClient> newFtpClient() = 0;
    virtual std::unique_ptr<SmtpClient> newSmtpClient() = 0;
    virtual std::unique_ptr<PopClient> newPopClient() = 0;
};

} // namespace zk
