/*
 * Declares the factory that supplies the libcurl-based FTP, SMTP and POP clients.
 */
#pragma once

#include "platform/NetClients.h"

namespace zk {

class CurlNetClients final : public NetClients {
public:
    std::unique_ptr<FtpClient> newFtpClient() override;
    std::unique_ptr<SmtpClient> newSmtpClient() override;
    std::unique_ptr<PopClient> newPopClient() override;
};

} // namespace zk
