/*
 * Drives ZKKeystrokeSender against RecordingKeyboard with the test popParameter, a sleep callback
 * that records instead of waiting, and a report callback that collects messages. SendRun builds a
 * fresh sender per run and returns RunSendStep's result: 1 when the step types and 0 when it
 * fails. The table test checks every SendCase; the other tests cover unknown key names, a missing
 * display, the order of modifier releases and the wait for held modifiers.
 */
#include "interpreter/keys/ZKKeystrokeSender.h"

#include "RecordingKeyboard.h"
#include "SendTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace zk;

struct SendRun {
    RecordingKeyboard keyboard;
    std::vector<int> sleeps;
    // The length of shown at each pause, so a test can tell whether any keys were typed before it.
    std::vector<std::size_t> shownAtSleep;
    std::vector<std::string> reports;

    int run(const std::string& parameterText, int modifierHeldPolls = 0) {
        // anyModifierHeld answers true this many times before reporting the modifiers free.
        keyboard.modifierHeldPolls = modifierHeldPolls;
        ZKKeystrokeSender sender(keyboard, popParameter, [this](std::chrono::milliseconds ms) {
            sleeps.push_back(static_cast<int>(ms.count()));
            // Nothing actually sleeps, so long pauses cost no time.
            shownAtSleep.push_back(keyboard.shown.size());
        });
        return sender.RunSendStep(parameterText, "Daily report",
                                  [this](const std::string& m) { reports.push_back(m); });
    }
};

class SendTable : public testing::TestWithParam<SendCase> {};

TEST_P(SendTable, TypesWhatTheNotationSays) {
    const SendCase& c = GetParam();
    SendRun run;
    EXPECT_EQ(run.run(c.parameterText), 1);
    EXPECT_EQ(run.keyboard.shown, c.shown);
    EXPECT_EQ(run.sleeps, c.sleeps);
    // Every pause must come while shown is still empty.
    for (std::size_t at : run.shownAtSleep)
        EXPECT_EQ(at, 0u) << "the pause comes before the first key";
    EXPECT_EQ(run.reports.size(), c.reported ? 1u : 0u);
    // Each key that was pressed must also have been released.
    EXPECT_TRUE(run.keyboard.held.empty()) << "a key was left down";
}

INSTANTIATE_TEST_SUITE_P(Keystrokes, SendTable, testing::ValuesIn(sendEdgeCases()),
                         [](const testing::TestParamInfo<SendCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(KeystrokeSender, InvalidSyntaxMessageNamesTaskAndWholeParameterText) {
    SendRun run;
    run.run(R"(x,"50",abc)");
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_EQ(run.reports[0], R"(Daily report: Invalid syntax: SEND: x,"50",abc)");
}

TEST(KeystrokeSender, AnUnknownKeyNameFailsTheStepBeforeAnyKey) {
    // Key names are checked across the whole text before the pause and before any key, even inside
    // a repeat, a group or after a valid key.
    for (const char* keys : {"ab{NOSUCHKEY}", "{F13 2}", "{TAB}{ENTR}", "+({PGDOWN})"}) {
        SendRun run;
        EXPECT_EQ(run.run(std::string(R"(1,"20",)") + keys), 0) << keys;
        EXPECT_EQ(run.keyboard.shown, "") << keys;
        EXPECT_TRUE(run.keyboard.events.empty()) << keys;
        EXPECT_TRUE(run.sleeps.empty()) << keys;
        ASSERT_EQ(run.reports.size(), 1u) << keys;
        EXPECT_NE(run.reports[0].find("Daily report: Unknown key {"), std::string::npos)
            << run.reports[0];
    }
    SendRun run;
    run.run(R"(0,"0",{NOSUCHKEY 3})");
    // The report names the key without its count and quotes the whole parameter text.
    EXPECT_EQ(run.reports,
              (std::vector<std::string>{
                  R"(Daily report: Unknown key {NOSUCHKEY}: SEND: 0,"0",{NOSUCHKEY 3})"}));
}

TEST(KeystrokeSender, WithoutADisplayTheStepFails) {
    SendRun run;
    run.keyboard.display = false;
    EXPECT_EQ(run.run(R"(0,"0",abc)"), 0);
    EXPECT_TRUE(run.keyboard.events.empty());
    EXPECT_EQ(run.reports, (std::vector<std::string>{
                               R"(Daily report: No display to type into: SEND: 0,"0",abc)"}));
}

TEST(KeystrokeSender, ModifiersGoUpBeforeAndAfterInShiftAltCtrlOrder) {
    SendRun run;
    run.run(R"k(0,"50",^(ab)k");
    // Shift, Alt and Ctrl by their key codes. They are released right after begin and again right
    // before end.
    const std::vector<std::string> up = {"up 16", "up 18", "up 17"};
    auto& events = run.keyboard.events;
    ASSERT_GE(events.size(), 8u);
    EXPECT_EQ(events.front(), "begin");
    EXPECT_EQ(std::vector<std::string>(events.begin() + 1, events.begin() + 4), up);
    EXPECT_EQ(events.back(), "end");
    EXPECT_EQ(std::vector<std::string>(events.end() - 4, events.end() - 1), up);
    EXPECT_EQ(run.keyboard.shown, "C-aC-b");
}

TEST(KeystrokeSender, WaitsForHeldModifiersBeforeTheFirstKey) {
    SendRun run;
    run.run(R"(1,"20",a)", 3);
    // The pause of 20 comes first, then one 10 ms wait for each of the three polls that still see
    // a modifier.
    EXPECT_EQ(run.sleeps, (std::vector<int>{20, 10, 10, 10}));
    EXPECT_EQ(run.keyboard.shown, "a");
}

TEST(KeystrokeSender, GivesUpWaitingForModifiersAfterASecond) {
    SendRun run;
    run.run(R"(0,"50",a)", 1000000);
    int waited = 0;
    for (int s : run.sleeps)
        waited += s;
    // With modifiers held throughout, the waits stop at 1000 ms in all, and the key is typed
    // anyway.
    EXPECT_EQ(waited, 1000);
    EXPECT_EQ(run.keyboard.shown, "a");
}

} // namespace
