#pragma once
// Ending or restarting the machine and the user's session, and checking a
// user's credentials.

#include <string>

namespace zk {

class SessionControl {
public:
    virtual ~SessionControl() = default;
    virtual bool Reboot(std::string& error) = 0;
    virtual bool PowerOff(std::string& error) = 0;
    // Ends the session of the user this program runs for.
    virtual bool Logout(std::string& error) = 0;
    // True when the credentials are accepted; the domain may be empty.
    virtual bool CheckLogin(const std::string& user, const std::string& password, const std::string& domain,
                            std::string& error) = 0;
};

} // namespace zk
