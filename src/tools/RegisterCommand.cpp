// zkctl register / unregister: write or remove the automation library's entries in the
// registry store through the library's own entry points, as any installer would.
#include "automation/EntryPoints.h"
#include "common/ProgramFolders.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "tools/Commands.h"

#include <cstdio>
#include <filesystem>
#include <ostream>

namespace zk::tools {
namespace {

// libzkole.so of the same build: in build/lib beside build/bin, or beside zkctl.
std::string defaultLibrary() {
    namespace fs = std::filesystem;
    // The candidates are tried in order and the first that exists wins. When neither exists, the
    // first is returned normalized anyway, so that the open below reports the missing file.
    const fs::path folder = ProgramFolder();
    for (const fs::path& candidate : {folder / "../lib/libzkole.so", folder / "libzkole.so"}) {
        std::error_code ec;
        if (fs::exists(candidate, ec))
            return fs::weakly_canonical(candidate, ec).string();
    }
    return (folder / "../lib/libzkole.so").lexically_normal().string();
}

int callEntry(const char* verb, const char* entryName, Args args, std::ostream& out,
              std::ostream& err) {
    if (args.size() > 1) {
        err << "usage: zkctl " << verb << " [LIBRARY]\n";
        return 2;
    }
    // When absolute() fails, the path is kept exactly as given.
    std::string path = args.empty() ? defaultLibrary() : args[0];
    std::error_code ec;
    if (auto full = std::filesystem::absolute(path, ec); !ec)
        path = full.lexically_normal().string();
    DlopenSharedLibraries libraries;
    std::string error;
    auto library = libraries.open(path, error);
    if (!library) {
        err << "zkctl " << verb << ": " << error << "\n";
        return 1;
    }
    // Register and unregister share this function type, so one cast serves both entry names. A
    // null symbol means the library lacks that entry.
    auto entry = reinterpret_cast<automation::RegisterServerFunction>(library->symbol(entryName));
    if (!entry) {
        err << "zkctl " << verb << ": " << path << " has no " << entryName << "\n";
        return 1;
    }
    // Success is judged by om::succeeded, not by the result being zero.
    const om::Hresult hr = entry();
    if (!om::succeeded(hr)) {
        char code[16];
        // The result is shown as eight hex digits, so a result of -1 prints 0xFFFFFFFF. The 16
        // bytes hold those ten characters and the terminator.
        std::snprintf(code, sizeof code, "0x%08X", unsigned(hr));
        err << "zkctl " << verb << ": " << entryName << " of " << path << " failed (" << code
            << ")\n";
        return 1;
    }
    // The verb plus "ed" gives "registered" or "unregistered".
    out << path << ": " << verb << "ed\n";
    return 0;
}

} // namespace

int runRegister(Args args, std::ostream& out, std::ostream& err) {
    return callEntry("register", automation::kRegisterServerEntry, args, out, err);
}

int runUnregister(Args args, std::ostream& out, std::ostream& err) {
    return callEntry("unregister", automation::kUnregisterServerEntry, args, out, err);
}

} // namespace zk::tools
