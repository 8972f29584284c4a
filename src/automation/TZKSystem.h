#pragma once
// The System object: starts a task in the running launcher, finds windows, dials and hangs
// up a dial-up connection, names the folders a script asks for as the Windows and system
// directories, and lists the tasks of the user's task file.

#include "automation/AutomationObject.h"
#include "automation/AutomationServices.h"

#include <memory>
#include <string>
#include <vector>

namespace zk {
class DialUp;
}

namespace zk::automation {

class TZKSystem final : public AutomationObject {
public:
    explicit TZKSystem(const AutomationServices& services);
    ~TZKSystem() override;

    static const om::InterfaceInfo& interfaceInfo(); // IZKSystem
    static const om::ClassInfo& classInfo();         // ZKSystem
    static om::IDispatch* create(const AutomationServices& services);

protected:
    void invokeMember(const om::MemberInfo& member, std::vector<om::Variant>& args,
                      om::Variant& result) override;

private:
    // The names of the tasks in the user's task file, in file order.
    std::vector<std::string> taskNames();
    int32_t dial(bool connect, const std::string& entry);

    const AutomationServices services_;
    std::unique_ptr<DialUp> dialer_; // the object's own, made with it
    std::string phonebookEntry_;     // of the last RASConnect: RASDisconnect hangs it up
    int32_t lastRasErrorCode_ = 0;
    std::string lastRasErrorText_;
};

} // namespace zk::automation
