/*
 * Table-driven checks of two helpers. splitArguments breaks a command line into words with
 * shell-style quoting but leaves $, globs, backticks and semicolons as plain text. matchesWildcard
 * matches names against * and ? patterns. Each row's input labels its own failure.
 */
#include "taskmodel/ArgumentSplitter.h"

#include "interpreter/LocalPath.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(ArgumentSplitter, QuotesLikeAShellWithoutExpanding) {
    using V = std::vector<std::string>;
    const std::pair<const char*, V> cases[] = {
        {"", V{}},
        {"  a  b\tc ", V{"a", "b", "c"}},
        {"'a b' \"c d\" e\\ f", V{"a b", "c d", "e f"}},
        {"\"say \\\"hi\\\"\" 'it''s'", V{"say \"hi\"", "its"}},
        {"$HOME *.txt `x` ;rm", V{"$HOME", "*.txt", "`x`", ";rm"}},
        {"\"\" ''", V{"", ""}},
        {"a\"b c\"d", V{"ab cd"}},
    };
    for (const auto& [text, expected] : cases) {
        const auto got = splitArguments(text);
        ASSERT_TRUE(got) << text;
        EXPECT_EQ(*got, expected) << text;
    }
    // An unclosed single or double quote, or a trailing backslash with nothing to escape, gives a
    // false result rather than a partial word list.
    for (const char* open : {"'a", "\"a", "a\\"})
        EXPECT_FALSE(splitArguments(open)) << open;
}

TEST(localPath, Wildcards) {
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"report.txt", "*.txt", true},
        {"report.txt", "r?port.*", true},
        {"report.txt", "*.TXT", false},
        {"a", "*", true},
        {"", "*", true},
        {"abc", "a*c*", true},
        {"abcd", "a*c", false},
        {"x.tar.gz", "*.gz", true},
        {"ab", "a?b", false},
    };
    for (const auto& [name, pattern, matches] : cases)
        EXPECT_EQ(matchesWildcard(name, pattern), matches) << name << " " << pattern;
    // With the third argument true, case is ignored, so "R*.TXT" matches here though "*.TXT" did
    // not in the table.
    EXPECT_TRUE(matchesWildcard("report.txt", "R*.TXT", true));
}

} // namespace
} // namespace zk
