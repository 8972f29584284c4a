#include "service/QtUserDialogs.h"

#include "platform/MainThreadInvoker.h"
#include "service/TfrmReminder.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace zk {

QtUserDialogs::QtUserDialogs(MainThreadInvoker& mainThread) : mainThread_(mainThread) {}

QtUserDialogs::~QtUserDialogs() {
    closeAll();
}

bool QtUserDialogs::showAndWait(const std::function<QWidget*(std::function<void()> finish)>& make,
                                std::stop_token stop) {
    struct Waiting {
        std::mutex mutex;
        std::condition_variable_any changed;
        bool closed = false;
    };
    auto waiting = std::make_shared<Waiting>();
    auto shownBox = std::make_shared<QPointer<QWidget>>(); // main thread only
    const bool shown = mainThread_.call([&, waiting, shownBox] {
        auto once = std::make_shared<bool>(false);
        QWidget** self = new QWidget*(nullptr);
        std::function<void()> finish = [this, waiting, once, self] {
            if (*once)
                return;
            *once = true;
            open_.erase(*self);
            delete self;
            std::lock_guard lock(waiting->mutex);
            waiting->closed = true;
            waiting->changed.notify_all();
        };
        QWidget* box = make(finish);
        *self = box;
        *shownBox = box;
        open_[box] = finish;
        box->show();
        box->raise();
    });
    if (!shown)
        return false;
    std::unique_lock lock(waiting->mutex);
    if (waiting->changed.wait(lock, stop, [&] { return waiting->closed; }))
        return true;
    // The run was asked to stop: its box goes away with it.
    mainThread_.post([this, shownBox] {
        QWidget* box = *shownBox;
        if (!box)
            return;
        if (const auto open = open_.find(box); open != open_.end()) {
            const std::function<void()> finish = open->second;
            finish();
        }
        box->deleteLater();
    });
    return false;
}

void QtUserDialogs::showMessage(const std::string& text, bool bringToFront, std::stop_token stop) {
    showAndWait(
        [&](std::function<void()> finish) -> QWidget* {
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
        },
        stop);
}

ReminderAnswer QtUserDialogs::showReminder(const ReminderRequest& request, std::stop_token stop) {
    auto answer = std::make_shared<ReminderAnswer>();
    const bool answered = showAndWait(
        [&](std::function<void()> finish) -> QWidget* {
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
        },
        stop);
    // Only a box that was answered has written its answer.
    return answered ? *answer : ReminderAnswer{};
}

void QtUserDialogs::closeAll() {
    while (!open_.empty()) {
        auto [box, finish] = *open_.begin();
        finish(); // removes the entry
        box->deleteLater();
    }
}

} // namespace zk
