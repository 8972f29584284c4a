#include "taskmodel/CommandCatalogue.h"

#include <gtest/gtest.h>

#include <set>

namespace zk {
namespace {

TEST(CommandCatalogue, KeywordsAreUniqueAndFoundExactly) {
    std::set<std::string_view> seen;
    for (const CommandInfo& command : CommandCatalogue()) {
        EXPECT_TRUE(seen.insert(command.keyword).second) << command.keyword;
        EXPECT_EQ(FindCommand(command.keyword), &command);
        EXPECT_FALSE(command.captions.empty()) << command.keyword;
    }
    EXPECT_EQ(seen.size(), 38u);
    EXPECT_EQ(FindCommand("copy"), nullptr);
    EXPECT_EQ(FindCommand("CHECKMAIL"), nullptr);
}

TEST(CommandCatalogue, ParametersInWrittenOrder) {
    const CommandInfo* ftp = FindCommand("FTPUPLOAD");
    ASSERT_NE(ftp, nullptr);
    ASSERT_EQ(ftp->parameters.size(), 8u);
    EXPECT_EQ(ftp->parameters[2].name, "password");
    EXPECT_EQ(ftp->parameters[3].kind, ParameterKind::Bare);
    EXPECT_EQ(FindCommand("OPEN")->read, ReadMode::Strip);
    EXPECT_EQ(FindCommand("FOCUS")->read, ReadMode::Whole);
    EXPECT_EQ(FindCommand("OS")->captions.size(), 4u);
    EXPECT_EQ(FindCommand("ENDLOOP")->captions[0], "Loop");
}

} // namespace
} // namespace zk
