#pragma once
// Names a process so that a record of it can later be checked against the
// processes that run: the pid alone is not enough, because pids are reused,
// so the record also holds the process start time and the boot it ran in.

#include <string>

namespace zk {

// "pid=<pid> start=<clock ticks since boot> boot=<boot id>" of this process.
std::string currentProcessIdentity();

// True while the process named by `identity` runs; false when it ended, the
// machine was rebooted since, or the text is not an identity at all.
bool processIdentityAlive(const std::string& identity);

} // namespace zk
