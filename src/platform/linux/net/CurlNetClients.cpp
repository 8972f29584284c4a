/*
 * Factory for the libcurl-based clients: each call builds a fresh, independent FTP, SMTP or POP
 * client and hands ownership to the caller.
 */
#include "platform/linux/net/CurlNetClients.h"

#include "platform/linux/net/CurlFtpClient.h"
#include "platform/linux/net/CurlPopClient.h"
#include "platform/linux/net/CurlSmtpClient.h"

namespace zk {

std::unique_ptr<FtpClient> CurlNetClients::newFtpClient() {
    return std::make_unique<CurlFtpClient>();
}

std::unique_ptr<SmtpClient> CurlNetClients::newSmtpClient() {
    return std::make_unique<CurlSmtpClient>();
}

std::unique_ptr<PopClient> CurlNetClients::newPopClient() {
    return std::make_unique<CurlPopClient>();
}

} // namespace zk
