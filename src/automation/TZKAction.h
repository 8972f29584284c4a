#pragma once
// The Action object: each method composes the step line of one command from its arguments
// and hands it to the running launcher as "PLAYSTEPS: " + line + CR, which runs it as a
// one-step task. It keeps no state and never waits for the step: a method fails only when
// an argument has no text form.

#include "automation/AutomationObject.h"
#include "automation/AutomationServices.h"

#include <string>
#include <vector>

namespace zk::automation {

class TZKAction final : public AutomationObject {
public:
    explicit TZKAction(const AutomationServices& services);

    static const om::InterfaceInfo& interfaceInfo(); // IZKAction
    static const om::ClassInfo& classInfo();         // ZKAction
    static om::IDispatch* create(const AutomationServices& services);

    // The step line of method `dispid` for these arguments (as texts), e.g.
    // START: "xterm","-e top",1,"/tmp".
    static std::string composeLine(int32_t dispid, const std::vector<std::string>& args);

protected:
    void invokeMember(const om::MemberInfo& member, std::vector<om::Variant>& args,
                      om::Variant& result) override;

private:
    const AutomationServices services_;
};

} // namespace zk::automation
