/*
 * Turns raw protocol bytes into masked trail lines and keeps reply state for error reports.
 * Outgoing data is split into lines, and each line is masked before it is emitted. Incoming data
 * is buffered until a whole line arrives. The line is then emitted and, when it ends a reply,
 * recorded and passed to onReply along with the last command. An AUTH command opens an exchange;
 * the client lines that follow are fully masked until a reply that is not a continuation arrives.
 */
#include "platform/linux/net/TrailRecorder.h"

#include <cctype>

namespace zk {
namespace {

constexpr const char* mask = "****";

// Upper-cases the word that starts at from and sets end to the next space or the line's end: "pass
// abc" gives "PASS" with end 4.
std::string upperWord(const std::string& line, size_t from, size_t& end) {
    end = line.find(' ', from);
    if (end == std::string::npos)
        end = line.size();
    std::string word = line.substr(from, end - from);
    for (char& c : word)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

// "AUTH TLS" and "AUTH SSL" secure an FTP channel and carry no secret.
bool startsAuthExchange(const std::string& line) {
    size_t end = 0;
    // A bare "AUTH" names no mechanism and so starts nothing.
    if (upperWord(line, 0, end) != "AUTH" || end >= line.size())
        return false;
    size_t mechEnd = 0;
    const std::string mechanism = upperWord(line, end + 1, mechEnd);
    return mechanism != "TLS" && mechanism != "SSL" && mechanism != "TLS-C" && mechanism != "TLS-P";
}

bool isContinuation(const std::string& reply) {
    return reply.rfind("334", 0) == 0 || reply.rfind("+ ", 0) == 0 || reply == "+";
}

} // namespace

// "PASS abc" becomes "PASS ****", "AUTH PLAIN abc=" becomes "AUTH PLAIN ****" and "APOP ann xyz"
// becomes "APOP ann ****". "AUTH LOGIN" stays whole, since its secrets come in the lines that
// follow it.
std::string maskedCommand(const std::string& line, bool inAuthExchange) {
    if (inAuthExchange)
        return mask;
    size_t end = 0;
    const std::string verb = upperWord(line, 0, end);
    if (verb == "PASS" || verb == "ACCT")
        return line.substr(0, end) + " " + mask;
    if (verb == "AUTH" && startsAuthExchange(line)) {
        size_t mechEnd = 0;
        upperWord(line, end + 1, mechEnd);
        return mechEnd < line.size() ? line.substr(0, mechEnd) + " " + mask : line;
    }
    if (verb == "APOP") {
        const size_t userEnd = line.find(' ', end + 1);
        return userEnd == std::string::npos ? line : line.substr(0, userEnd) + " " + mask;
    }
    return line;
}

void TrailRecorder::sent(std::string_view data) {
    // Commands go out whole, one or more lines at a time.
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string_view::npos)
            end = data.size();
        std::string line(data.substr(start, end - start));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        sentLine(std::move(line));
        start = end + 1;
    }
}

// A line split across reads waits in pendingIn_: "250-a\r\n25" emits "250-a" and keeps "25" for
// the next call.
void TrailRecorder::received(std::string_view data) {
    pendingIn_.append(data);
    size_t end;
    while ((end = pendingIn_.find('\n')) != std::string::npos) {
        std::string line = pendingIn_.substr(0, end);
        pendingIn_.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        receivedLine(std::move(line));
    }
}

void TrailRecorder::sentLine(std::string line) {
    // The flag changes only after this line is masked, so the AUTH line follows the AUTH rule and
    // later lines are masked whole; lastCommand_ is not updated inside the exchange.
    const bool startsExchange = !inAuthExchange_ && startsAuthExchange(line);
    emit(maskedCommand(line, inAuthExchange_));
    if (!inAuthExchange_)
        lastCommand_ = std::move(line);
    inAuthExchange_ = inAuthExchange_ || startsExchange;
}

void TrailRecorder::receivedLine(std::string line) {
    emit(line);
    // "250-..." continues a reply; "250 ..." (or a bare code) ends it.
    const bool numbered = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                          std::isdigit(static_cast<unsigned char>(line[1])) &&
                          std::isdigit(static_cast<unsigned char>(line[2]));
    if (numbered && line.size() > 3 && line[3] == '-')
        return;
    const bool statusLine = numbered || line.rfind("+OK", 0) == 0 || line.rfind("-ERR", 0) == 0 ||
                            line.rfind("+", 0) == 0;
    if (!statusLine)
        return; // a line of a POP3 listing
    if (inAuthExchange_ && !isContinuation(line))
        inAuthExchange_ = false;
    lastReplyCode_ = numbered ? std::stoi(line.substr(0, 3)) : 0;
    lastReply_ = line;
    // Only the first refusal is kept: "530 Login incorrect" followed by "221 Bye" leaves the
    // refusal at 530.
    const bool refused = lastReplyCode_ >= 400 || line.rfind("-ERR", 0) == 0;
    if (refused && refusal_.empty()) {
        refusal_ = line;
        refusalCode_ = lastReplyCode_;
    }
    if (onReply)
        onReply(lastCommand_, line);
}

void TrailRecorder::clearReply() {
    lastReply_.clear();
    lastReplyCode_ = 0;
    refusal_.clear();
    refusalCode_ = 0;
}

void TrailRecorder::emit(const std::string& line) {
    if (trail_)
        trail_(line);
}

} // namespace zk
