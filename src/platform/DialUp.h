#pragma once
// Dial-up connections by name (the name of a connection profile the user set up): dial one
// and hang it up again. Both calls block until the attempt has ended.

#include <cstdint>
#include <string>

namespace zk {

struct DialUpResult {
    std::int32_t code = 0; // 0 on success
    std::string message;   // what went wrong, e.g. "Error 691: Access denied"; empty on success
    bool ok() const { return code == 0; }
};

class DialUp {
public:
    virtual ~DialUp() = default;
    // Dials the connection `entry` and returns when it is up or has failed.
    virtual DialUpResult connect(const std::string& entry) = 0;
    // Hangs up the connection `entry` (the one dialled last through this object).
    virtual DialUpResult hangUp(const std::string& entry) = 0;
};

} // namespace zk
