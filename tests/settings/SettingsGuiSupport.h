#pragma once
// What the window tests share: one QApplication named like the program
// (so its windows carry the class "TfrmSettings" that the launcher looks
// for) on the test environment's X display, the real adapters, a real
// launcher on a private bus (the launcher fixture), and an answerer for the
// modal windows a command opens.

#include "e2e/LauncherFixture.h"
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/dbus/SdBusMacroServer.h"
#include "platform/linux/process/PosixProcessLauncher.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "settings/TfrmSettings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <deque>
#include <functional>

namespace zk::settings::testing {

class SettingsApplicationEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QCoreApplication::setApplicationName(QStringLiteral("TfrmSettings"));
        static int argc = 1;
        static char name[] = "settings";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

// One per test program, however many files include this.
inline ::testing::Environment* const kSettingsApplication =
    ::testing::AddGlobalTestEnvironment(new SettingsApplicationEnvironment);

// Answers modal windows in the order the test expects them, by object name;
// any other modal window is recorded and closed, so no test hangs on one.
class ModalAnswers {
public:
    using Answer = std::function<void(QWidget*)>;

    ModalAnswers() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    void expect(const QString& objectName, Answer answer) {
        expected_.emplace_back(objectName, std::move(answer));
    }
    bool allAnswered() const { return expected_.empty(); }
    const QStringList& unexpected() const { return unexpected_; }

private:
    void tick() {
        // A window already answered is left alone while it stays open (its
        // answer may close it a moment later); once hidden it may come again.
        answered_.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || answered_.contains(modal))
            return;
        answered_ << modal;
        if (!expected_.empty() && expected_.front().first == modal->objectName()) {
            Answer answer = std::move(expected_.front().second);
            expected_.pop_front();
            answer(modal);
            return;
        }
        unexpected_ << modal->objectName();
        modal->close();
    }

    QTimer timer_;
    std::deque<std::pair<QString, Answer>> expected_;
    QStringList unexpected_;
    QList<QPointer<QWidget>> answered_;
};

// Types the path into a file dialog's name field, as a user does, and
// accepts it. (selectFile leaves a focused name field as it is.)
inline void chooseFile(QWidget* dialog, const std::string& path) {
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(field);
    field->setText(QString::fromStdString(path));
    qobject_cast<QDialog*>(dialog)->accept();
}

class SettingsWindowTest : public e2e::LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        ZKPreferences prefs(store(), true);
        prefs.WarnNoZentrik = false;
        prefs.Save();
        ports.store = &store();
        ports.macros = &macros;
        ports.server = &server;
        ports.windows = &windows;
        ports.processes = &processes;
        if (keyboard.hasDisplay())
            ports.keyScan = [this](char32_t c) { return keyboard.vkKeyScan(c); };
    }
    void TearDown() override {
        if (window) {
            window->FormDestroy();
            window.reset();
        }
        LauncherTest::TearDown();
    }

    // Creates and shows the main window; false when it ended at start-up.
    bool openWindow() {
        window = std::make_unique<TfrmSettings>(ports);
        if (!window->FormCreate())
            return false;
        window->show();
        return true;
    }

    template <typename T = QWidget> T* find(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QAction* action(const char* name) { return find<QAction>(name); }
    QTreeView* list() { return find<QTreeView>("lstProcesses"); }
    QString panel(int number) {
        return find<QLabel>(number == 0 ? "stbPanel0" : "stbPanel1")->text();
    }
    // The row of the list that shows name, or -1.
    int rowOf(const QString& name) {
        const QAbstractItemModel* model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == name)
                return row;
        return -1;
    }
    QString cell(const QString& name, int column) {
        const int row = rowOf(name);
        return row < 0 ? QString() : list()->model()->index(row, column).data().toString();
    }
    void select(const QString& name) {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        list()->setCurrentIndex(list()->model()->index(row, 0));
    }
    // Triggers an action the way a click does, once it is enabled.
    void trigger(const char* name) {
        QAction* a = action(name);
        ASSERT_TRUE(a) << name;
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }

    SdBusMacroClient macros;
    SdBusMacroServer server;
    PosixProcessLauncher processes;
    X11DesktopWindows windows;
    X11Keyboard keyboard;
    SettingsPorts ports;
    std::unique_ptr<TfrmSettings> window;
};

} // namespace zk::settings::testing
