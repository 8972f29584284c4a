/*
 * Table test of parseSettingsMacro: each macro maps to an optional task-start text, an optional
 * message, and update and shutdown flags, and only the first line of the macro counts.
 */
#include "settings/SettingsMacro.h"

#include <gtest/gtest.h>

namespace zk::settings {
namespace {

// The expected values show fixed offsets from the line start: a task start keeps what follows the
// first 10 characters, so "TASKSTART: Backup" gives " Backup" with its leading space, and a
// message keeps what follows the first 9, so "xxMESSAGE: hi" gives ": hi".
TEST(SettingsMacro, MatchingTable) {
    const struct {
        const char* macro;
        std::optional<std::string> taskStart;
        std::optional<std::string> message;
        bool update;
        bool shutdown;
    } cases[] = {
        {"TASKSTART: Backup", " Backup", std::nullopt, false, false},
        {"MESSAGE: abc", std::nullopt, "abc", false, false},
        {"MESSAGE: (01/04/2027 6:30:00 PM): Zentrik Launcher started.", std::nullopt,
         "(01/04/2027 6:30:00 PM): Zentrik Launcher started.", false, false},
        {"MESSAGE: please UPDATE", std::nullopt, "please UPDATE", true, false},
        {"UPDATE", std::nullopt, std::nullopt, true, false},
        {"SHUTDOWN", std::nullopt, std::nullopt, false, true},
        // Positions count from the start of the line, wherever the keyword is.
        {"xxMESSAGE: hi", std::nullopt, ": hi", false, false},
        {"TASKEND: Backup", std::nullopt, std::nullopt, false, false},
        {"update", std::nullopt, std::nullopt, false, false},            // case-sensitive
        {"MESSAGE: first\nUPDATE", std::nullopt, "first", false, false}, // first line only
        {"MESSAGE: ", std::nullopt, "", false, false},
        {"", std::nullopt, std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        const SettingsMacro parsed = parseSettingsMacro(c.macro);
        EXPECT_EQ(parsed.taskStart, c.taskStart) << c.macro;
        EXPECT_EQ(parsed.message, c.message) << c.macro;
        EXPECT_EQ(parsed.update, c.update) << c.macro;
        EXPECT_EQ(parsed.shutdown, c.shutdown) << c.macro;
    }
}

} // namespace
} // namespace zk::settings
