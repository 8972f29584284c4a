/*
 * Brings objects of the object model into scripts. A DispatchObject resolves member names to
 * dispatch ids through GetIDsOfNames and caches them without regard to case. It then calls Invoke
 * with arguments converted by toVariant and turns results back with fromVariant. Every failed
 * result code passes through raiseFromResult, which throws a RuntimeError that the VM can hand to
 * On Error. wrapDispatch and unwrapDispatch carry references between the two sides, and enumerate
 * turns the object's enumerator into a vector of values for For Each.
 */
#include "basic/DispatchObject.h"

#include "basic/Arrays.h"
#include "basic/Errors.h"

#include <cctype>

namespace basic {

namespace om = zk::om;

namespace {

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<om::Variant> toVariants(const std::vector<Value>& args) {
    std::vector<om::Variant> out;
    out.reserve(args.size());
    for (const Value& a : args)
        out.push_back(toVariant(a));
    return out;
}

} // namespace

// The IUnknown address is the identity, so two references to one object compare equal. The
// reference that QueryInterface added is released at once. If the query fails, the IDispatch
// pointer stands in.
DispatchObject::DispatchObject(om::Ref<om::IDispatch> target) : target_(std::move(target)) {
    void* unknown = nullptr;
    if (om::succeeded(target_->QueryInterface(om::kIidUnknown, &unknown)) && unknown) {
        identity_ = unknown;
        static_cast<om::IUnknown*>(unknown)->Release(); // only the address is kept
    } else {
        identity_ = target_.get();
    }
}

std::string DispatchObject::typeName() const {
    const om::InterfaceInfo* info = target_->GetTypeInfo();
    if (!info || info->name.empty())
        return "Object";
    // Dual interfaces are named I<Class>; a script sees the class name.
    std::string_view n = info->name;
    // "IWorkbook" becomes "Workbook", but "Item" stays as it is because its second letter is
    // lower-case.
    if (n.size() > 1 && n[0] == 'I' && std::isupper(static_cast<unsigned char>(n[1])))
        n.remove_prefix(1);
    return std::string(n);
}

// The cache key is the lower-case name, while GetIDsOfNames gets the script's own spelling. A
// failed lookup raises and is not cached, so it is asked again next time.
int32_t DispatchObject::dispidOf(std::string_view member) {
    if (member.empty())
        return om::kDispidValue; // the engine's name for the default member
    std::string key = lowerCase(member);
    if (auto it = dispids_.find(key); it != dispids_.end())
        return it->second;
    int32_t id = om::kDispidUnknown;
    om::Hresult hr = target_->GetIDsOfNames(member, id);
    if (!om::succeeded(hr))
        raiseFromResult(hr, {});
    dispids_.emplace(std::move(key), id);
    return id;
}

Value DispatchObject::call(int32_t dispid, om::InvokeFlags kind, std::vector<Value>& args) {
    std::vector<om::Variant> in = toVariants(args);
    om::Variant result;
    om::ErrorInfo info;
    // If Invoke fails, the ErrorInfo it filled carries the object's description and source into
    // the raised error.
    om::Hresult hr = target_->Invoke(dispid, kind, in, &result, &info);
    if (!om::succeeded(hr))
        raiseFromResult(hr, info);
    return fromVariant(result);
}

Value DispatchObject::invoke(BasicVm& vm, std::string_view member, std::vector<Value>& args) {
    int32_t id = dispidOf(member);
    constexpr om::InvokeFlags kind = om::kInvokeMethod | om::kInvokePropertyGet;
    // With no arguments, or for the default member itself, there is nothing to forward, so a
    // single call is made.
    if (args.empty() || id == om::kDispidValue)
        return call(id, kind, args);
    // obj.Items(2) where Items takes no arguments: the arguments go to the default member
    // of what Items returns.
    std::vector<om::Variant> in = toVariants(args);
    om::Variant result;
    om::ErrorInfo info;
    om::Hresult hr = target_->Invoke(id, kind, in, &result, &info);
    // On a bad parameter count the member is called again with no arguments, and the original
    // arguments go to the result's default member: obj.Items(2) becomes obj.Items()(2). If that
    // result is not an object, the first call's error is raised.
    if (hr == om::kBadParamCount) {
        std::vector<Value> none;
        Value inner = call(id, kind, none);
        if (inner.t == VType::Object && inner.h)
            return static_cast<BasicObject*>(inner.h)->invoke(vm, "", args);
        raiseFromResult(hr, info);
    }
    if (!om::succeeded(hr))
        raiseFromResult(hr, info);
    return fromVariant(result);
}

void DispatchObject::assign(BasicVm&, std::string_view member, std::vector<Value>& args,
                            const Value& value) {
    // A property put takes the new value as its last argument, after any index arguments:
    // obj.Cell(1, 2) = x sends (1, 2, x).
    std::vector<Value> all = args;
    all.push_back(value);
    // An object value is stored by reference, as with Set; any other value is stored by value.
    om::InvokeFlags kind =
        value.t == VType::Object ? om::kInvokePropertyPutRef : om::kInvokePropertyPut;
    call(dispidOf(member), kind, all);
}

std::vector<Value> DispatchObject::enumerate(BasicVm&) {
    std::vector<om::Variant> none;
    om::Variant result;
    om::ErrorInfo info;
    om::Hresult hr = target_->Invoke(om::kDispidNewEnum, om::kInvokeMethod | om::kInvokePropertyGet,
                                     none, &result, &info);
    if (!om::succeeded(hr))
        raiseFromResult(
            hr == om::kUnknownName || hr == om::kMemberNotFound ? om::kMemberNotFound : hr, info);
    om::IUnknown* unknown = nullptr;
    // The enumerator may come back as IUnknown or as IDispatch. Either one is asked for
    // IEnumVariant, and anything else raises 438.
    if (auto* u = result.get<om::Ref<om::IUnknown>>())
        unknown = u->get();
    else if (auto* d = result.get<om::Ref<om::IDispatch>>())
        unknown = d->get();
    if (!unknown)
        raise(err::NoSuchMember);
    void* raw = nullptr;
    if (!om::succeeded(unknown->QueryInterface(om::kIidEnumVariant, &raw)) || !raw)
        raise(err::NoSuchMember);
    // adopt takes over the reference that QueryInterface added, so it is released together with
    // enumerator.
    auto enumerator = om::Ref<om::IEnumVariant>::adopt(static_cast<om::IEnumVariant*>(raw));
    // The walk is bounded by the same budget as arrays; the count is given back however the
    // walk ends (the caller's array accounts for the elements again).
    struct Accounted {
        int64_t count = 0;
        // The destructor gives back everything counted so far, including when Next,
        // accountElements or fromVariant throws partway through the walk.
        ~Accounted() { releaseElements(count); }
    } accounted;
    std::vector<Value> items;
    om::Variant item;
    for (;;) {
        om::Hresult step = enumerator->Next(item);
        // kFalse ends the sequence normally; any other failed step raises.
        if (step == om::kFalse)
            break;
        if (!om::succeeded(step))
            raiseFromResult(step, {});
        // Each item is charged before it is stored, so the budget limits how many items a long or
        // endless enumerator can add.
        accountElements(1);
        ++accounted.count;
        items.push_back(fromVariant(item));
    }
    return items;
}

Value wrapDispatch(om::Ref<om::IDispatch> object) {
    // A null reference becomes Nothing instead of an object that wraps nothing.
    if (!object)
        return Value::nothing();
    return Value::heap(VType::Object, new DispatchObject(std::move(object)));
}

om::Ref<om::IDispatch> unwrapDispatch(const Value& value) {
    if (value.t != VType::Object || !value.h)
        return nullptr;
    // Only objects built by wrapDispatch carry an object-model reference; any other script object
    // gives null.
    if (auto* d = dynamic_cast<DispatchObject*>(static_cast<BasicObject*>(value.h)))
        return d->target();
    return nullptr;
}

Value fromVariant(const om::Variant& v) {
    struct Visitor {
        Value operator()(const om::Empty&) const { return Value(); }
        Value operator()(const om::Null&) const { return Value::null(); }
        Value operator()(const om::Missing&) const { return Value::missing(); }
        Value operator()(bool b) const { return Value::boolean(b); }
        Value operator()(int16_t x) const { return Value::integer(x); }
        Value operator()(int32_t x) const { return Value::lng(x); }
        Value operator()(float x) const { return Value::single(x); }
        Value operator()(double x) const { return Value::dbl(x); }
        Value operator()(const om::Currency& c) const { return Value::currency(c.scaled); }
        Value operator()(const om::Date& d) const { return Value::date(d.days); }
        Value operator()(const std::string& s) const {
            // A string longer than maxStringLength raises Out of string space (14) and never
            // enters the script.
            if (s.size() > maxStringLength)
                raise(err::OutOfStringSpace);
            return Value::str(s);
        }
        Value operator()(const om::Ref<om::IDispatch>& d) const { return wrapDispatch(d); }
        Value operator()(const om::Ref<om::IUnknown>& u) const {
            void* raw = nullptr;
            // An IUnknown can be used only if it also answers to IDispatch. The queried reference
            // is adopted so that it is released later.
            if (u && om::succeeded(u->QueryInterface(om::kIidDispatch, &raw)) && raw)
                return wrapDispatch(
                    om::Ref<om::IDispatch>::adopt(static_cast<om::IDispatch*>(raw)));
            raise(err::TypeMismatch);
        }
        Value operator()(const std::shared_ptr<om::VariantArray>& a) const {
            if (!a)
                raise(err::TypeMismatch);
            int64_t n = int64_t(a->items.size());
            // The upper bound is the lower bound plus the count minus one: lower 1 with 3 items
            // gives 1 To 3. No items gives an upper bound one below the lower.
            Bound b{a->lowerBound, int32_t(a->lowerBound + n - 1)};
            static const Program noProgram{};
            // The elements are Variants with no record type, so an empty Program is enough for
            // newArray.
            Value arr = newArray({b}, VType::Empty, -1, false, noProgram);
            auto& obj = static_cast<ArrayObj&>(*arr.h);
            for (size_t i = 0; i < a->items.size(); ++i)
                obj.data[i] = fromVariant(a->items[i]);
            return arr;
        }
    };
    return std::visit(Visitor{}, v.value);
}

om::Variant toVariant(const Value& v) {
    switch (v.t) {
    case VType::Empty:
        return om::Empty{};
    case VType::Null:
        return om::Null{};
    case VType::Missing:
        return om::Missing{};
    case VType::Boolean:
        // Boolean, Integer and Long all live in the integer field i; Integer and Long are narrowed
        // to 16 and 32 bits.
        return v.i != 0;
    case VType::Integer:
        return int16_t(v.i);
    case VType::Long:
        return int32_t(v.i);
    case VType::Single:
        return v.f;
    case VType::Double:
        return v.d;
    case VType::Currency:
        return om::Currency{v.c};
    case VType::Date:
        return om::Date{v.d};
    case VType::String:
        return std::string(v.strView());
    case VType::Object: {
        // Nothing goes out as a null IDispatch reference.
        if (!v.h)
            return om::Ref<om::IDispatch>();
        om::Ref<om::IDispatch> d = unwrapDispatch(v);
        if (!d)
            raise(err::TypeMismatch);
        return d;
    }
    case VType::Array: {
        const ArrayObj& a = asArray(v);
        // Only one-dimensional arrays can be sent; the lower bound travels with the items.
        if (a.bounds.size() != 1)
            raise(err::TypeMismatch);
        auto out = std::make_shared<om::VariantArray>();
        out->lowerBound = a.bounds[0].lower;
        out->items.reserve(a.data.size());
        for (const Value& e : a.data)
            out->items.push_back(toVariant(e));
        return out;
    }
    case VType::RefSlot:
        // A ByRef slot sends the value of the variable it refers to.
        return toVariant(*v.ref);
    default:
        raise(err::TypeMismatch);
    }
}

void raiseFromResult(om::Hresult hr, const om::ErrorInfo& info) {
    auto withText = [&](int number) -> RuntimeError {
        // An empty description makes RuntimeError fall back to the standard text for the number.
        return RuntimeError(number, info.description, info.source);
    };
    switch (hr) {
    case om::kUnknownName:
    case om::kMemberNotFound:
        throw withText(err::NoSuchMember);
    case om::kBadParamCount:
        throw withText(err::WrongArgumentCount);
    case om::kTypeMismatch:
        throw withText(err::TypeMismatch);
    case om::kParamNotOptional:
        throw withText(err::ArgumentNotOptional);
    case om::kInvalidArg:
        throw withText(err::InvalidCall);
    case om::kOutOfMemory:
        throw withText(err::OutOfMemory);
    default:
        break;
    }
    // For kException, a nonzero code the object put in ErrorInfo is used instead of kException
    // itself.
    om::Hresult code = hr == om::kException && info.code != 0 ? info.code : hr;
    // Errors a script raised in an object (0x800A0000 + number) keep their plain number.
    if ((uint32_t(code) & 0xFFFF0000u) == 0x800A0000u)
        throw withText(int(uint32_t(code) & 0xFFFFu));
    // Any other code becomes the error number itself, with "Automation error" when the object gave
    // no description.
    throw RuntimeError(code, info.description.empty() ? "Automation error" : info.description,
                       info.source);
}

} // namespace basic
