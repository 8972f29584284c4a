/*
 * Turns system events into calls on TZKWinTrigger. Each source's descriptor gets a QSocketNotifier
 * whose activation dispatches the events the source returns. Screen signals report display
 * changes, and an application-wide event filter reports palette and theme changes. EndSession
 * alone goes to the endOfSession callback instead of the trigger.
 */
#include "service/SystemEventWatch.h"

#include "platform/SystemEvents.h"
#include "service/TZKWinTrigger.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

namespace zk {

SystemEventWatch::SystemEventWatch(TZKWinTrigger& trigger,
                                   const std::vector<SystemEventSource*>& sources,
                                   std::function<void()> endOfSession, QObject* owner)
    : QObject(owner), trigger_(trigger), endOfSession_(std::move(endOfSession)) {
    for (SystemEventSource* source : sources) {
        // Null sources and sources without a descriptor are skipped.
        if (!source || source->eventFd() < 0)
            continue;
        auto* notifier = new QSocketNotifier(
            source->eventFd(),
            source->signalsByPriority() ? QSocketNotifier::Exception : QSocketNotifier::Read, this);
        // The raw source pointer is captured, so each source must outlive this watch.
        connect(notifier, &QSocketNotifier::activated, this, [this, source] { deliver(*source); });
    }
    watchScreens();
    // Installed on the application object so that eventFilter sees its palette and theme events.
    qApp->installEventFilter(this);
}

void SystemEventWatch::deliver(SystemEventSource& source) {
    for (SystemEvent event : source.readEvents()) {
        switch (event) {
        case SystemEvent::TimeChange:
            trigger_.DoTimeChange();
            break;
        case SystemEvent::LowMemory:
            trigger_.DoMemChange();
            break;
        case SystemEvent::DeviceChange:
            trigger_.DoDevChange();
            break;
        case SystemEvent::DisplayChange:
            trigger_.DoDispChange();
            break;
        case SystemEvent::PaletteChange:
            trigger_.DoPalChange();
            break;
        case SystemEvent::SpoolerChange:
            trigger_.DoSpoolChange();
            break;
        case SystemEvent::EndSession:
            // An empty callback ignores the end of the session.
            if (endOfSession_)
                endOfSession_();
            break;
        }
    }
}

// A screen added, removed or resized is a display change.
void SystemEventWatch::watchScreens() {
    auto watchScreen = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, [this] { trigger_.DoDispChange(); });
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    // A screen added later is connected as well, and its arrival counts as a display change in
    // itself.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watchScreen](QScreen* screen) {
        watchScreen(screen);
        trigger_.DoDispChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { trigger_.DoDispChange(); });
}

// The desktop's palette or theme changing reaches the application object.
bool SystemEventWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp &&
        (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange))
        trigger_.DoPalChange();
    // The event is always passed on; the filter only observes.
    return QObject::eventFilter(watched, event);
}

} // namespace zk
