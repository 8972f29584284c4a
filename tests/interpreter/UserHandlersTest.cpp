// MESSAGE, REMINDER and SOUND read their parameters and reach the boxes and
// the sound device through the ports; recording doubles stand in for both.
#include "RunFixture.h"
#include "platform/SoundPlayer.h"
#include "platform/UserDialogs.h"

namespace zk::testing {
namespace {

// Records each box as one line in shown. showReminder answers from the answers queue, oldest
// first, and gives a default ReminderAnswer once the queue is empty.
class RecordingDialogs final : public UserDialogs {
public:
    void showMessage(const std::string& taskName, const std::string& text, bool bringToFront,
                     std::stop_token) override {
        std::lock_guard lock(mutex);
        shown.push_back("message|" + taskName + "|" + text + (bringToFront ? "|front" : "|plain"));
    }
    ReminderAnswer showReminder(const ReminderRequest& request, std::stop_token) override {
        std::lock_guard lock(mutex);
        shown.push_back("reminder|" + request.text + "|" + request.minutesText + "|" +
                        request.date + " " + request.time);
        ReminderAnswer answer = answers.empty() ? ReminderAnswer{} : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return answer;
    }
    std::mutex mutex;
    std::vector<std::string> shown;
    std::vector<ReminderAnswer> answers;
};

// Records each call. Both play methods always set the error to "busy", so a refusal, chosen
// through accept, logs that text.
class RecordingSound final : public SoundPlayer {
public:
    bool playAsync(const std::string& path, std::string& error) override {
        calls.push_back("async|" + path);
        error = "busy";
        return accept;
    }
    bool playSync(const std::string& path, std::string& error) override {
        calls.push_back("sync|" + path);
        error = "busy";
        return accept;
    }
    bool stop() override {
        calls.push_back("stop");
        return true;
    }
    std::vector<std::string> calls;
    bool accept = true;
};

class UserHandlersTest : public RunFixture {
protected:
    UserHandlersTest() {
        services.dialogs = &dialogs;
        services.sound = &sound;
    }
    RecordingDialogs dialogs;
    RecordingSound sound;
};

TEST_F(UserHandlersTest, MessageShowsAPlainBoxForFlagZeroAndTheOwnBoxOtherwise) {
    // Flag 0 gives a plain box and flag 1 brings it to the front. The doubled quotes in the third
    // step reach the box as single quotes.
    runToEnd(addTask("M", {"MESSAGE: \"Hello, world\",0", "MESSAGE: \"Again\",1",
                           "MESSAGE: \"He said \"\"hi\"\", then left\",1"}));
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>{"message|M|Hello, world|plain", "message|M|Again|front",
                                        "message|M|He said \"hi\", then left|front"}));
}

TEST_F(UserHandlersTest, ReminderShowsTheLaunchTimeAndRepeatsWhileSnoozed) {
    TaskPtr task = addTask("R", {"REMINDER: \"Call home\",5"});
    task->LaunchDateTime = encodeDateTime({2026, 12, 13, 15, 5, 7});
    // The first answer makes the reminder show a second time, and the second answer lets the task
    // end, logged once. The minutes parameter 5 appears as given, and the launch time appears
    // month first with a 12-hour clock.
    dialogs.answers = {{true, 0, 0}, {false, 0, 2}};
    runToEnd(task);
    EXPECT_EQ(dialogs.shown,
              (std::vector<std::string>(2, "reminder|Call home|5|12/13/2026 3:05:07 PM")));
    EXPECT_EQ(log.Count("R::Task \"R\" Ended."), 1);
}

TEST_F(UserHandlersTest, SoundPlaysWaitsOrStopsByItsMode) {
    // Mode 0 plays without waiting, mode 1 waits, and mode 2 stops, ignoring the empty path. A
    // clean run logs no failure at all.
    runToEnd(addTask("S", {"SOUND: \"/tmp/a.wav\",0", "SOUND: \"/tmp/b.wav\",1", "SOUND: \"\",2"}));
    EXPECT_EQ(sound.calls,
              (std::vector<std::string>{"async|/tmp/a.wav", "sync|/tmp/b.wav", "stop"}));
    EXPECT_TRUE(log.Has("Task \"S\" Ended.", kLogTaskStartEnd));
    EXPECT_FALSE(log.Has("(!)", kLogFailure));
}

TEST_F(UserHandlersTest, ARefusedSoundOrAnUnknownModeFailsTheStep) {
    sound.accept = false;
    runToEnd(addTask("Busy", {"SOUND: \"/tmp/a.wav\",0"}));
    // The log line ends with the error text that the double set.
    EXPECT_TRUE(log.Has("(!) SOUND: \"/tmp/a.wav\": busy", kLogFailure));
    sound.accept = true;
    // Mode 7 is not a known mode, so the step fails even though the device would accept.
    runToEnd(addTask("Odd", {"SOUND: \"/tmp/a.wav\",7"}));
    EXPECT_TRUE(log.Has("(!) SOUND: \"/tmp/a.wav\": unknown mode", kLogFailure));
}

TEST_F(UserHandlersTest, WithoutTheFacilitiesTheStepsFail) {
    // With no dialogs or sound port set, each step fails with a generic "command failed!" message.
    services.dialogs = nullptr;
    services.sound = nullptr;
    runToEnd(addTask("None", {"MESSAGE: \"x\",0"}));
    runToEnd(addTask("Quiet", {"SOUND: \"x\",0"}));
    EXPECT_TRUE(log.Has("(!) MESSAGE command failed!", kLogFailure));
    EXPECT_TRUE(log.Has("(!) SOUND command failed!", kLogFailure));
}

} // namespace
} // namespace zk::testing
