#pragma once
// The launcher's application object: routes every exception that escapes an
// event handler of the main thread to AppException instead of ending the
// program.

#include <QApplication>

namespace zk {

class LauncherApplication final : public QApplication {
public:
    LauncherApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    void AppException(const std::exception& error, const void* address);
};

} // namespace zk
