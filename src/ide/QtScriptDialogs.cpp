/*
 * Shows a script's MsgBox and InputBox over the owner widget. Each call wraps its dialog in a
 * lambda, which onUiThread runs at once on the owner's thread or queues there with a blocking
 * connection, so the script thread waits until the box closes and the answer captured by reference
 * is set. messageBox reads buttons in parts: bits 0 to 2 choose the buttons, bits 4 to 6 the icon,
 * bits 8 and 9 the default button.
 */
#include "ide/QtScriptDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QThread>

namespace zk::ide {

namespace {

// MsgBox's answers.
enum Answer { vbOK = 1, vbCancel, vbAbort, vbRetry, vbIgnore, vbYes, vbNo };

// Runs `work` on the UI thread and waits for it.
template <class F> void onUiThread(QWidget* owner, F work) {
    // A blocking queued call into the thread already running would never return, so the owner's
    // own thread calls directly.
    if (QThread::currentThread() == owner->thread())
        work();
    else
        QMetaObject::invokeMethod(owner, work, Qt::BlockingQueuedConnection);
}

QString titleOr(const std::string& title) {
    return title.empty() ? QApplication::applicationName() : QString::fromStdString(title);
}

} // namespace

int QtScriptDialogs::messageBox(const std::string& prompt, int buttons, const std::string& title) {
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
    };
    static const std::vector<std::vector<Choice>> sets = {
        {{QMessageBox::Ok, vbOK}},
        {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}},
        {{QMessageBox::Abort, vbAbort},
         {QMessageBox::Retry, vbRetry},
         {QMessageBox::Ignore, vbIgnore}},
        {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}},
        {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}},
        {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}},
    };
    // Low bits 6 and 7 have no set and get OK alone; 4 gives Yes and No.
    const auto& set = sets[size_t(buttons & 7) < sets.size() ? size_t(buttons & 7) : 0];
    int answer = set.back().answer; // closing the box answers as Cancel (or the only button)
    onUiThread(owner_, [&] {
        QMessageBox box(owner_);
        box.setObjectName(QStringLiteral("msgScript"));
        box.setWindowTitle(titleOr(title));
        box.setText(QString::fromStdString(prompt));
        // For 36 (32 + 4) the box shows the question icon with Yes and No.
        switch (buttons & 0x70) {
        case 16:
            box.setIcon(QMessageBox::Critical);
            break;
        case 32:
            box.setIcon(QMessageBox::Question);
            break;
        case 48:
            box.setIcon(QMessageBox::Warning);
            break;
        case 64:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        for (const Choice& c : set)
            box.addButton(c.button);
        // 256 makes the second button the default, e.g. No in Yes, No, Cancel; an index past the
        // set sets no default.
        const size_t preferred = size_t((buttons >> 8) & 3);
        if (preferred < set.size())
            box.setDefaultButton(set[preferred].button);
        box.exec();
        // A close that clicked none of these buttons keeps the fallback answer.
        for (const Choice& c : set)
            if (box.clickedButton() == box.button(c.button))
                answer = c.answer;
    });
    return answer;
}

// Empty optional when the dialog is cancelled; an accepted empty field gives an empty string.
std::optional<std::string> QtScriptDialogs::inputBox(const std::string& prompt,
                                                     const std::string& title,
                                                     const std::string& defaultText) {
    std::optional<std::string> answer;
    onUiThread(owner_, [&] {
        bool ok = false;
        const QString text =
            QInputDialog::getText(owner_, titleOr(title), QString::fromStdString(prompt),
                                  QLineEdit::Normal, QString::fromStdString(defaultText), &ok);
        if (ok)
            answer = text.toStdString();
    });
    return answer;
}

} // namespace zk::ide
