// Files and folders by name: Dir, Kill, FileCopy, Name, MkDir, RmDir, ChDir, CurDir, FileLen,
// FileDateTime, GetAttr and SetAttr. Relative paths are taken from the script's current folder
// (ChDir). Names match patterns without regard to case, as the scripts were written for.

#include "basic/Builtins.h"
#include "basic/Convert.h"
#include "basic/Vm.h"
#include "basic/library/FileSupport.h"
#include "basic/library/LibraryArgs.h"
#include "basic/library/RuntimeLibrary.h"
#include "taskmodel/Wildcard.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>
#include <vector>

namespace basic {
namespace {

using namespace files;
namespace fs = std::filesystem;

// Attribute bits shared by Dir, GetAttr and SetAttr, and registered as script constants below.
constexpr int vbNormal = 0, vbReadOnly = 1, vbHidden = 2, vbSystem = 4, vbVolume = 8,
              vbDirectory = 16, vbArchive = 32;

using lib::given;

// Only * and ? make a pattern. Any other name is looked up as an exact entry.
bool hasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// Files (and, with vbDirectory, folders) in `folder` whose names match `pattern`, sorted.
// Names starting with "." are hidden files: listed only with vbHidden.
std::vector<std::string> listMatches(const fs::path& folder, std::string pattern, int attributes,
                                     bool wantFolders) {
    if (pattern == "*.*")
        pattern = "*"; // every name, with or without an extension
    std::vector<std::string> names;
    std::error_code ec;
    // A folder that cannot be opened gives an empty list, not an error.
    fs::directory_iterator it(folder, ec), end;
    if (ec)
        return names;
    // An error while stepping through the folder ends the listing with the names gathered so far.
    for (; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::string name = it->path().filename().string();
        if (!zk::matchesWildcard(name, pattern, true))
            continue;
        if (name[0] == '.' && !(attributes & vbHidden))
            continue;
        std::error_code ignored;
        // An entry whose type cannot be read counts as a file.
        bool isFolder = it->is_directory(ignored);
        if (isFolder && !wantFolders)
            continue;
        names.push_back(std::move(name));
    }
    // std::sort orders by bytes, so "B.txt" comes before "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

// Holds the names found by the last Dir call with a pattern, and the index of the next one to hand
// out. `started` tells "Dir has never been given a pattern", which raises InvalidCall, apart from
// a used-up list, which gives "".
struct DirSearch : BasicVm::RunState {
    std::vector<std::string> names;
    size_t next = 0;
    bool started = false;
};

// Dir("*.txt") lists and sorts the matches and returns the first one. Each Dir() returns the next
// name, and then "" on every later call.
Value dirFn(BasicVm& vm, Value* a, int argc) {
    DirSearch& search = vm.runState<DirSearch>();
    if (!given(a, argc, 0)) {
        if (!search.started)
            raise(err::InvalidCall);
        if (search.next >= search.names.size())
            return Value::str("");
        return Value::str(search.names[search.next++]);
    }
    std::string text = toStr(a[0]);
    int attributes = given(a, argc, 1) ? toLong(a[1]) : vbNormal;
    // Each call with a pattern starts a new search and drops what was left of the old one.
    search = DirSearch{};
    search.started = true;
    fs::path full = resolvePath(vm, text);
    std::string pattern = full.filename().string();
    fs::path folder = full.parent_path();
    // "logs/" has an empty file name, so everything in logs is listed. An empty argument lists the
    // current folder.
    if (text.empty() || pattern.empty()) {
        pattern = "*"; // "folder/": everything in it
        folder = text.empty() ? resolvePath(vm, ".") : full;
    }
    std::error_code ec;
    if (!hasWildcard(pattern)) {
        // A plain name: the entry itself when it exists and its kind is wanted.
        fs::file_status st = fs::status(folder / pattern, ec);
        // A plain name is returned without its folder, so Dir("sub/a.txt") gives "a.txt". A folder
        // needs vbDirectory and a dot name needs vbHidden.
        if (fs::exists(st) && (!fs::is_directory(st) || (attributes & vbDirectory)) &&
            (pattern[0] != '.' || (attributes & vbHidden)))
            search.names.push_back(pattern);
    } else {
        // vbDirectory adds folders to the files. It does not leave the files out.
        search.names = listMatches(folder, pattern, attributes, attributes & vbDirectory);
    }
    if (search.names.empty())
        return Value::str("");
    return Value::str(search.names[search.next++]);
}

// All targets are gathered and checked for being open before anything is removed, so one open file
// stops the whole Kill with 75. A folder named plainly finds nothing and gives 53, and a missing
// folder gives 76. symlink_status lets a link be removed even when its target is gone.
Value killFn(BasicVm& vm, Value* a, int) {
    fs::path full = resolvePath(vm, toStr(a[0]));
    std::string pattern = full.filename().string();
    std::vector<fs::path> victims;
    if (hasWildcard(pattern)) {
        if (!fs::is_directory(full.parent_path()))
            raise(PathNotFound);
        for (const std::string& name : listMatches(full.parent_path(), pattern, vbNormal, false))
            victims.push_back(full.parent_path() / name);
    } else {
        std::error_code ec;
        if (!fs::is_directory(full, ec) && fs::exists(fs::symlink_status(full, ec)))
            victims.push_back(full);
        else if (!fs::is_directory(full.parent_path(), ec))
            raise(PathNotFound);
    }
    if (victims.empty())
        raise(FileNotFound);
    for (const fs::path& p : victims)
        if (isOpen(vm, p))
            raise(PathFileAccess);
    for (const fs::path& p : victims) {
        std::error_code ec;
        // remove returns false without an error when the entry has already disappeared. Only a set
        // error code raises.
        if (!fs::remove(p, ec) && ec)
            raiseFileError(ec, p);
    }
    return Value();
}

// The checks run in order: a missing source gives 53 or 76, a folder source gives 75, either end
// being open gives 70, and a missing destination folder gives 76. An existing destination file is
// overwritten.
Value fileCopyFn(BasicVm& vm, Value* a, int) {
    fs::path from = resolvePath(vm, toStr(a[0])), to = resolvePath(vm, toStr(a[1]));
    std::error_code ec;
    if (!fs::exists(from, ec))
        raiseFileError(std::make_error_code(std::errc::no_such_file_or_directory), from);
    if (fs::is_directory(from, ec))
        raise(PathFileAccess);
    if (isOpen(vm, from) || isOpen(vm, to))
        raise(PermissionDenied);
    if (!fs::is_directory(to.parent_path().empty() ? fs::path(".") : to.parent_path(), ec))
        raise(PathNotFound);
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
        raiseFileError(ec, to);
    return Value();
}

Value nameFn(BasicVm& vm, Value* a, int) {
    fs::path from = resolvePath(vm, toStr(a[0])), to = resolvePath(vm, toStr(a[1]));
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(from, ec)))
        raiseFileError(std::make_error_code(std::errc::no_such_file_or_directory), from);
    // An existing target raises 58, even when it is the source itself.
    if (fs::exists(fs::symlink_status(to, ec)))
        raise(FileAlreadyExists);
    if (isOpen(vm, from))
        raise(PathFileAccess);
    if (!fs::is_directory(to.parent_path(), ec))
        raise(PathNotFound);
    // Links are renamed, not followed. A move to another file system fails with EXDEV, which gives
    // 74.
    fs::rename(from, to, ec);
    if (ec)
        raiseFileError(ec, to);
    return Value();
}

// Creates one level only: an existing entry gives 75 and a missing parent gives 76.
Value mkDirFn(BasicVm& vm, Value* a, int) {
    fs::path p = resolvePath(vm, toStr(a[0]));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(p, ec)))
        raise(PathFileAccess);
    if (!fs::is_directory(p.parent_path(), ec))
        raise(PathNotFound);
    if (!fs::create_directory(p, ec) && ec)
        raiseFileError(ec, p);
    return Value();
}

