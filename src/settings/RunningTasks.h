#pragma once
// The running marks as the status column reads them: the value names of
// the key ...\Zentrik\Running, created when missing. An unreadable store
// shows no task as running.

#include "settings/TaskRows.h"

namespace zk {
class RegistryStore;
}

namespace zk::settings {

RunningNames readRunningNames(RegistryStore& store);

} // namespace zk::settings
