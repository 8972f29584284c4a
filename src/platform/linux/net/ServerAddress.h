#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zk {

// A server value as users write it: "host", "host:port", "[v6addr]:port",
// each optionally led by "scheme://" and followed by one "/".
struct ServerAddress {
    std::string scheme; // lower case, empty when none was written
    std::string host;   // IPv6 addresses without their brackets
    int port = 0;       // 0 when none was written

    // "host:port" ready for a URL, IPv6 in brackets.
    std::string authority(int portToUse) const;
};

// Only letters, digits, '.', '-', '_' (and ':' inside brackets) make a host,
// so that a value never changes anything beyond the server it names.
std::optional<ServerAddress> parseServerAddress(std::string_view value, std::string& error);

} // namespace zk
