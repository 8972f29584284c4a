#include "platform/linux/net/TrailRecorder.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace zk {
namespace {

struct Exchange {
    bool outgoing;
    std::string data;
};

struct MaskCase {
    const char* name;
    std::vector<Exchange> dialogue;
    std::vector<std::string> trail;
};

// Names the case in test output, in place of its bytes.
void PrintTo(const MaskCase& c, std::ostream* out) {
    *out << c.name;
}

class TrailMasking : public testing::TestWithParam<MaskCase> {};

TEST_P(TrailMasking, SecretsNeverReachTheTrail) {
    std::vector<std::string> lines;
    ProtocolTrail trail = [&](const std::string& line) { lines.push_back(line); };
    TrailRecorder recorder(trail);
    for (const auto& step : GetParam().dialogue) {
        if (step.outgoing)
            recorder.sent(step.data);
        else
            recorder.received(step.data);
    }
    EXPECT_EQ(lines, GetParam().trail);
}

INSTANTIATE_TEST_SUITE_P(
    Dialogues, TrailMasking,
    testing::Values(MaskCase{"FtpPass",
                             {{true, "USER ann\r\n"},
                              {false, "331 Password required\r\n"},
                              {true, "PASS top secret\r\n"},
                              {false, "230 Logged in\r\n"}},
                             {"USER ann", "331 Password required", "PASS ****", "230 Logged in"}},
                    MaskCase{"FtpAuthTlsIsNoSecret",
                             {{true, "AUTH TLS\r\n"},
                              {false, "234 AUTH TLS successful.\r\n"},
                              {true, "USER ann\r\n"}},
                             {"AUTH TLS", "234 AUTH TLS successful.", "USER ann"}},
                    MaskCase{"SaslInitialResponse",
                             {{true, "AUTH PLAIN AGFubgBzZWNyZXQ=\r\n"},
                              {false, "235 2.7.0 Accepted\r\n"},
                              {true, "MAIL FROM:<ann@x.test>\r\n"}},
                             {"AUTH PLAIN ****", "235 2.7.0 Accepted", "MAIL FROM:<ann@x.test>"}},
                    MaskCase{"SmtpLoginExchange",
                             {{true, "AUTH LOGIN\r\n"},
                              {false, "334 VXNlcm5hbWU6\r\n"},
                              {true, "YW5u\r\n"},
                              {false, "334 UGFzc3dvcmQ6\r\n"},
                              {true, "c2VjcmV0\r\n"},
                              {false, "235 Authenticated\r\n"},
                              {true, "QUIT\r\n"}},
                             {"AUTH LOGIN", "334 VXNlcm5hbWU6", "****", "334 UGFzc3dvcmQ6", "****",
                              "235 Authenticated", "QUIT"}},
                    MaskCase{"PopSaslContinuation",
                             {{true, "AUTH PLAIN\r\n"},
                              {false, "+ \r\n"},
                              {true, "AGJveABwdw==\r\n"},
                              {false, "+OK Logged in.\r\n"},
                              {true, "STAT\r\n"}},
                             {"AUTH PLAIN", "+ ", "****", "+OK Logged in.", "STAT"}},
                    MaskCase{"Apop",
                             {{true, "APOP ann c4c9334bac560ecc979e58001b3e22fb\r\n"}},
                             {"APOP ann ****"}},
                    MaskCase{"RepliesSplitAcrossCallbacks",
                             {{false, "250-first\r\n250 la"}, {false, "st\r\n"}},
                             {"250-first", "250 last"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(TrailRecorder, KeepsTheFinalReplyAndPassesItWithItsCommand) {
    ProtocolTrail none;
    TrailRecorder recorder(none);
    std::vector<std::string> answered;
    recorder.onReply = [&](const std::string& command, const std::string& reply) {
        answered.push_back(command + " -> " + reply);
    };
    recorder.sent("PWD\r\n");
    recorder.received("257 \"/home\" is current\r\n");
    recorder.sent("RETR x\r\n");
    recorder.received("550-No such file\r\n550 really not\r\n");

    EXPECT_EQ(answered, (std::vector<std::string>{"PWD -> 257 \"/home\" is current",
                                                  "RETR x -> 550 really not"}));
    EXPECT_EQ(recorder.lastReplyCode(), 550);
    EXPECT_EQ(recorder.refusal(), "550 really not");

    // The first refusal stays the reason, whatever follows.
    recorder.sent("QUIT\r\n");
    recorder.received("221 Bye\r\n");
    EXPECT_EQ(recorder.lastReplyCode(), 221);
    EXPECT_EQ(recorder.refusalCode(), 550);

    recorder.clearReply();
    EXPECT_EQ(recorder.refusal(), "");
    recorder.received("-ERR [AUTH] Authentication failed.\r\n");
    EXPECT_EQ(recorder.refusalCode(), 0);
    EXPECT_EQ(recorder.refusal(), "-ERR [AUTH] Authentication failed.");
}

} // namespace
} // namespace zk
