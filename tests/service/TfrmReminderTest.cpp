#include "service/TfrmReminder.h"

#include "QtTestEnvironment.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace zk {
namespace {

TEST(Reminder, TheSnoozeBoxesTakeDigitsOnly) {
    TfrmReminder box;
    box.show();
    box.edtMinutes->setText("");
    QTest::keyClicks(box.edtMinutes, "1a2-b");
    EXPECT_EQ(box.edtMinutes->text(), "12");
    QTest::keyClick(box.edtMinutes, Qt::Key_Backspace);
    EXPECT_EQ(box.edtMinutes->text(), "12"); // backspace is dropped too
    box.edtHours->setText("");
    QTest::keyClicks(box.edtHours, "x3");
    EXPECT_EQ(box.snoozeMinutes(), 3 * 60 + 12);
}

TEST(Reminder, EnterAndEscapeSwitchTheReminderOff) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TfrmReminder box;
        QTimer::singleShot(0, &box, [&] { QTest::keyClick(box.edtMinutes, key); });
        EXPECT_EQ(box.exec(), QDialog::Rejected);
    }
}

} // namespace
} // namespace zk
