/*
 * Builds the real adapters once, in a function-local static, and wires their addresses into the
 * one AutomationServices that every object copies. The registry store, macro client and window
 * finder live in the same struct as the services that point at them, so those pointers stay valid
 * for as long as the static lives. Dialing is always the unavailable stub.
 */
#include "automation/server/LibraryServices.h"

#include "automation/server/UnavailableDialUp.h"
#include "common/ProgramFolders.h"
#include "platform/linux/dbus/SdBusMacroClient.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "platform/linux/x11/X11DesktopWindows.h"

namespace zk::automation {
namespace {

// The folder of the host program without its trailing '/', as the Windows directory is
// given: the suite's programs live there.
std::string programDirectory() {
    std::string folder = ProgramFolder();
    // Checking size() > 1 keeps a lone "/" whole.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

struct LibraryAdapters {
    SqliteRegistryStore store{SqliteRegistryStore::defaultPath()};
    SdBusMacroClient macros;
    X11DesktopWindows windows;
    AutomationServices services;

    LibraryAdapters() {
        services.macros = &macros;
        services.launcherProgram = ProgramFolder() + "zentrik";
        services.windows = &windows;
        services.store = &store;
        services.makeDialUp = [] { return std::make_unique<UnavailableDialUp>(); };
        services.windowsDir = programDirectory();
        services.systemDir = "/usr/lib";
    }
};

} // namespace

const AutomationServices& libraryServices() {
    static LibraryAdapters adapters;
    return adapters.services;
}

} // namespace zk::automation
