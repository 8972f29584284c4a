/*
 * Checks the command catalogue as a whole and in spots. Each keyword must be unique, have
 * captions, and be found by findCommand, which returns that same entry. There are 38 keywords.
 * Unknown or wrongly cased names give null. Spot checks cover the order of parameters, their kinds
 * and the read mode of single commands.
 */
#include "taskmodel/CommandCatalogue.h"

#include <gtest/gtest.h>
#include <set>

namespace zk {
namespace {

TEST(commandCatalogue, KeywordsAreUniqueAndFoundExactly) {
    std::set<std::string_view> seen;
    for (const CommandInfo& command : commandCatalogue()) {
        EXPECT_TRUE(seen.insert(command.keyword).second) << command.keyword;
        // The pointers are compared, so findCommand must return the catalogue's own entry.
        EXPECT_EQ(findCommand(command.keyword), &command);
        EXPECT_FALSE(command.captions.empty()) << command.keyword;
    }
    EXPECT_EQ(seen.size(), 38u);
    EXPECT_EQ(findCommand("copy"), nullptr);
    // The lookup is exact and case sensitive, so lower-case "copy" is not found.
    EXPECT_EQ(findCommand("CHECKMAIL"), nullptr);
}

TEST(commandCatalogue, ParametersInWrittenOrder) {
    const CommandInfo* ftp = findCommand("FTPUPLOAD");
    ASSERT_NE(ftp, nullptr);
    ASSERT_EQ(ftp->parameters.size(), 8u);
    EXPECT_EQ(ftp->parameters[2].name, "password");
    EXPECT_EQ(ftp->parameters[3].kind, ParameterKind::Bare);
    EXPECT_EQ(findCommand("OPEN")->read, ReadMode::Strip);
    EXPECT_EQ(findCommand("FOCUS")->read, ReadMode::Whole);
    EXPECT_EQ(findCommand("OS")->captions.size(), 4u);
    EXPECT_EQ(findCommand("ENDLOOP")->captions[0], "Loop");
}

} // namespace
} // namespace zk
