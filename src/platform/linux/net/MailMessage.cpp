/*
 * Builds outgoing mail text and pulls bare addresses out of user-written lists. composeMail
 * refuses header values that hold line breaks. It writes the headers with a locale-independent
 * date, and the subject is Base64-encoded when it is not plain ASCII. It then copies the body with
 * every line ending turned into CR LF. mailAddresses splits a list outside quotes and keeps only
 * what lies inside the last angle brackets of each entry.
 */
#include "platform/linux/net/MailMessage.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace zk {
namespace {

// Strips only spaces and tabs from both ends; an all-blank text gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool plainAscii(const std::string& text) {
    // Any byte of 0x80 or more, or any control character other than tab, sends the subject through
    // encodedWord.
    for (unsigned char c : text)
        if (c >= 0x80 || (c < 0x20 && c != '\t'))
            return false;
    return true;
}

// RFC 2047 "B" encoding, so that non-ASCII subjects arrive intact.
std::string encodedWord(const std::string& text) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out = "=?UTF-8?B?";
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                           (static_cast<unsigned char>(text[i + 1]) << 8) |
                           static_cast<unsigned char>(text[i + 2]);
        out +=
            {digits[(n >> 18) & 63], digits[(n >> 12) & 63], digits[(n >> 6) & 63], digits[n & 63]};
    }
    // One or two leftover bytes are padded: the UTF-8 "é" (C3 A9) gives "w6k=", so the word reads
    // "=?UTF-8?B?w6k=?=".
    if (i < text.size()) {
        unsigned n = static_cast<unsigned char>(text[i]) << 16;
        if (i + 1 < text.size())
            n |= static_cast<unsigned char>(text[i + 1]) << 8;
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < text.size() ? digits[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out + "?=";
}

// Date header in the fixed English form mail wants, whatever the locale.
std::string mailDate(std::time_t when) {
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is seconds east of UTC: 19800 s gives 330 minutes, printed as "+0530", and -18000
    // s prints as "-0500".
    const long offset = local.tm_gmtoff / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld",
                  days[local.tm_wday], local.tm_mday, months[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+',
                  std::labs(offset) / 60, std::labs(offset) % 60);
    return text;
}

bool hasLineBreak(const std::string& text) {
    return text.find_first_of("\r\n") != std::string::npos;
}

} // namespace

std::optional<std::vector<std::string>> mailAddresses(const std::string& list) {
    // Entries are separated by commas or semicolons outside quoted display names.
    std::vector<std::string> entries(1);
    bool quoted = false;
    for (char c : list) {
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == ',' || c == ';'))
            entries.emplace_back();
        else
            entries.back() += c;
    }
    std::vector<std::string> addresses;
    for (auto entry : entries) {
        entry = trimmed(entry);
        if (entry.empty())
            continue;
        if (const auto open = entry.rfind('<'); open != std::string::npos) {
            const auto close = entry.find('>', open);
            if (close == std::string::npos)
                return std::nullopt;
            entry = trimmed(entry.substr(open + 1, close - open - 1));
        }
        // An unclosed bracket, or a leftover address with spaces, quotes or brackets, rejects the
        // whole list.
        const bool usable =
            !entry.empty() && entry.find_first_of(" \t<>\"\r\n") == std::string::npos;
        if (!usable)
            return std::nullopt;
        addresses.push_back(entry);
    }
    return addresses;
}

std::optional<std::string> composeMail(const MailFields& fields, std::time_t when,
                                       const std::string& messageId, std::string& error) {
    for (const auto* value : {&fields.from, &fields.to, &fields.cc, &fields.subject}) {
        if (hasLineBreak(*value)) {
            error = "A mail header value holds a line break.";
            return std::nullopt;
        }
    }
    std::string text;
    text += "Date: " + mailDate(when) + "\r\n";
    text += "From: " + fields.from + "\r\n";
    text += "To: " + fields.to + "\r\n";
    // A Cc of only spaces or tabs leaves the header out.
    if (!trimmed(fields.cc).empty())
        text += "Cc: " + fields.cc + "\r\n";
    text +=
        "Subject: " + (plainAscii(fields.subject) ? fields.subject : encodedWord(fields.subject)) +
        "\r\n";
    text += "Message-ID: <" + messageId + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=UTF-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n";
    text += "\r\n";
    // Lone LF and lone CR become CR LF; libcurl escapes leading dots itself.
    for (size_t i = 0; i < fields.body.size(); ++i) {
        const char c = fields.body[i];
        // A CR LF pair counts as one break: "a\r\nb\rc\n" becomes "a\r\nb\r\nc\r\n".
        if (c == '\r') {
            text += "\r\n";
            if (i + 1 < fields.body.size() && fields.body[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            text += "\r\n";
        } else {
            text += c;
        }
    }
    // Every conversion above ends in LF, so this adds CR LF only when the body's last character
    // was not a line break; an empty body stays empty after the blank line.
    if (!fields.body.empty() && text.back() != '\n')
        text += "\r\n";
    return text;
}

} // namespace zk
