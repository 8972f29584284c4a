#pragma once
// The class factory of one creatable class: every CreateInstance makes a new object (many
// instances); a lock keeps the library in use (counted in libraryUsage) until unlocked.
// Factories belong to the library and live as long as it is loaded; their reference count
// only reports, it never frees them.

#include "automation/ServerClasses.h"

#include <atomic>

namespace zk::automation {

class ClassFactory final : public om::IClassFactory {
public:
    using ServicesFunction = const AutomationServices& (*)();
    ClassFactory(const ServerClass& serverClass, ServicesFunction services);
    ~ClassFactory() override = default;

    om::Hresult QueryInterface(const om::Guid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    om::Hresult CreateInstance(const om::Guid& iid, void** out) override;
    om::Hresult LockServer(bool lock) override;

private:
    const ServerClass& class_;
    ServicesFunction services_;
    std::atomic<uint32_t> refs_{1};
};

} // namespace zk::automation
