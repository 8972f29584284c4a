#pragma once
// The base of the library's objects: reference counting, the interface queries, and late
// binding driven by the interface's member table (its type information). A derived object
// only carries out a member once its name, kind and argument count have been checked.

#include "platform/ObjectModel.h"

#include <atomic>
#include <string>
#include <vector>

namespace zk::automation {

// A failure inside a member: Invoke returns it as kException with this code and description.
struct AutomationError {
    om::Hresult code = om::kUnexpected;
    std::string description;
};

// Objects and factory locks alive in this library (what DllCanUnloadNow asks about).
std::atomic<long>& libraryUsage();

class AutomationObject : public om::IDispatch {
public:
    om::Hresult QueryInterface(const om::Guid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    const om::InterfaceInfo* GetTypeInfo() override { return &info_; }
    om::Hresult GetIDsOfNames(std::string_view name, int32_t& dispid) override;
    om::Hresult Invoke(int32_t dispid, om::InvokeFlags kind, std::vector<om::Variant>& args,
                       om::Variant* result, om::ErrorInfo* error) override;

protected:
    explicit AutomationObject(const om::InterfaceInfo& info);
    ~AutomationObject() override;

    // Carries out one member. `args` has exactly as many entries as the member has parameters
    // (left-out optional ones as om::Missing); a property put has the new value last. Throws
    // AutomationError on failure.
    virtual void invokeMember(const om::MemberInfo& member, std::vector<om::Variant>& args,
                              om::Variant& result) = 0;

private:
    const om::InterfaceInfo& info_;
    std::atomic<uint32_t> refs_{1};
};

// Arguments as the members take them. Text of numbers, dates and Booleans as a script would
// write them; Empty as "" or 0. A value that cannot be converted throws AutomationError.
std::string textOf(const om::Variant& v);
int32_t longOf(const om::Variant& v);

} // namespace zk::automation
