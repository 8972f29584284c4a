/*
 * Watches the task file and its folder and calls the changed handler once a burst of file events
 * has gone quiet; fileHoldsList lets the caller skip files that match its own list.
 */
#include "service/TaskFileWatch.h"

#include "taskmodel/TaskRecord.h"
#include "taskmodel/ZKTaskList.h"

#include <QFileInfo>
#include <fstream>
#include <iterator>

namespace zk {
namespace {

// Long enough for an editor's save (write, rename, touch) to be one change.
constexpr int kSettleMs = 400;

} // namespace

TaskFileWatch::TaskFileWatch(std::function<void()> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    settle_.setSingleShot(true);
    settle_.setInterval(kSettleMs);
    // The watch is set again before the handler runs, so a file replaced during the burst is
    // watched afresh.
    connect(&settle_, &QTimer::timeout, this, [this] {
        rearm();
        changed_();
    });
    // Each matching event restarts the single-shot timer, so events 100 ms apart within a save
    // give one call 400 ms after the last.
    auto touched = [this](const QString& path) {
        if (path == path_ || path == QFileInfo(path_).absolutePath())
            settle_.start();
    };
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, touched);
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, touched);
}

void TaskFileWatch::watch(const std::string& path) {
    const QString wanted = QString::fromStdString(path);
    // The same path again changes nothing; a new path drops every watched file and folder first.
    if (wanted == path_)
        return;
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    path_ = wanted;
    rearm();
}

// A file replaced by a rename is a new file: its watch is set again.
void TaskFileWatch::rearm() {
    if (path_.isEmpty())
        return;
    const QString folder = QFileInfo(path_).absolutePath();
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    // A file that does not exist yet is not watched; the folder event fires when it appears, and
    // the next rearm adds it.
    if (!watcher_.files().contains(path_) && QFileInfo::exists(path_))
        watcher_.addPath(path_);
}

bool fileHoldsList(const std::string& path, const ZKTaskList& list) {
    // Builds the exact text a save would write: the magic first line, then each task's record in
    // list order.
    std::vector<std::string> lines{std::string(kTaskFileMagic)};
    for (int i = 0; i < list.Count(); ++i)
        appendTaskRecord(*list.TaskAt(i), lines);
    std::ifstream in(path, std::ios::binary);
    // An unreadable or missing file counts as different, so the caller reloads.
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == joinLines(lines);
}

} // namespace zk
