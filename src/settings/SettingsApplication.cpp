/*
 * Catches any exception thrown out of QApplication's event dispatch and hands it to AppException,
 * which passes it through describeException and appendExceptionDump. notify then returns false, so
 * the event counts as not handled.
 */
#include "settings/SettingsApplication.h"

#include "common/ProgramFolders.h"
#include "service/AppException.h"

#include <QMessageBox>

namespace zk::settings {

SettingsApplication::SettingsApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool SettingsApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // __builtin_return_address(0) is the address notify will return to; it is passed on to
        // describeException.
        AppException(error, __builtin_return_address(0));
    } catch (...) {
        // Anything not derived from std::exception takes the same path as a generic runtime_error.
        AppException(std::runtime_error("An unknown exception"), __builtin_return_address(0));
    }
    return false;
}

void SettingsApplication::AppException(const std::exception& error, const void* address) {
    const std::string description = describeException(error, "settings", address);
    if (!appendExceptionDump(StateFolder() + "zkerr.zke", description))
        QMessageBox::critical(nullptr, QStringLiteral("Zentrik4 Settings"),
                              QString::fromStdString(description));
}

} // namespace zk::settings
