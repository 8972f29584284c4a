#pragma once
// The machine and the session through logind, the credentials through PAM.
// Reboot and power-off ask logind without interaction: whether they are
// allowed is the system's policy. Logout ends this program's own session
// ($XDG_SESSION_ID, else the session of this process).

#include "platform/SessionControl.h"

namespace zk {

class LogindSessionControl final : public SessionControl {
public:
    // pamService: the PAM service whose stack checks credentials;
    // pamConfigFolder: where its file is (empty: the system's /etc/pam.d).
    explicit LogindSessionControl(std::string pamService = "zentrik", std::string pamConfigFolder = {});

    bool reboot(std::string& error) override;
    bool powerOff(std::string& error) override;
    bool logout(std::string& error) override;
    bool checkLogin(const std::string& user, const std::string& password, const std::string& domain,
                    std::string& error) override;

private:
    std::string pamService_;
    std::string pamConfigFolder_;
};

} // namespace zk
