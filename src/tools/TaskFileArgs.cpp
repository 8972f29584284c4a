/*
 * Resolves the preferred task and log file paths from the registry store and loads task files for
 * zkctl commands that only read them. Both path lookups open the store afresh. They fall back to
 * the ZKPreferences value when the store is closed or the value is missing, empty or not a string.
 * loadNamedTask builds on loadTaskFileForReading.
 */
#include "tools/TaskFileArgs.h"

#include "common/ZKPreferences.h"
#include "platform/linux/registry/SqliteRegistryStore.h"

#include <filesystem>
#include <ostream>

namespace zk::tools {

namespace {

// A path preference of the registry store, or its default when it is not set.
std::string preferredPath(const char* name, std::string ZKPreferences::*field) {
    // field picks the member of ZKPreferences, TaskFile or LogFile, that supplies the fallback.
    SqliteRegistryStore store(SqliteRegistryStore::defaultPath());
    const ZKPreferences defaults(store, false);
    if (!store.isOpen())
        return defaults.*field;
    const auto value = store.readValue(RegistryHive::CurrentUser, kProductKey, name);
    return value && value->type == RegistryValueType::Sz && !value->text.empty() ? value->text
                                                                                 : defaults.*field;
}

} // namespace

std::string preferredTaskFile() {
    return preferredPath("TaskFile", &ZKPreferences::TaskFile);
}

std::string preferredLogFile() {
    return preferredPath("LogFile", &ZKPreferences::LogFile);
}

bool loadTaskFileForReading(ZKTaskList& list, std::ostream& err) {
    std::error_code ec;
    // The checks run in this order so that each failure gets its own message: a missing file, then
    // a wrong first line, then a load error.
    if (!std::filesystem::is_regular_file(list.FileName, ec)) {
        err << list.FileName << ": no such task file\n";
        return false;
    }
    if (!ZKTaskList::IsTaskFile(list.FileName)) {
        err << list.FileName << ":1: expected the task file's first line \"__ZKTLST__\"\n";
        return false;
    }
    const TaskFileLoad load = list.LoadFromFile();
    if (!load.ok()) {
        err << load.error.describe() << "\n";
        return false;
    }
    return true;
}

TaskPtr loadNamedTask(ZKTaskList& list, const std::string& name, const char* command,
                      std::ostream& err) {
    if (!loadTaskFileForReading(list, err))
        return nullptr;
    // When taskNamed finds nothing, the message is written and the null task is returned.
    TaskPtr task = list.taskNamed(name);
    if (!task)
        err << "zkctl " << command << ": no task named \"" << name << "\" in " << list.FileName
            << "\n";
    return task;
}

} // namespace zk::tools
