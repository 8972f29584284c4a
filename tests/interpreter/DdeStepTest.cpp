// The DDE step against a real server on the private session bus.
#include "RunFixture.h"

#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/dbus/SdBusMacroServer.h"

namespace zk::testing {
namespace {

class DdeStepTest : public RunFixture {
protected:
    DdeStepTest() { services.macros = &channel; }
    std::string run(const std::string& line) {
        macros.windows = {"TfrmSettings|Zentrik4 Settings"};
        runToEnd(addTask("Dde", {line}));
        return log.Has("(!) DDE command failed!", kLogFailure) ? "failed" : "ended";
    }
    SdBusMacroClient channel;
};

TEST_F(DdeStepTest, ExecutesTheMacroOnTheNamedServiceAndTopic) {
    // A service name of its own, so that tests running at once never meet.
    const std::string service = "Editor" + std::to_string(::getpid());
    std::vector<std::string> received;
    SdBusMacroServer server;
    ASSERT_TRUE(server.listen(service, "Files", [&](const std::string& macro) { received.push_back(macro); },
                              [&](std::function<void()> work) { loop.post(std::move(work)); }));
    EXPECT_EQ(run("DDE: \"" + service + "\",\"Files\",\"[Open(a, b.txt)]\",0"), "ended");
    EXPECT_EQ(received, (std::vector<std::string>{"[Open(a, b.txt)]"}));
    server.stop();

    // Nobody serves it now, and nothing starts a program for it.
    EXPECT_EQ(run("DDE: \"" + service + "\",\"Files\",\"[Quit]\""), "failed");
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
} // namespace zk::testing
