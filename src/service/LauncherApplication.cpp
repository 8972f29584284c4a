/*
 * Wraps every event delivery in a try block; an exception escaping QApplication::notify is
 * described with notify's return address and appended to zkerrors.log in the state folder. A
 * critical box appears only when that append fails.
 */
#include "service/LauncherApplication.h"

#include "common/ProgramFolders.h"
#include "service/AppException.h"

#include <QMessageBox>

namespace zk {

LauncherApplication::LauncherApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool LauncherApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        AppException(error, __builtin_return_address(0));
    } catch (...) {
        AppException(std::runtime_error("An unknown exception"), __builtin_return_address(0));
    }
    // Reached only after a caught exception; the event is then reported as not handled.
    return false;
}

void LauncherApplication::AppException(const std::exception& error, const void* address) {
    const std::string description = describeException(error, "zentrik", address);
    if (!appendExceptionDump(StateFolder() + "zkerrors.log", description))
        QMessageBox::critical(nullptr, applicationDisplayName(),
                              QString::fromStdString(description));
}

} // namespace zk
