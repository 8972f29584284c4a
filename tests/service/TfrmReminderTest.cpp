/*
 * Checks the reminder dialog: its snooze boxes take digits only and add up to minutes, Enter and
 * Escape both end it as Rejected, and every label keeps its whole text at the desktop font size
 * and at double that size.
 */
#include "service/TfrmReminder.h"

#include "QtTestEnvironment.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace zk {
namespace {

TEST(Reminder, TheSnoozeBoxesTakeDigitsOnly) {
    TfrmReminder box;
    box.show();
    box.edtMinutes->setText("");
    // Letters and the minus sign are dropped, leaving "12".
    QTest::keyClicks(box.edtMinutes, "1a2-b");
    EXPECT_EQ(box.edtMinutes->text(), "12");
    QTest::keyClick(box.edtMinutes, Qt::Key_Backspace);
    EXPECT_EQ(box.edtMinutes->text(), "12"); // backspace is dropped too
    box.edtHours->setText("");
    QTest::keyClicks(box.edtHours, "x3");
    // Hours "3" and minutes "12" give 3 * 60 + 12 = 192 minutes.
    EXPECT_EQ(box.snoozeMinutes(), 3 * 60 + 12);
}

TEST(Reminder, EnterAndEscapeSwitchTheReminderOff) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        TfrmReminder box;
        // The zero-delay timer fires only once exec's own event loop runs, so the key reaches the
        // dialog while it is modal; without it exec would block.
        QTimer::singleShot(0, &box, [&] { QTest::keyClick(box.edtMinutes, key); });
        EXPECT_EQ(box.exec(), QDialog::Rejected);
    }
}

// Every label shows its whole text, with the desktop's font and with one
// twice as large (as at scale 2), and the time is not run into its label.
TEST(Reminder, NoLabelIsCutAtAnyFontSize) {
    const QFont original = QApplication::font();
    for (const double factor : {1.0, 2.0}) {
        QFont font = original;
        font.setPointSizeF(original.pointSizeF() * factor);
        QApplication::setFont(font);
        TfrmReminder box;
        box.lblTime->setText(QStringLiteral("11:00:00 PM"));
        box.lblDate->setText(QStringLiteral("12/31/2027"));
        box.show();
        QApplication::processEvents();
        for (QLabel* label : box.findChildren<QLabel*>()) {
            if (label->text().isEmpty() || label->wordWrap())
                continue;
            SCOPED_TRACE(label->objectName().toStdString() + " at " + std::to_string(factor));
            // An ampersand marks a mnemonic and is not drawn, so it is removed before measuring.
            const QString shown = QString(label->text()).remove(QLatin1Char('&'));
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(shown));
            EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height());
            EXPECT_TRUE(
                box.rect().contains(QRect(label->mapTo(&box, QPoint(0, 0)), label->size())));
        }
        const QLabel* timeLabel = box.findChild<QLabel*>(QStringLiteral("lblTimeLabel"));
        // The time must start beyond the end of "For Time: " as drawn in its label's font.
        EXPECT_GT(box.lblTime->x(),
                  timeLabel->x() + timeLabel->fontMetrics().horizontalAdvance("For Time: "));
    }
    // Restores the application font so that later tests see the desktop's.
    QApplication::setFont(original);
}

} // namespace
} // namespace zk
