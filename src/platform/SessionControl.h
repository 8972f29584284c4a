#pragma once
// Ending or restarting the machine and the user's session, and checking a
// user's credentials.

#include <string>

namespace zk {

class SessionControl {
public:
    virtual ~SessionControl() = default;
    virtual bool reboot(std::string& error) = 0;
    virtual bool powerOff(std::string& error) = 0;
    // Ends the session of the user this program runs for.
    virtual bool logout(std::string& error) = 0;
    // True when the credentials are accepted; the domain may be empty.
    virtual bool checkLogin(const std::string& user, const std::string& password,
                            const std::string& domain, std::string& error) = 0;
};

} // namespace zk
