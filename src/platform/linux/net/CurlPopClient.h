#pragma once

#include "platform/PopClient.h"
#include "platform/linux/net/CurlEasy.h"

#include <memory>

namespace zk {

// PopClient on libcurl: logs on (STARTTLS whenever the server offers it, TLS
// from the start for "pop3s://") and asks STAT for the number of messages.
class CurlPopClient final : public PopClient {
public:
    ~CurlPopClient() override;
    bool connect() override;
    bool disconnect() override;
    const NetError& lastError() const override { return error_; }

private:
    std::unique_ptr<CurlEasy> curl_;
    NetError error_;
};

} // namespace zk
