/*
 * Lists the value names under kRunningKey in the current user's hive. When creating that key or
 * listing its values fails, the result is an empty RunningNames.
 */
#include "settings/RunningTasks.h"

#include "common/ZKPreferences.h"
#include "platform/RegistryStore.h"

namespace zk::settings {

RunningNames readRunningNames(RegistryStore& store) {
    constexpr auto hive = RegistryHive::CurrentUser;
    if (!store.createKey(hive, kRunningKey))
        return {};
    const auto names = store.valueNames(hive, kRunningKey);
    return names ? RunningNames(*names) : RunningNames();
}

} // namespace zk::settings
