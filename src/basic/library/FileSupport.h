#pragma once
// What the file groups of the runtime library share: the script's current folder, against
// which relative paths are resolved, and the mapping of system errors to the language's
// error numbers.

#include "basic/Vm.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace basic::files {

// Error numbers of the file functions.
constexpr int BadFileNameOrNumber = 52;
constexpr int FileNotFound = 53;
constexpr int BadFileMode = 54;
constexpr int FileAlreadyOpen = 55;
constexpr int DeviceIoError = 57;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int InputPastEnd = 62;
constexpr int BadRecordNumber = 63;
constexpr int TooManyFiles = 67;
constexpr int PermissionDenied = 70;
constexpr int RenameAcrossDevices = 74;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;

// The folder ChDir sets. Each run starts in the process's current folder; ChDir changes only
// the script's own folder, never the process's, which other threads share.
struct CurrentFolder : BasicVm::RunState {
    std::filesystem::path folder = std::filesystem::current_path();
};

inline std::filesystem::path resolvePath(BasicVm& vm, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_absolute())
        return p;
    return vm.runState<CurrentFolder>().folder / p;
}

// The language's error for a failed operation on `path`: a missing file is 53 when its folder
// exists and 76 when the folder does not.
[[noreturn]] void raiseFileError(const std::error_code& ec, const std::filesystem::path& path);

} // namespace basic::files

namespace basic::files {

// Whether the script has `path` open (Kill, Name and FileCopy refuse open files).
bool isOpen(BasicVm& vm, const std::filesystem::path& path);

} // namespace basic::files
