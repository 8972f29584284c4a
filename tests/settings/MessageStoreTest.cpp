/*
 * Checks the message store's bounded history: the oldest lines are dropped past its limit, text()
 * ends each line with a newline, and clear() empties it.
 */
#include "settings/MessageStore.h"

#include <gtest/gtest.h>

namespace zk::settings {
namespace {

TEST(MessageStore, KeepsTheLast51OldestFirst) {
    MessageStore store;
    // 60 adds with a limit of 51 drop messages 1 to 9, so message 10 comes first.
    for (int i = 1; i <= 60; ++i)
        store.add("message " + std::to_string(i));
    ASSERT_EQ(store.lines().size(), 51u);
    EXPECT_EQ(store.lines().front(), "message 10");
    EXPECT_EQ(store.lines().back(), "message 60");
}

TEST(MessageStore, TextAndClear) {
    MessageStore store;
    EXPECT_EQ(store.text(), "");
    store.add("a");
    store.add("b");
    EXPECT_EQ(store.text(), "a\nb\n");
    store.clear();
    EXPECT_TRUE(store.lines().empty());
}

} // namespace
} // namespace zk::settings
