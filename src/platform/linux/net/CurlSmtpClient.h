#pragma once

#include "platform/SmtpClient.h"

namespace zk {

// SmtpClient on libcurl: a fresh connection per message, STARTTLS whenever
// the server offers it, TLS from the start for "smtps://".
class CurlSmtpClient final : public SmtpClient {
public:
    bool send() override;
    const NetError& lastError() const override { return error_; }

private:
    bool fail(int number, std::string text);
    NetError error_;
};

} // namespace zk
