#pragma once
// Tells the launcher when its task file has changed on disk, so that hand
// edits take effect without a restart. Saves replace the file (a new file
// renamed over the old one), so the folder is watched as well as the file;
// a burst of changes is reported once, after it has settled.

#include <QFileSystemWatcher>
#include <QTimer>
#include <functional>
#include <string>

namespace zk {

class ZKTaskList;

class TaskFileWatch final : public QObject {
public:
    TaskFileWatch(std::function<void()> changed, QObject* parent);

    // Watches this file from now on (empty: nothing).
    void watch(const std::string& path);

private:
    void rearm();

    std::function<void()> changed_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QString path_;
};

// Whether the file at path holds exactly what saving list would write: the
// launcher's own saves (and edits that change nothing) need no reload.
bool fileHoldsList(const std::string& path, const ZKTaskList& list);

} // namespace zk
