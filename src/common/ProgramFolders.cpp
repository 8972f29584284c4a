/*
 * Finds the executable's folder through /proc/self/exe, falling back to "./" when that link cannot
 * be read. Builds the per-user data and state folders from an XDG variable, then HOME, then the
 * temporary folder, in that order.
 */
#include "common/ProgramFolders.h"

#include <cstdlib>
#include <filesystem>

namespace zk {
namespace {

namespace fs = std::filesystem;

std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    fs::path base;
    // A relative or empty variable is ignored.
    if (const char* value = std::getenv(variable); value && *value == '/')
        base = value;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = fs::path(home) / fallbackBelowHome;
    else
        base = fs::temp_directory_path();
    fs::path folder = base / "zentrik";
    std::error_code ec;
    // The folder is set to owner-only access only when this call created it; an existing folder
    // keeps its own permissions.
    if (!fs::exists(folder, ec) && fs::create_directories(folder, ec))
        fs::permissions(folder, fs::perms::owner_all, ec);
    return folder.string() + "/";
}

} // namespace

std::string ProgramFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "./";
    return exe.parent_path().string() + "/";
}

std::string DataFolder() {
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}

std::string StateFolder() {
    return xdgFolder("XDG_STATE_HOME", ".local/state");
}

} // namespace zk
