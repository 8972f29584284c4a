#pragma once
// The reminder box: the reminder text with the time and date it was
// scheduled for; "Off" ends the reminder, "Snooze" asks for it again after
// the hours and minutes in its two boxes.

#include <QDialog>

class QLabel;
class QLineEdit;

namespace zk {

class TfrmReminder final : public QDialog {
public:
    explicit TfrmReminder(QWidget* parent = nullptr);

    QLabel* lblTime;
    QLabel* lblDate;
    QLabel* lblRemindText;
    QLineEdit* edtHours;
    QLineEdit* edtMinutes;

    // hours × 60 + minutes from the two boxes (an empty box counts 0).
    int snoozeMinutes() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace zk
