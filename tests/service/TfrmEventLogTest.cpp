/*
 * Checks the event log viewer against a private SQLite registry store in a temporary folder: how
 * it limits and lays out its size, that it opens itself when the preferences say it was open, and
 * that closing saves its place and its closed state to the store.
 */
#include "service/TfrmEventLog.h"

#include "QtTestEnvironment.h"
#include "common/ZKPreferences.h"
#include "platform/linux/registry/SqliteRegistryStore.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

namespace zk {
namespace {

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zk-eventlog-XXXXXX";
        folder_ = mkdtemp(pattern);
        store_ = std::make_unique<SqliteRegistryStore>(folder_ + "/registry.sqlite");
        prefs_ = std::make_unique<ZKPreferences>(*store_, true);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder_;
    std::unique_ptr<SqliteRegistryStore> store_;
    std::unique_ptr<ZKPreferences> prefs_;
};

TEST_F(EventLogTest, TooSmallSnapsBackAndLargerMovesTheButtonAndTheMemo) {
    TfrmEventLog viewer(*prefs_);
    viewer.show();
    viewer.resize(200, 200);
    // 200 by 200 is below the minimum, so the size snaps back to 297 by 261.
    EXPECT_EQ(viewer.size(), QSize(297, 261));
    viewer.resize(500, 400);
    auto* memo = viewer.findChild<QPlainTextEdit*>("memLog");
    auto* close = viewer.findChild<QPushButton*>("comClose");
    ASSERT_TRUE(memo && close);
    // At 500 by 400 the memo is 24 narrower and 76 shorter than the window, and the button sits 99
    // from its right edge and 60 from its bottom.
    EXPECT_EQ(memo->size(), QSize(476, 324));
    EXPECT_EQ(close->pos(), QPoint(401, 340));
}

TEST_F(EventLogTest, ClosingStoresThePlaceAndThatItIsClosed) {
    prefs_->ErrorLogOpen = true;
    prefs_->ErrorLogLeft = 40;
    prefs_->ErrorLogTop = 50;
    prefs_->ErrorLogWidth = 400;
    prefs_->ErrorLogHeight = 300;
    prefs_->Save();
    TfrmEventLog viewer(*prefs_);
    // ErrorLogOpen was saved as true, so FormCreate must show the viewer.
    viewer.FormCreate();
    EXPECT_TRUE(viewer.isVisible());
    viewer.appendLines({"(1) - one", "(2) - two"});
    EXPECT_EQ(viewer.findChild<QPlainTextEdit*>("memLog")->toPlainText(), "(1) - one\n(2) - two");
    viewer.close();
    // A fresh preferences object on the same store reads back only what closing saved.
    ZKPreferences stored(*store_, true);
    EXPECT_FALSE(stored.ErrorLogOpen);
    EXPECT_EQ(stored.ErrorLogWidth, 400);
    EXPECT_EQ(stored.ErrorLogHeight, 300);
}

} // namespace
} // namespace zk
