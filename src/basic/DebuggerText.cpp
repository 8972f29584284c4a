// Values and types as the debugger's locals and watch windows show them.

#include "basic/Convert.h"
#include "basic/Debugger.h"

namespace basic {

namespace {

// The variable a ByRef parameter refers to; the value itself otherwise.
const Value* target(const Value& v) {
    if (v.t == VType::RefSlot)
        return v.ref;
    if (v.t == VType::RefElem) {
        if (v.pad == 0) {
            const auto* a = static_cast<const ArrayObj*>(v.h);
            return v.extra < a->data.size() ? &a->data[v.extra] : nullptr;
        }
        const auto* r = static_cast<const RecordObj*>(v.h);
        return v.extra < r->fields.size() ? &r->fields[v.extra] : nullptr;
    }
    return &v;
}

} // namespace

std::string describeType(const Program& program, const Value& value, bool declaredVariant) {
    const Value* v = target(value);
    if (!v)
        return "Empty";
    if (declaredVariant && v->t != VType::Array && v->t != VType::Record)
        return "Variant/" + describeType(program, *v, false);
    if (v->t == VType::Array) {
        const auto& a = *static_cast<const ArrayObj*>(v->h);
        if (a.elemType == VType::Record && a.recordType >= 0)
            return program.records[size_t(a.recordType)].name + "()";
        if (a.elemType == VType::Empty)
            return "Variant()";
        return std::string(typeName(Value::tagged(a.elemType))) + "()";
    }
    if (v->t == VType::Record)
        return program.records[size_t(static_cast<const RecordObj*>(v->h)->typeIndex)].name;
    if (v->t == VType::Object && v->h)
        return static_cast<const BasicObject*>(v->h)->typeName();
    if (v->t == VType::Missing)
        return "Error";
    return typeName(*v);
}

std::string describeValue(const Program& program, const Value& value) {
    const Value* v = target(value);
    if (!v)
        return "<out of range>";
    switch (v->t) {
    case VType::Empty:
        return "Empty";
    case VType::Null:
        return "Null";
    case VType::Missing:
        return "Missing";
    case VType::String:
        return "\"" + std::string(v->strView()) + "\"";
    case VType::Date:
        return "#" + toStr(*v) + "#";
    case VType::Object:
        return v->h ? describeType(program, *v) : "Nothing";
    case VType::Array: {
        const auto* arr = static_cast<const ArrayObj*>(v->h);
        if (!arr || arr->bounds.empty())
            return "()";
        const ArrayObj& a = *arr;
        std::string s = "(";
        for (size_t i = 0; i < a.bounds.size(); ++i) {
            if (i)
                s += ", ";
            s += std::to_string(a.bounds[i].lower) + " To " + std::to_string(a.bounds[i].upper);
        }
        return s + ")";
    }
    case VType::Record:
        return describeType(program, *v);
    default:
        return toStr(*v);
    }
}

} // namespace basic
