#pragma once

#include "platform/PopClient.h"

namespace zk {

// PopClient on libcurl: logs on (STARTTLS whenever the server offers it, TLS
// from the start for "pop3s://"), asks STAT for the number of messages and
// says QUIT.
class CurlPopClient final : public PopClient {
public:
    bool connect() override;
    bool disconnect() override;
    const NetError& lastError() const override { return error_; }

private:
    NetError error_;
};

} // namespace zk