Value rmDirFn(BasicVm& vm, Value* a, int) {
    fs::path p = resolvePath(vm, toStr(a[0]));
    std::error_code ec;
    // A missing entry, a file or a link all give 76.
    if (!fs::is_directory(fs::symlink_status(p, ec)))
        raise(PathNotFound);
    // A folder that cannot be read also counts as not empty and gives 75.
    if (!fs::is_empty(p, ec))
        raise(PathFileAccess);
    if (!fs::remove(p, ec) && ec)
        raiseFileError(ec, p);
    return Value();
}

Value chDirFn(BasicVm& vm, Value* a, int) {
    // Only the run's CurrentFolder changes. The path is normalized so CurDir shows no "." parts
    // and relative names resolve from a clean base.
    fs::path p = resolvePath(vm, toStr(a[0])).lexically_normal();
    std::error_code ec;
    if (!fs::is_directory(p, ec))
        raise(PathNotFound);
    vm.runState<CurrentFolder>().folder = p;
    return Value();
}

Value curDirFn(BasicVm& vm, Value*, int) {
    // CurDir's optional argument is not read here. A trailing slash is dropped except for the
    // root: "/data/in/" becomes "/data/in".
    std::string s = vm.runState<CurrentFolder>().folder.lexically_normal().string();
    if (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return Value::str(std::move(s));
}

struct stat statOf(BasicVm& vm, const Value& name) {
    fs::path p = resolvePath(vm, toStr(name));
    struct stat st {};
    // stat follows links, unlike Kill and Name, which look at the link itself.
    if (::stat(p.c_str(), &st) != 0)
        raiseFileError(std::error_code(errno, std::generic_category()), p);
    return st;
}

Value fileLenFn(BasicVm& vm, Value* a, int) {
    struct stat st = statOf(vm, a[0]);
    // Sizes over 2147483647 are returned as Double.
    if (st.st_size > 2147483647)
        return Value::dbl(double(st.st_size));
    return Value::lng(int32_t(st.st_size));
}

// The local time of the last change, as a Date.
Value fileDateTimeFn(BasicVm& vm, Value* a, int) {
    struct stat st = statOf(vm, a[0]);
    std::time_t t = st.st_mtime;
    std::tm tm{};
    localtime_r(&t, &tm);
    // Whole seconds only: the day serial plus seconds/86400, so 18:00:00 adds 0.75.
    double d = serialFromDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday) +
               (tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec) / 86400.0;
    return Value::date(d);
}

