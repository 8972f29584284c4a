#pragma once
// Objects of the object model as script values: a BasicObject that calls an IDispatch by
// member name, and the conversions between the engine's Value and the object model's
// Variant. Failures of the object become run-time errors that On Error can catch.

#include "basic/Value.h"
#include "platform/ObjectModel.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace basic {

class DispatchObject : public BasicObject {
public:
    explicit DispatchObject(zk::om::Ref<zk::om::IDispatch> target);

    std::string typeName() const override;
    Value invoke(BasicVm& vm, std::string_view member, std::vector<Value>& args) override;
    void assign(BasicVm& vm, std::string_view member, std::vector<Value>& args,
                const Value& value) override;
    std::vector<Value> enumerate(BasicVm& vm) override;
    // The object's IUnknown, which the object model keeps the same for every reference to it.
    const void* identity() const override { return identity_; }

    const zk::om::Ref<zk::om::IDispatch>& target() const { return target_; }
    // Calls a member by dispatch id (the default member is zk::om::kDispidValue).
    Value call(int32_t dispid, zk::om::InvokeFlags kind, std::vector<Value>& args);

private:
    zk::om::Ref<zk::om::IDispatch> target_;
    const void* identity_ = nullptr;
    std::unordered_map<std::string, int32_t> dispids_; // by lower-case member name

    int32_t dispidOf(std::string_view member);
};

// A script value for an object: an Object holding a DispatchObject, or Nothing.
Value wrapDispatch(zk::om::Ref<zk::om::IDispatch> object);
// The object model's reference behind a script object, when it has one.
zk::om::Ref<zk::om::IDispatch> unwrapDispatch(const Value& value);

Value fromVariant(const zk::om::Variant& v);
// Raises Type mismatch for what the object model cannot carry (records, arrays of more than
// one dimension, script objects that are not object-model objects).
zk::om::Variant toVariant(const Value& v);

// The run-time error for a failed call: the language's number for the object model's common
// failures (438, 450, 13, 449...), otherwise the result code itself with the object's
// description.
[[noreturn]] void raiseFromResult(zk::om::Hresult hr, const zk::om::ErrorInfo& info);

} // namespace basic
