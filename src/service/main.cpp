// zentrik, the resident launcher: one per user session, without a visible
// window; it watches the triggers, runs the tasks and serves the macros of
// the other programs.
#include "automation/RegistryObjectCreator.h"
#include "common/TZKLogger.h"
#include "platform/linux/dbus/SdBusInstanceLock.h"
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/dbus/SdBusMacroServer.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/events/ClockChangeSource.h"
#include "platform/linux/events/DeviceChangeSource.h"
#include "platform/linux/events/MemoryPressureSource.h"
#include "platform/linux/events/SessionEndSource.h"
#include "platform/linux/events/SpoolerChangeSource.h"
#include "platform/linux/files/FreedesktopTrash.h"
#include "platform/linux/instance/FlockInstanceLock.h"
#include "platform/linux/net/CurlNetClients.h"
#include "platform/linux/process/PosixProcessLauncher.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "platform/linux/session/LogindSessionControl.h"
#include "platform/linux/sound/PulseSoundPlayer.h"
#include "platform/linux/x11/X11DesktopWindows.h"
#include "platform/linux/x11/X11GlobalHotkeys.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "service/LauncherApplication.h"
#include "service/TfrmMain.h"

#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void onEndSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// The signals that end the launcher, read on the main thread.
void endOnSignals(QObject* owner, std::function<void(int)> onSignal) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner,
                     [onSignal = std::move(onSignal)] {
                         char byte = 0;
                         [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
                         onSignal(byte);
                     });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

constexpr const char* kUsage =
    "usage: zentrik [--headless]\n"
    "The resident launcher: it sits in the notification area and runs the tasks of\n"
    "its task file when their schedule, hotkey, window or system event comes.\n"
    "  --headless  run without a screen: schedules and system events still launch\n"
    "              tasks; hotkeys, windows, the tray icon and boxes are not there\n"
    "  --version   print the version\n";

// Qt's own ending without a screen is an abort that tells a user nothing
// useful: the screen is looked for first. A platform chosen explicitly
// (QT_QPA_PLATFORM) or a Wayland session is trusted.
bool screenReachable() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((platform && *platform) || (wayland && *wayland))
        return true;
    return zk::X11DesktopWindows().hasDisplay();
}

} // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--headless") {
            headless = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--version") {
            std::puts("zentrik " ZK_VERSION);
            return 0;
        } else {
            std::fprintf(stderr, "zentrik: unknown option \"%s\"\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (headless) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (!screenReachable()) {
        const char* display = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "zentrik: no screen to show the tray icon and boxes on (%s).\n"
                     "Start it inside a desktop session, or without a screen with\n"
                     "\"zentrik --headless\": schedules and system events still launch tasks.\n",
                     display && *display
                         ? (std::string("DISPLAY ") + display + " cannot be opened").c_str()
                         : "DISPLAY is not set");
        return 1;
    }

    // One launcher per session: the bus name decides whatever the
    // environment's folders say; the lock file where no bus can be reached,
    // and as a second guard. Another launcher runs: end silently.
    zk::SdBusInstanceLock sessionInstance;
    if (!sessionInstance.acquire("ZentrikMutex") && sessionInstance.heldElsewhere())
        return 0;
    zk::FlockInstanceLock instance;
    if (!instance.acquire("ZentrikMutex"))
        return 0;

    // The class part of WM_CLASS is the application name: other programs
    // find the launcher's window as class "TfrmMain".
    QCoreApplication::setApplicationName(QStringLiteral("TfrmMain"));
    zk::LauncherApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Zentrik Task Service"));
    QApplication::setQuitOnLastWindowClosed(false);
    std::unique_ptr<zk::TfrmMain> frmMain;
    // Signals are read by the message loop, which runs once frmMain exists.
    // SIGTERM and SIGHUP are how the end of the session reaches its programs:
    // the tasks of that event run first. An interrupt ends the message loop
    // like a close request. Nothing is asked either way; the log says why.
    endOnSignals(&app, [&frmMain](int number) {
        const char* name = number == SIGINT ? "SIGINT" : number == SIGTERM ? "SIGTERM" : "SIGHUP";
        frmMain->logger().LogEvent(std::string("Zentrik Launcher shutdown (") + name + ").",
                                   zk::kLogLauncherEvent);
        if (number == SIGINT)
            QCoreApplication::exit(0);
        else
            frmMain->EndSession();
    });

    zk::SqliteRegistryStore store(zk::SqliteRegistryStore::defaultPath());
    zk::SdBusMacroClient macros;
    zk::SdBusMacroServer server;
    zk::PosixProcessLauncher processes;
    zk::FreedesktopTrash trash;
    zk::PulseSoundPlayer sound;
    zk::LogindSessionControl session;
    zk::X11DesktopWindows desktop;
    zk::X11GlobalHotkeys hotkeys;
    zk::X11Keyboard keyboard;
    zk::CurlNetClients net;
    zk::DlopenSharedLibraries libraries;
    zk::automation::RegistryObjectCreator objects(store, libraries);
    zk::ClockChangeSource clockChanges;
    zk::MemoryPressureSource memoryPressure;
    zk::DeviceChangeSource deviceChanges;
    zk::SpoolerChangeSource spoolerChanges;
    zk::SessionEndSource sessionEnd;

    zk::LauncherPorts ports;
    ports.store = &store;
    ports.macros = &macros;
    ports.server = &server;
    ports.processes = &processes;
    ports.trash = &trash;
    ports.sound = &sound;
    ports.session = &session;
    ports.desktop = &desktop;
    ports.hotkeys = &hotkeys;
    ports.windows = &desktop;
    ports.keyboard = &keyboard;
    ports.net = &net;
    ports.objects = &objects;
    ports.systemEvents = {&clockChanges, &memoryPressure, &deviceChanges, &spoolerChanges,
                          &sessionEnd};

    frmMain = std::make_unique<zk::TfrmMain>(ports);
    frmMain->setHeadless(headless);
    if (!frmMain->FormCreate()) {
        frmMain.reset(); // before the adapters it uses
        return 0;
    }
    frmMain->winId(); // the hidden window exists from here on, never shown
    const int result = app.exec();

    // The runs still going are asked to stop; every wait inside a step ends
    // at once on that request, so the end waits for them.
    frmMain->FormClose();
    frmMain.reset();
    return result;
}
