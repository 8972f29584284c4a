/*
 * Tries the preferred path, then the default file name inside dataFolder, checking each with
 * ZKTaskList::IsTaskFile. When neither passes, it returns Ask with an empty path.
 */
#include "settings/StartupTaskFile.h"

#include "taskmodel/ZKTaskList.h"

namespace zk::settings {

StartupTaskFile chooseStartupTaskFile(const std::string& preferred, const std::string& dataFolder) {
    if (!preferred.empty() && ZKTaskList::IsTaskFile(preferred))
        return {TaskFileChoice::Preferred, preferred};
    // dataFolder is joined without adding a separator, so it must already end in one.
    const std::string fallback = dataFolder + kDefaultTaskFileName;
    if (ZKTaskList::IsTaskFile(fallback))
        return {TaskFileChoice::Default, fallback};
    return {TaskFileChoice::Ask, {}};
}

} // namespace zk::settings
