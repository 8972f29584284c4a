#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace zk {

struct MailFields {
    std::string from;
    std::string to;
    std::string cc; // empty: no Cc header
    std::string subject;
    std::string body;
};

// The addresses of a list such as "Ann <ann@x.org>, bob@y.org"; nullopt when
// an entry holds no usable address.
std::optional<std::vector<std::string>> mailAddresses(const std::string& list);

// The message as it goes on the wire: headers, a blank line and the body,
// every line ended by CR LF. Header values with line breaks are refused
// (error set, nullopt), since they could add headers of their own.
std::optional<std::string> composeMail(const MailFields& fields, std::time_t when,
                                       const std::string& messageId, std::string& error);

} // namespace zk
