/*
 * Parses a user-written server value into scheme, host and port, refusing anything outside a
 * narrow host alphabet, and renders host and port back as a URL authority. Parsing trims
 * whitespace, lowers and strips a scheme and drops one trailing slash. It then takes either a
 * bracketed IPv6 host or a plain host up to the first colon, and finally checks the port digits.
 */
#include "platform/linux/net/ServerAddress.h"

#include <algorithm>
#include <cctype>

namespace zk {
namespace {

bool isHostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

// A colon in the host marks IPv6, so "::1" with 21 gives "[::1]:21" and "ftp.x" gives "ftp.x:21".
std::string ServerAddress::authority(int portToUse) const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(portToUse);
}

std::optional<ServerAddress> parseServerAddress(std::string_view value, std::string& error) {
    ServerAddress address;
    std::string_view rest = trim(value);
    if (const auto sep = rest.find("://"); sep != std::string_view::npos) {
        address.scheme = lower(rest.substr(0, sep));
        rest.remove_prefix(sep + 3);
    }
    // Only one slash is removed; "host//" keeps one, which then fails the host check.
    if (!rest.empty() && rest.back() == '/')
        rest.remove_suffix(1);

    std::string_view portText;
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) {
            error = "Invalid server address '" + std::string(value) + "'.";
            return std::nullopt;
        }
        address.host = std::string(rest.substr(1, close - 1));
        const bool ok =
            !address.host.empty() &&
            std::all_of(address.host.begin(), address.host.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
            });
        if (!ok) {
            error = "Invalid server address '" + std::string(value) + "'.";
            return std::nullopt;
        }
        rest.remove_prefix(close + 1);
        // After the bracket only ":port" may follow; "[::1]x" and "[::1]:" are refused.
        if (!rest.empty()) {
            if (rest.front() != ':') {
                error = "Invalid server address '" + std::string(value) + "'.";
                return std::nullopt;
            }
            portText = rest.substr(1);
            if (portText.empty()) {
                error = "Invalid port in server address '" + std::string(value) + "'.";
                return std::nullopt;
            }
        }
    } else {
        // The first colon splits, so "a:b:c" leaves "b:c" as port text, which the digit check
        // refuses.
        const auto colon = rest.find(':');
        address.host = std::string(rest.substr(0, colon));
        if (colon != std::string_view::npos) {
            portText = rest.substr(colon + 1);
            if (portText.empty()) {
                error = "Invalid port in server address '" + std::string(value) + "'.";
                return std::nullopt;
            }
        }
        if (address.host.empty() ||
            !std::all_of(address.host.begin(), address.host.end(), isHostChar)) {
            // An empty host, as from "" or ":21", is reported as no server at all.
            error = address.host.empty() ? "No server given."
                                         : "Invalid server address '" + std::string(value) + "'.";
            return std::nullopt;
        }
    }
    if (!portText.empty()) {
        int port = 0;
        for (char c : portText) {
            // Checking port > 65535 before each further digit stops the loop long before int could
            // overflow. "65536", "0" and "8x" all end as invalid, while "0021" reads as 21.
            if (!std::isdigit(static_cast<unsigned char>(c)) || port > 65535) {
                port = -1;
                break;
            }
            port = port * 10 + (c - '0');
        }
        if (port < 1 || port > 65535) {
            error = "Invalid port in server address '" + std::string(value) + "'.";
            return std::nullopt;
        }
        address.port = port;
    }
    return address;
}

} // namespace zk
