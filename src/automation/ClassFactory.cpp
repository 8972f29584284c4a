/*
 * Implements the factory that makes new objects of one server class, using the services that
 * services_ returns at each call, and the lock that keeps the library counted as in use.
 */
#include "automation/ClassFactory.h"

#include "automation/AutomationObject.h"

#include <new>

namespace zk::automation {

ClassFactory::ClassFactory(const ServerClass& serverClass, ServicesFunction services)
    : class_(serverClass), services_(services) {}

om::Hresult ClassFactory::QueryInterface(const om::Guid& iid, void** out) {
    if (!out)
        return om::kPointer;
    if (iid == om::kIidUnknown || iid == om::kIidClassFactory) {
        AddRef();
        *out = static_cast<om::IClassFactory*>(this);
        return om::kOk;
    }
    *out = nullptr;
    return om::kNoInterface;
}

uint32_t ClassFactory::AddRef() {
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t ClassFactory::Release() {
    return refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
}

om::Hresult ClassFactory::CreateInstance(const om::Guid& iid, void** out) {
    if (!out)
        return om::kPointer;
    *out = nullptr;
    om::IDispatch* object = nullptr;
    try {
        // create reports failure either by throwing, which is mapped here to an Hresult, or by
        // returning null.
        object = class_.create(services_());
    } catch (const std::bad_alloc&) {
        return om::kOutOfMemory;
    } catch (const AutomationError& e) {
        return e.code;
    }
    if (!object)
        return om::kFail;
    const om::Hresult hr = object->QueryInterface(iid, out);
    // The creation reference is dropped after QueryInterface has added the caller's, so the caller
    // ends up as the object's holder, and a refused interface frees the object.
    object->Release();
    return hr;
}

om::Hresult ClassFactory::LockServer(bool lock) {
    if (lock)
        ++libraryUsage();
    else
        --libraryUsage();
    return om::kOk;
}

} // namespace zk::automation
