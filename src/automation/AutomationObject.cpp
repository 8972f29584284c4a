/*
 * Implements the shared base of the library's scriptable objects and the argument conversions
 * their members use. Each object counts itself in libraryUsage from construction to destruction,
 * and frees itself when Release drops its count to zero. A call first maps a name to a dispid
 * through GetIDsOfNames. Invoke then finds the table entry of that dispid and kind, checks the
 * argument count, pads left-out optional arguments and hands them to the derived invokeMember,
 * turning a thrown AutomationError into kException plus ErrorInfo.
 */
#include "automation/AutomationObject.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <strings.h>

namespace zk::automation {

std::atomic<long>& libraryUsage() {
    static std::atomic<long> usage{0};
    return usage;
}

AutomationObject::AutomationObject(const om::InterfaceInfo& info) : info_(info) {
    ++libraryUsage();
}

AutomationObject::~AutomationObject() {
    --libraryUsage();
}

om::Hresult AutomationObject::QueryInterface(const om::Guid& iid, void** out) {
    if (!out)
        return om::kPointer;
    // Answers IUnknown, IDispatch and the object's own interface id with the same pointer, and
    // counts the reference it hands out.
    if (iid == om::kIidUnknown || iid == om::kIidDispatch || iid == info_.iid) {
        AddRef();
        *out = static_cast<om::IDispatch*>(this);
        return om::kOk;
    }
    *out = nullptr;
    return om::kNoInterface;
}

uint32_t AutomationObject::AddRef() {
    return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t AutomationObject::Release() {
    // acq_rel makes writes that other threads made to the object visible before the last Release
    // deletes it.
    uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

om::Hresult AutomationObject::GetIDsOfNames(std::string_view name, int32_t& dispid) {
    for (const om::MemberInfo& m : info_.members) {
        // Lengths are compared first, so strncasecmp over name.size() matches whole names only,
        // without regard to case: "taskname" finds "TaskName", while "Task" does not.
        if (m.name.size() == name.size() &&
            strncasecmp(m.name.data(), name.data(), name.size()) == 0) {
            dispid = m.dispid;
            return om::kOk;
        }
    }
    dispid = om::kDispidUnknown;
    return om::kUnknownName;
}

om::Hresult AutomationObject::Invoke(int32_t dispid, om::InvokeFlags kind,
                                     std::vector<om::Variant>& args, om::Variant* result,
                                     om::ErrorInfo* error) {
    const om::MemberInfo* member = nullptr;
    bool named = false;
    for (const om::MemberInfo& m : info_.members) {
        if (m.dispid != dispid)
            continue;
        // named records that the dispid exists even when none of its entries allows this kind, so
        // a call of a kind the member lacks gives kMemberNotFound, while an unknown dispid gives
        // kUnknownName.
        named = true;
        if (m.kind & kind) {
            member = &m;
            break;
        }
    }
    if (!member)
        return named ? om::kMemberNotFound : om::kUnknownName;
    size_t required = 0;
    for (const om::ParamInfo& p : member->params)
        required += p.optional ? 0 : 1;
    // For a member with parameters (a, optional b), required is 1: zero or three arguments give
    // kBadParamCount, and one argument is padded with Missing to two.
    if (args.size() < required || args.size() > member->params.size())
        return om::kBadParamCount;
    // Pads a copy, so the caller's argument vector keeps its size.
    std::vector<om::Variant> given = args;
    given.resize(member->params.size(), om::Missing{});
    om::Variant value;
    try {
        invokeMember(*member, given, value);
    } catch (const AutomationError& e) {
        if (error) {
            error->code = e.code;
            error->source = info_.name;
            error->description = e.description;
        }
        return om::kException;
    }
    if (result)
        *result = std::move(value);
    return om::kOk;
}

namespace {

std::string numberText(double d) {
    // Whole values below 1e15 print without a decimal point, so 3.0 gives "3"; other values use up
    // to 15 significant digits, so 0.1 gives "0.1".
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
        return std::to_string(int64_t(d));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

} // namespace

std::string textOf(const om::Variant& v) {
    if (auto* s = v.get<std::string>())
        return *s;
    if (v.is<om::Empty>() || v.is<om::Missing>())
        return {};
    if (auto* b = v.get<bool>())
        return *b ? "True" : "False";
    if (auto* i = v.get<int16_t>())
        return std::to_string(*i);
    if (auto* l = v.get<int32_t>())
        return std::to_string(*l);
    if (auto* f = v.get<float>())
        return numberText(double(*f));
    if (auto* d = v.get<double>())
        return numberText(*d);
    // Currency holds the amount times 10000, so scaled 12345 reads as "1.2345".
    if (auto* c = v.get<om::Currency>())
        return numberText(double(c->scaled) / 10000.0);
    throw AutomationError{om::kUnexpected, "Could not convert variant to text"};
}

int32_t longOf(const om::Variant& v) {
    if (v.is<om::Empty>() || v.is<om::Missing>())
        return 0;
    if (auto* b = v.get<bool>())
        return *b ? -1 : 0;
    if (auto* i = v.get<int16_t>())
        return *i;
    if (auto* l = v.get<int32_t>())
        return *l;
    double d = 0;
    bool numeric = false;
    if (auto* f = v.get<float>())
        d = *f, numeric = true;
    else if (auto* dd = v.get<double>())
        d = *dd, numeric = true;
    else if (auto* c = v.get<om::Currency>())
        d = double(c->scaled) / 10000.0, numeric = true;
    else if (auto* s = v.get<std::string>()) {
        int32_t n = 0;
        auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), n);
        // A string converts only when all of it is an optional minus and digits that fit in 32
        // bits: "12" gives 12, while "12a", " 12" and "" fall through to the error.
        if (ec == std::errc() && end == s->data() + s->size() && !s->empty())
            return n;
    }
    // Float, double and currency values round to the nearest whole number under the current
    // rounding mode (2.5 gives 2 under the default) and must lie in the int32 range. NaN and
    // infinities fail.
    if (numeric && std::isfinite(d) && d >= -2147483648.0 && d <= 2147483647.0)
        return int32_t(std::nearbyint(d));
    throw AutomationError{om::kUnexpected, "Could not convert variant to a whole number"};
}

} // namespace zk::automation
