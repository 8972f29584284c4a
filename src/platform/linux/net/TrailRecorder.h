#pragma once

#include "platform/NetCommon.h"

#include <functional>
#include <string>
#include <string_view>

namespace zk {

// Turns the protocol dialogue into trail lines: splits it into lines, masks
// every secret a client sends (PASS, the data of AUTH and of the exchange
// that follows it, APOP digests) and keeps the server's last reply for
// error messages.
class TrailRecorder {
public:
    // The trail is read at each line, so the owner may change it between actions.
    explicit TrailRecorder(const ProtocolTrail& trail) : trail_(trail) {}

    void sent(std::string_view data);
    void received(std::string_view data);

    // Forget the replies so far; called when an action starts.
    void clearReply();
    const std::string& lastReply() const { return lastReply_; }
    int lastReplyCode() const { return lastReplyCode_; }
    // The first reply since clearReply() that refused something (4xx, 5xx or
    // "-ERR"): the reason an action failed, even when a QUIT followed it.
    const std::string& refusal() const { return refusal_; }
    int refusalCode() const { return refusalCode_; }

    // Called for each complete reply with the command it answers.
    std::function<void(const std::string& command, const std::string& reply)> onReply;

private:
    void sentLine(std::string line);
    void receivedLine(std::string line);
    void emit(const std::string& line);

    const ProtocolTrail& trail_;
    std::string pendingIn_;
    std::string lastCommand_;
    std::string lastReply_;
    int lastReplyCode_ = 0;
    std::string refusal_;
    int refusalCode_ = 0;
    bool inAuthExchange_ = false;
};

// The line as it may be shown: secrets replaced by "****".
std::string maskedCommand(const std::string& line, bool inAuthExchange);

} // namespace zk
