// settings, the administration program: one per user session. It shows and
// edits the tasks and talks to the launcher.
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/dbus/SdBusMacroServer.h"
#include "platform/linux/instance/FlockInstanceLock.h"
#include "platform/linux/process/PosixProcessLauncher.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "settings/SettingsApplication.h"
#include "settings/TfrmSettings.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onEndSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM, SIGHUP and SIGINT end the program like its Exit command, so the
// window state is still written.
void quitOnSignals(QObject* owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        sigaction(number, &action, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    zk::FlockInstanceLock instance;
    if (!instance.acquire("ZentrikSettingsMutex"))
        return 0; // another administration program runs: end silently

    // The class part of WM_CLASS is the application name: the launcher finds
    // this program's window as class "TfrmSettings".
    QCoreApplication::setApplicationName(QStringLiteral("TfrmSettings"));
    zk::settings::SettingsApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnSignals(&app);

    zk::SqliteRegistryStore store(zk::SqliteRegistryStore::defaultPath());
    zk::SdBusMacroClient macros;
    zk::SdBusMacroServer server;
    zk::PosixProcessLauncher processes;
    zk::X11DesktopWindows windows;
    zk::X11Keyboard keyboard;

    zk::settings::SettingsPorts ports;
    ports.store = &store;
    ports.macros = &macros;
    ports.server = &server;
    ports.windows = &windows;
    ports.processes = &processes;
    if (keyboard.hasDisplay())
        ports.keyScan = [&keyboard](char32_t c) { return keyboard.vkKeyScan(c); };

    zk::settings::TfrmSettings frmSettings(ports);
    if (!frmSettings.FormCreate())
        return 0;
    frmSettings.show();
    const int result = app.exec();
    frmSettings.FormDestroy();
    return result;
}
