#include "platform/linux/registry/ProcessIdentity.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace zk {
namespace {

std::string bootId() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    return id;
}

// Field 22 of /proc/<pid>/stat: the start time in clock ticks after boot;
// empty for a process that has ended, including one that is a zombie not yet
// reaped by its parent (state Z or X in field 3). The command name (field 2)
// may hold blanks and parentheses, so counting starts after its last ')'.
std::string startTime(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(in, stat))
        return {};
    auto close = stat.rfind(')');
    if (close == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        if (!(fields >> field))
            return {};
        if (index == 3 && (field == "Z" || field == "X"))
            return {};
    }
    return field;
}

} // namespace

std::string currentProcessIdentity() {
    long pid = static_cast<long>(getpid());
    return "pid=" + std::to_string(pid) + " start=" + startTime(pid) + " boot=" + bootId();
}

bool processIdentityAlive(const std::string& identity) {
    std::istringstream in(identity);
    std::string pidField, startField, bootField;
    if (!(in >> pidField >> startField >> bootField))
        return false;
    if (pidField.rfind("pid=", 0) != 0 || startField.rfind("start=", 0) != 0 ||
        bootField.rfind("boot=", 0) != 0)
        return false;
    long pid = 0;
    try {
        pid = std::stol(pidField.substr(4));
    } catch (...) {
        return false;
    }
    if (pid <= 0 || bootField.substr(5) != bootId())
        return false;
    std::string start = startTime(pid);
    return !start.empty() && start == startField.substr(6);
}

} // namespace zk
