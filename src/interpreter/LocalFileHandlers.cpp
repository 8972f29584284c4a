// COPY, MOVE, DELETE, RENAME, MAKEDIR, REMDIR and CD: files and folders on
// this machine. Sources may be patterns; existing files are overwritten;
// DELETE sends to the trash.
#include "interpreter/LocalPath.h"
#include "interpreter/StepHandlers.h"
#include "interpreter/ZKTaskInterpreter.h"
#include "platform/Trash.h"
#include "taskmodel/StepLine.h"

namespace zk {
namespace {

namespace fs = std::filesystem;

StepResult fail(ZKTaskInterpreter& run, const std::string& keyword, const std::string& why) {
    run.WriteLog("(!) " + keyword + ": " + why, kLogFailure);
    return StepResult::Failed;
}

void copyEntry(const fs::path& from, const fs::path& to, std::error_code& ec) {
    if (fs::is_directory(fs::symlink_status(from, ec)))
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    else
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
}

void moveEntry(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::rename(from, to, ec);
    if (!ec)
        return;
    // Another file system, or a folder onto a folder that is not empty:
    // copy everything first and remove the source only when that worked.
    ec.clear();
    copyEntry(from, to, ec);
    if (!ec)
        fs::remove_all(from, ec);
}

using Transfer = void (*)(const fs::path&, const fs::path&, std::error_code&);

// True when to lies inside folder: copying a folder there would copy the
// copy again, until paths grow too long. (Onto itself is no change at all.)
bool insideFolder(const fs::path& folder, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return false;
    const fs::path outer = fs::weakly_canonical(fs::absolute(folder, ec), ec);
    const fs::path inner = fs::weakly_canonical(fs::absolute(to, ec), ec);
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end() && !o->empty(); ++o, ++i)
        if (i == inner.end() || *o != *i)
            return false;
    return i != inner.end() && !i->empty();
}

// The destination is a folder when it ends in "/", already is one, or the
// source is a pattern; otherwise it is the new name of the one source.
StepResult transfer(ZKTaskInterpreter& run, const std::string& keyword, std::string parameters,
                    Transfer action) {
    const std::string sourceText = PopParameter(parameters);
    const std::string destinationText = PopParameter(parameters);
    const fs::path source = localPath(sourceText);
    const fs::path destination = localPath(destinationText);
    const std::vector<fs::path> sources = expandPattern(source);
    if (sources.empty())
        return fail(run, keyword, "nothing matches \"" + sourceText + "\"");

    std::error_code ec;
    const bool intoFolder =
        hasWildcards(source) || destinationText.ends_with('/') || fs::is_directory(destination, ec);
    ec.clear();
    auto target = [&](const fs::path& from) {
        return intoFolder ? destination / from.filename() : destination;
    };
    // Checked before anything is touched: a refused step leaves every source whole.
    for (const fs::path& from : sources)
        if (insideFolder(from, target(from)))
            return fail(run, keyword,
                        "cannot put the folder \"" + from.string() + "\" inside itself (\"" +
                            target(from).string() + "\")");
    if (intoFolder)
        fs::create_directories(destination, ec);
    else if (destination.has_parent_path())
        fs::create_directories(destination.parent_path(), ec);
    if (ec)
        return fail(run, keyword,
                    "cannot create the folder for \"" + destinationText + "\": " + ec.message());

    for (const fs::path& from : sources) {
        const fs::path to = target(from);
        if (fs::equivalent(from, to, ec))
            continue; // a file onto itself is already where it should be
        ec.clear();
        action(from, to, ec);
        if (ec)
            return fail(run, keyword,
                        "\"" + from.string() + "\" to \"" + to.string() + "\": " + ec.message());
    }
    return StepResult::Succeeded;
}

StepResult copyStep(ZKTaskInterpreter& run, std::string parameters) {
    return transfer(run, "COPY", std::move(parameters), copyEntry);
}

StepResult moveStep(ZKTaskInterpreter& run, std::string parameters) {
    return transfer(run, "MOVE", std::move(parameters), moveEntry);
}

StepResult deleteStep(ZKTaskInterpreter& run, std::string parameters) {
    const std::string pathText = PopParameter(parameters);
    if (!run.Services.trash)
        return fail(run, "DELETE", "no trash is available");
    const std::vector<fs::path> victims = expandPattern(localPath(pathText));
    if (victims.empty())
        return fail(run, "DELETE", "nothing matches \"" + pathText + "\"");
    for (const fs::path& victim : victims) {
        std::string why;
        if (!run.Services.trash->moveToTrash(victim.string(), why))
            return fail(run, "DELETE", why);
    }
    return StepResult::Succeeded;
}

StepResult renameStep(ZKTaskInterpreter& run, std::string parameters) {
    const fs::path from = localPath(PopParameter(parameters));
    const fs::path to = localPath(PopParameter(parameters));
    std::error_code ec;
    // Renaming never replaces another file.
    if (fs::exists(fs::symlink_status(to, ec)))
        return fail(run, "RENAME", "\"" + to.string() + "\" already exists");
    fs::rename(from, to, ec);
    return ec ? fail(run, "RENAME", "\"" + from.string() + "\": " + ec.message())
              : StepResult::Succeeded;
}

StepResult makeDirStep(ZKTaskInterpreter& run, std::string parameters) {
    const fs::path folder = localPath(PopParameter(parameters));
    std::error_code ec;
    if (!fs::create_directory(folder, ec))
        return fail(run, "MAKEDIR",
                    "\"" + folder.string() + "\": " + (ec ? ec.message() : "already exists"));
    return StepResult::Succeeded;
}

StepResult remDirStep(ZKTaskInterpreter& run, std::string parameters) {
    const fs::path folder = localPath(PopParameter(parameters));
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec)))
        return fail(run, "REMDIR", "\"" + folder.string() + "\" is not a folder");
    if (!fs::remove(folder, ec))
        return fail(run, "REMDIR", "\"" + folder.string() + "\": " + ec.message());
    return StepResult::Succeeded;
}

// The current folder is the whole program's, for every task that runs; a
// failed change is logged but, as always, the step succeeds.
StepResult cdStep(ZKTaskInterpreter& run, std::string parameters) {
    const fs::path folder = localPath(PopParameter(parameters));
    std::error_code ec;
    fs::current_path(folder, ec);
    if (ec)
        run.WriteLog("(!) CD: \"" + folder.string() + "\": " + ec.message(), kLogFailure);
    return StepResult::Succeeded;
}

constexpr StepHandlerEntry kEntries[] = {
    {"COPY", copyStep},     {"MOVE", moveStep},       {"DELETE", deleteStep},
    {"RENAME", renameStep}, {"MAKEDIR", makeDirStep}, {"REMDIR", remDirStep},
    {"CD", cdStep},
};

} // namespace

std::span<const StepHandlerEntry> localFileHandlers() {
    return kEntries;
}

} // namespace zk
