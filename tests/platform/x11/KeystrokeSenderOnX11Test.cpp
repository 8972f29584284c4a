// GoogleTest before Xlib, whose macros (None, Bool) would break it.
// clang-format off
#include <gtest/gtest.h>
// clang-format on

#include "X11TestSupport.h"
#include "interpreter/keys/SendTestSupport.h"
#include "interpreter/keys/ZKKeystrokeSender.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11Keyboard.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace zk;

// The recording client, focused, with a keyboard and a sender aimed at it.
class SendIntoRecorder : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(keyboard.hasDisplay()) << "these tests need DISPLAY (scripts/test-env)";
        ASSERT_TRUE(recorder.started());
        ASSERT_TRUE(windows.bringToForeground(static_cast<WindowHandle>(recorder.window())));
    }

    std::string send(const std::string& parameterText) {
        ZKKeystrokeSender sender(keyboard, popParameter, [this](std::chrono::milliseconds ms) {
            sleeps.push_back(static_cast<int>(ms.count()));
            std::this_thread::sleep_for(ms);
        });
        sender.RunSendStep(parameterText, "Typing test",
                           [this](const std::string& m) { reports.push_back(m); });
        return KeyRecorder::render(recorder.collect());
    }

    X11DesktopWindows windows{{}, 10s}; // patient: the window manager may be busy
    X11Keyboard keyboard{{}, 1s};       // the recorder keeps up: spares may go back soon
    KeyRecorder recorder{"Zentrik key recorder"};
    std::vector<int> sleeps;
    std::vector<std::string> reports;
};

class SendEdgeCasesOnX11 : public SendIntoRecorder, public testing::WithParamInterface<SendCase> {};

TEST_P(SendEdgeCasesOnX11, TheWindowSeesWhatTheNotationSays) {
    const SendCase& c = GetParam();
    EXPECT_EQ(send(c.parameterText), c.shown);
    EXPECT_EQ(sleeps.size(), c.sleeps.size());
    EXPECT_EQ(reports.size(), c.reported ? 1u : 0u);
    EXPECT_FALSE(keyboard.anyModifierHeld()) << "Shift, Alt or Ctrl left down";
}

INSTANTIATE_TEST_SUITE_P(Keystrokes, SendEdgeCasesOnX11, testing::ValuesIn(sendEdgeCases()),
                         [](const testing::TestParamInfo<SendCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(SendIntoRecorder, EveryKeyGoesDownAndUpWithModifiersAroundIt) {
    ZKKeystrokeSender sender(keyboard, popParameter);
    sender.RunSendStep(R"(0,"0",^(a)+b)", "Typing test", nullptr);
    std::vector<std::string> seen;
    for (const RecordedKey& key : recorder.collect()) {
        char name[64];
        std::snprintf(name, sizeof name, "%s %lx %x", key.press ? "press" : "release", key.keysym,
                      key.state & (ShiftMask | ControlMask));
        seen.push_back(name);
    }
    // Ctrl down, a with Ctrl, Ctrl up at ")", Shift down, B, Shift up at the end.
    const std::vector<std::string> expected = {"press ffe3 0",   "press 61 4",    "release 61 4",
                                               "release ffe3 4", "press ffe1 0",  "press 42 1",
                                               "release 42 1",   "release ffe1 1"};
    EXPECT_EQ(seen, expected);
}

TEST_F(SendIntoRecorder, NonLatinTextOnAUsLayoutArrivesWhole) {
    EXPECT_EQ(send(R"(0,"0",Grüße: é, ß, €, ½ — Ωμέγα ж 日本)"),
              "Grüße: é, ß, €, ½ — Ωμέγα ж 日本");
}

TEST_F(SendIntoRecorder, ManyDistinctCharactersReuseSpareKeysWithoutLoss) {
    std::string text;
    for (char32_t c = 0x0410; c < 0x0410 + 64; ++c) { // more than the spare keys of a keymap
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
    EXPECT_EQ(send("0,\"0\"," + text), text);
}

// xterm reads the keyboard mapping lazily, as most clients do: the characters that the
// layout lacks must still arrive when they follow each other closely.
TEST(SendIntoXterm, CharactersOutsideTheLayoutArriveInAnOutsideClient) {
    X11Keyboard keyboard({}, 1s);
    X11DesktopWindows windows{{}, 10s}; // patient: the window manager may be busy
    ASSERT_TRUE(keyboard.hasDisplay());
    Display* display = XOpenDisplay(nullptr);
    ASSERT_TRUE(waitForWindowManager(display));
    XCloseDisplay(display);
    char folder[] = "/tmp/zk-xterm-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string out = std::string(folder) + "/typed";
    ChildProcess xterm({"xterm", "-u8", "-title", "Zentrik xterm target", "-e", "sh", "-c",
                        "stty -echo; head -n 1 > " + out},
                       {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"});
    WindowHandle window = 0;
    for (int i = 0; i < 400 && window == 0; ++i) { // xterm may take seconds on a busy machine
        window = windows.findByTitle("Zentrik xterm target");
        if (window == 0 || !windows.isVisible(window))
            window = 0, std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(windows.bringToForeground(window));
    std::this_thread::sleep_for(300ms); // the shell inside starts reading
    ZKKeystrokeSender sender(keyboard, popParameter);
    sender.RunSendStep(R"(0,"0",über süß ½ Straße{ENTER})", "xterm test", nullptr);
    EXPECT_EQ(xterm.wait(10s), 0);
    std::ifstream typed(out);
    std::stringstream content;
    content << typed.rdbuf();
    EXPECT_EQ(content.str(), "über süß ½ Straße\n");
    std::remove(out.c_str());
    rmdir(folder);
}

} // namespace
