#include "service/QtUserDialogs.h"

#include "platform/MainThreadInvoker.h"
#include "service/TfrmReminder.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <future>
#include <memory>

namespace zk {

QtUserDialogs::QtUserDialogs(MainThreadInvoker& mainThread) : mainThread_(mainThread) {}

QtUserDialogs::~QtUserDialogs() {
    closeAll();
}

void QtUserDialogs::showAndWait(const std::function<QWidget*(std::function<void()> finish)>& make) {
    auto closed = std::make_shared<std::promise<void>>();
    std::future<void> done = closed->get_future();
    const bool shown = mainThread_.call([&, closed] {
        auto once = std::make_shared<bool>(false);
        QWidget** self = new QWidget*(nullptr);
        std::function<void()> finish = [this, closed, once, self] {
            if (*once)
                return;
            *once = true;
            open_.erase(*self);
            delete self;
            closed->set_value();
        };
        QWidget* box = make(finish);
        *self = box;
        open_[box] = finish;
        box->show();
        box->raise();
    });
    if (shown)
        done.wait();
}

void QtUserDialogs::showMessage(const std::string& text, bool bringToFront) {
    showAndWait([&](std::function<void()> finish) -> QWidget* {
        auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Zentrik Message"),
                                    QString::fromStdString(text), QMessageBox::Ok);
        box->setObjectName(QStringLiteral("ZentrikMessage"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        if (bringToFront)
            box->setWindowFlag(Qt::WindowStaysOnTopHint);
        connect(box, &QDialog::finished, box, [finish] { finish(); });
        connect(box, &QObject::destroyed, box, [finish] { finish(); });
        if (bringToFront)
            box->activateWindow();
        return box;
    });
}

ReminderAnswer QtUserDialogs::showReminder(const ReminderRequest& request) {
    auto answer = std::make_shared<ReminderAnswer>();
    showAndWait([&](std::function<void()> finish) -> QWidget* {
        auto* box = new TfrmReminder;
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->lblTime->setText(QString::fromStdString(request.time));
        box->lblDate->setText(QString::fromStdString(request.date));
        box->lblRemindText->setText(QString::fromStdString(request.text));
        box->edtMinutes->setText(QString::fromStdString(request.minutesText));
        connect(box, &QDialog::finished, box, [box, answer, finish](int result) {
            answer->snooze = result == QDialog::Accepted;
            answer->hours = box->edtHours->text().toInt();
            answer->minutes = box->edtMinutes->text().toInt();
            finish();
        });
        connect(box, &QObject::destroyed, box, [finish] { finish(); });
        return box;
    });
    return *answer;
}

void QtUserDialogs::closeAll() {
    while (!open_.empty()) {
        auto [box, finish] = *open_.begin();
        finish(); // removes the entry
        box->deleteLater();
    }
}

} // namespace zk
