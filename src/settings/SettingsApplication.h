#pragma once
// The administration program's application object: an exception that
// escapes an event handler is appended to $XDG_STATE_HOME/zentrik/zkerr.zke
// (shown in an error box only when that file cannot be written), and the
// program goes on.

#include <QApplication>

namespace zk::settings {

class SettingsApplication final : public QApplication {
public:
    SettingsApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    void AppException(const std::exception& error, const void* address);
};

} // namespace zk::settings
