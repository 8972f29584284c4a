/*
 * Every box goes through showAndWait: the caller's factory builds the widget on the main thread
 * through MainThreadInvoker::call and wires its finished and destroyed signals to a finish
 * function. That function is recorded in open_ under the widget's pointer. The worker thread then
 * sleeps on a shared condition until finish marks the box closed or its stop token fires. Answers
 * are written by signal handlers into shared_ptr cells that outlive the caller's frame, and
 * closeAll runs each recorded finish so no waiting thread is left.
 */
#include "service/QtUserDialogs.h"

#include "platform/MainThreadInvoker.h"
#include "service/TfrmReminder.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <condition_variable>
#include <memory>
#include <vector>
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
    // QPointer turns null once the widget is deleted, so the stop path never touches a freed box.
    auto shownBox = std::make_shared<QPointer<QWidget>>(); // main thread only
    // call blocks until the lambda has run, which keeps by-reference captures such as make alive.
    // It yields false when the invoker is stopped, and then no box exists.
    const bool shown = mainThread_.call([&, waiting, shownBox] {
        // Both the finished and the destroyed signals call finish; once makes the second call do
        // nothing.
        auto once = std::make_shared<bool>(false);
        // finish is built before the box exists, so it reads the box pointer from this heap cell,
        // which is set below and freed by the first finish.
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
        // Registered so that closeAll and the stop path can run this box's finish.
        open_[box] = finish;
        box->show();
        box->raise();
    });
    if (!shown)
        return false;
    std::unique_lock lock(waiting->mutex);
    // True when finish marked the box closed; false when stop was requested first.
    if (waiting->changed.wait(lock, stop, [&] { return waiting->closed; }))
        return true;
    // The run was asked to stop: its box goes away with it.
    mainThread_.post([this, shownBox] {
        QWidget* box = *shownBox;
        if (!box)
            return;
        // The entry is absent when finish already ran, so finish is not repeated.
        if (const auto open = open_.find(box); open != open_.end()) {
            const std::function<void()> finish = open->second;
            finish();
        }
        // The destroyed signal this brings calls finish again, which once turns into a no-op.
        box->deleteLater();
    });
    return false;
}

void QtUserDialogs::showMessage(const std::string& taskName, const std::string& text,
                                bool bringToFront, std::stop_token stop) {
    showAndWait(
        [&](std::function<void()> finish) -> QWidget* {
            auto* box = new QMessageBox(QMessageBox::Information,
                                        taskName.empty() ? QStringLiteral("Zentrik Message")
                                                         : QString::fromStdString(taskName),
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
    // Held by a shared_ptr because the finished handler can still run after a stopped call has
    // returned.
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
                // Text that is not a number gives 0 hours or minutes.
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

namespace {

struct MsgBoxButton {
    QMessageBox::StandardButton button;
    int result; // vbOK 1, vbCancel 2, vbAbort 3, vbRetry 4, vbIgnore 5, vbYes 6, vbNo 7
};

// The buttons of MsgBox's Buttons argument (its lowest three bits), in order.
std::vector<MsgBoxButton> msgBoxButtons(int buttons) {
    using B = QMessageBox;
    // Example: 4 gives Yes then No; 6 or 7 in the low bits fall to the default and give OK only.
    switch (buttons & 7) {
    case 1:
        return {{B::Ok, 1}, {B::Cancel, 2}};
    case 2:
        return {{B::Abort, 3}, {B::Retry, 4}, {B::Ignore, 5}};
    case 3:
        return {{B::Yes, 6}, {B::No, 7}, {B::Cancel, 2}};
    case 4:
        return {{B::Yes, 6}, {B::No, 7}};
    case 5:
        return {{B::Retry, 4}, {B::Cancel, 2}};
    default:
        return {{B::Ok, 1}};
    }
}

QMessageBox::Icon msgBoxIcon(int buttons) {
    // Bits 4 to 6 pick the icon: 48 gives Warning, and 80 gives no icon.
    switch (buttons & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtUserDialogs::messageBox(const std::string& prompt, int buttons, const std::string& title) {
    const std::vector<MsgBoxButton> choices = msgBoxButtons(buttons);
    // Bits 8 and 9 pick the default button: 260 (256 + 4) makes No the default, and an index past
    // the last button falls back to the first.
    std::size_t defaultIndex = static_cast<std::size_t>((buttons >> 8) & 3);
    if (defaultIndex >= choices.size())
        defaultIndex = 0;
    // A box closed without a button (the launcher ending) answers as Escape
    // does: Cancel, else No, else the first button.
    auto answer = std::make_shared<int>(choices.front().result);
    // Cancel is checked after No, so it wins: 3 (Yes, No, Cancel) ends at 2, 4 (Yes, No) at 7, and
    // OK alone keeps 1.
    for (const int escape : {7, 2})
        for (const MsgBoxButton& choice : choices)
            if (choice.result == escape)
                *answer = escape;
    // An empty stop token never fires, so this waits until the box is answered or closeAll runs.
    showAndWait([&](std::function<void()> finish) -> QWidget* {
        auto* box = new QMessageBox(msgBoxIcon(buttons),
                                    QString::fromStdString(title.empty() ? "Zentrik" : title),
                                    QString::fromStdString(prompt));
        box->setObjectName(QStringLiteral("ScriptMessageBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        for (const MsgBoxButton& choice : choices)
            box->addButton(choice.button);
        box->setDefaultButton(choices[defaultIndex].button);
        connect(box, &QDialog::finished, box, [box, choices, answer, finish] {
            // A pressed button not among the choices leaves the Escape answer set above.
            const auto pressed = box->standardButton(box->clickedButton());
            for (const MsgBoxButton& choice : choices)
                if (choice.button == pressed)
                    *answer = choice.result;
            finish();
        });
        connect(box, &QObject::destroyed, box, [finish] { finish(); });
        return box;
    }, std::stop_token{});
    return *answer;
}

std::optional<std::string> QtUserDialogs::inputBox(const std::string& prompt,
                                                   const std::string& title,
                                                   const std::string& defaultText) {
    auto answer = std::make_shared<std::optional<std::string>>();
    showAndWait([&](std::function<void()> finish) -> QWidget* {
        auto* box = new QInputDialog;
        box->setObjectName(QStringLiteral("ScriptInputBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(QString::fromStdString(title.empty() ? "Zentrik" : title));
        box->setLabelText(QString::fromStdString(prompt));
        box->setTextValue(QString::fromStdString(defaultText));
        connect(box, &QDialog::finished, box, [box, answer, finish](int result) {
            // Only an accepted dialog sets the text; otherwise the result stays nullopt.
            if (result == QDialog::Accepted)
                *answer = box->textValue().toStdString();
            finish();
        });
        connect(box, &QObject::destroyed, box, [finish] { finish(); });
        return box;
    }, std::stop_token{});
    return *answer;
}

void QtUserDialogs::closeAll() {
    while (!open_.empty()) {
        // Copied out of the map because finish erases the very entry it lives in.
        auto [box, finish] = *open_.begin();
        finish(); // removes the entry
        // finish has already run, so the later destroyed signal's call to it does nothing.
        box->deleteLater();
    }
}

} // namespace zk
