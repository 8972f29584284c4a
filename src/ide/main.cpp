// zkide, the script editor: `zkide [SCRIPT]` opens the script (a path in double quotes too).
#include "automation/RegistryObjectCreator.h"
#include "common/ProgramFolders.h"
#include "ide/TfrmZentrikIDE.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/process/PosixProcessLauncher.h"
#include "platform/linux/registry/SqliteRegistryStore.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentrik Basic IDE"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zentrik Basic IDE"));
    QApplication::setDesktopFileName(QStringLiteral("zkide"));

    // The store, the library loader, the object creator and the process launcher are locals of
    // main, and the environment only holds pointers to them. Because the window is declared later,
    // it is destroyed first, so these objects outlive it.
    zk::SqliteRegistryStore store(zk::SqliteRegistryStore::defaultPath());
    zk::DlopenSharedLibraries libraries;
    zk::automation::RegistryObjectCreator objects(store, libraries);
    zk::PosixProcessLauncher processes;

    zk::ide::IdeEnvironment environment;
    environment.store = &store;
    environment.objects = &objects;
    environment.processes = &processes;
    environment.programFolder = zk::ProgramFolder();
    // mid(1) drops the program name, which leaves the optional script path as the first argument.
    environment.arguments = QApplication::arguments().mid(1);

    zk::ide::TfrmZentrikIDE window(std::move(environment));
    window.show();
    return app.exec();
}
