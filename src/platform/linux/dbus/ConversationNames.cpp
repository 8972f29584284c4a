/*
 * Turns service and topic names into session-bus names and object paths: every byte other than an
 * ASCII letter or digit becomes "_" and two upper-case hex digits, and a service may not start
 * with a digit.
 */
#include "platform/linux/dbus/ConversationNames.h"

namespace zk {
namespace {

constexpr std::size_t kMaxBusNameLength = 255;

bool plain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string escape(const std::string& text, bool digitMayLead) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A leading digit is escaped only for services, so service "1a" becomes "_31a", while
        // topic "1a" stays "1a".
        bool leadingDigit = i == 0 && !digitMayLead && c >= '0' && c <= '9';
        if (plain(c) && !leadingDigit) {
            out += c;
        } else {
            auto byte = static_cast<unsigned char>(c);
            out += '_';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

} // namespace

std::string conversationBusName(const std::string& service) {
    // An empty service still gets a non-empty last element.
    std::string name =
        "org.pellor.dde." + (service.empty() ? std::string("_") : escape(service, false));
    // Bus names over 255 characters are rejected with an empty result.
    return name.size() <= kMaxBusNameLength ? name : std::string();
}

std::string conversationObjectPath(const std::string& topic) {
    return "/" + escape(topic, true);
}

} // namespace zk
