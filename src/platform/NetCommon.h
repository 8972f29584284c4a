#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>

namespace zk {

// What went wrong in the last action of an FTP, SMTP or POP client.
struct NetError {
    int number = 0;    // 0 when the last action succeeded; otherwise the transfer library's code
    int replyCode = 0; // the server's last reply code, 0 when it never answered
    std::string text;  // one line for the user: what failed and the server's own words
};

// Bounds that make a dead or silent server fail an action in bounded time,
// and the stop request that ends it at once.
struct NetTimeouts {
    NetTimeouts(std::chrono::milliseconds connectTime = std::chrono::seconds(30),
                std::chrono::milliseconds stallTime = std::chrono::seconds(60))
        : connect(connectTime), stall(stallTime) {}

    std::chrono::milliseconds connect; // to establish the connection, TLS included
    std::chrono::milliseconds stall;   // without a reply or a single byte of data
    std::stop_token stop; // a request on it aborts the action under way (the run is stopped)
};

// Receives each protocol line, commands sent and replies received alike,
// with passwords and authentication data already masked.
using ProtocolTrail = std::function<void(const std::string& line)>;

} // namespace zk