// Read-only: no write permission for the owner; hidden: the name starts with ".". Regular
// files count as archived.
Value getAttrFn(BasicVm& vm, Value* a, int) {
    // A writable regular file gives 32. A read-only folder named ".cfg" gives 1+2+16 = 19.
    struct stat st = statOf(vm, a[0]);
    int attr = 0;
    if (!(st.st_mode & S_IWUSR))
        attr |= vbReadOnly;
    std::string name = resolvePath(vm, toStr(a[0])).lexically_normal().filename().string();
    // "." and ".." are not counted as hidden.
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attr |= vbHidden;
    if (S_ISDIR(st.st_mode))
        attr |= vbDirectory;
    else if (S_ISREG(st.st_mode))
        attr |= vbArchive;
    return Value::integer(attr);
}

// Only vbReadOnly changes anything here: it takes away write permission, its absence gives
// the owner write permission back. Hidden and system have no meaning for a file on this system.
Value setAttrFn(BasicVm& vm, Value* a, int) {
    fs::path p = resolvePath(vm, toStr(a[0]));
    int attr = toLong(a[1]);
    // Only bits 1, 2, 4 and 32 are accepted, so vbDirectory or vbVolume raises InvalidCall.
    if (attr < 0 || (attr & ~(vbReadOnly | vbHidden | vbSystem | vbArchive)))
        raise(err::InvalidCall);
    if (isOpen(vm, p))
        raise(PathFileAccess);
    std::error_code ec;
    // status follows links, and a missing file gives 53 or 76 through raiseFileError.
    fs::perms perms = fs::status(p, ec).permissions();
    if (ec)
        raiseFileError(ec, p);
    const fs::perms write =
        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    // Setting read-only removes write permission for owner, group and others. Clearing it gives
    // write permission back to the owner only.
    if (attr & vbReadOnly)
        fs::permissions(p, write, fs::perm_options::remove, ec);
    else if ((perms & fs::perms::owner_write) == fs::perms::none)
        fs::permissions(p, fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec)
        raiseFileError(ec, p);
    return Value();
}

} // namespace

void registerFileSystemFunctions(BuiltinRegistry& r) {
    r.add("Dir", 0, 2, VType::String, dirFn);
    r.add("Kill", 1, 1, VType::Empty, killFn);
    r.add("FileCopy", 2, 2, VType::Empty, fileCopyFn);
    // Name ... As ... is a statement, so like the file statements it is registered under an
    // internal name.
    r.add("#fname", 2, 2, VType::Empty, nameFn);
    r.add("MkDir", 1, 1, VType::Empty, mkDirFn);
    r.add("RmDir", 1, 1, VType::Empty, rmDirFn);
    r.add("ChDir", 1, 1, VType::Empty, chDirFn);
    r.add("CurDir", 0, 1, VType::String, curDirFn);
    r.add("FileLen", 1, 1, VType::Empty, fileLenFn);
    r.add("FileDateTime", 1, 1, VType::Date, fileDateTimeFn);
    r.add("GetAttr", 1, 1, VType::Integer, getAttrFn);
    r.add("SetAttr", 2, 2, VType::Empty, setAttrFn);
    const std::pair<const char*, int> constants[] = {
        {"vbNormal", vbNormal},   {"vbReadOnly", vbReadOnly}, {"vbHidden", vbHidden},
        {"vbSystem", vbSystem},   {"vbVolume", vbVolume},     {"vbDirectory", vbDirectory},
        {"vbArchive", vbArchive},
    };
    for (const auto& [name, value] : constants)
        r.addConstant(name, Value::integer(value));
}

} // namespace basic
