/*
 * Creates, resizes, copies and indexes the interpreter's arrays and records. A shared element
 * count keeps all live arrays together under maxArrayElements: makeArray checks the bounds and
 * charges the count, and a CountedArray gives its charge back when it is destroyed. Elements are
 * stored flat in `data`, with the first index varying fastest, as flatIndex computes.
 * destroyHeapObj deletes heap objects through a per-thread queue, so deleting deeply nested values
 * does not deepen the call stack.
 */
#include "basic/Arrays.h"

#include "basic/Convert.h"
#include "basic/Errors.h"

#include <algorithm>
#include <atomic>

namespace basic {

namespace {
// The count is atomic because it is shared by every thread.
std::atomic<int64_t> liveElements{0};

// An ArrayObj that gives its elements back to the budget when it dies.
struct CountedArray : ArrayObj {
    int64_t counted = 0;
    // It gives back exactly the amount that makeArray charged, including zero for an array without
    // dimensions.
    ~CountedArray() override { releaseElements(counted); }
};

CountedArray* makeArray(const std::vector<Bound>& bounds, VType elemType, int record) {
    if (bounds.size() > size_t(maxDimensions))
        raise(err::SubscriptOutOfRange);
    // An array without dimensions holds no elements. For example, bounds 0 To 2 and 1 To 4 give 3
    // * 4 = 12.
    int64_t total = bounds.empty() ? 0 : 1;
    for (const Bound& b : bounds) {
        // An empty range (upper = lower - 1) is allowed: Array() has bounds 0 To -1.
        if (int64_t(b.upper) < int64_t(b.lower) - 1)
            raise(err::SubscriptOutOfRange);
        total *= b.count();
        // The check runs after each dimension, so the product stops as soon as it passes the
        // limit.
        if (total > maxArrayElements)
            raise(err::OutOfMemory);
    }
    // The charge is made before anything is allocated, so a failed charge leaves nothing to undo.
    accountElements(total);
    auto* a = new CountedArray;
    a->counted = total;
    a->bounds = bounds;
    a->elemType = elemType;
    a->recordType = record;
    return a;
}
} // namespace

void destroyHeapObj(HeapObj* h) {
    thread_local std::vector<HeapObj*> pending;
    thread_local bool destroying = false;
    pending.push_back(h);
    // A call made during a delete already under way only queues its object; the outermost call's
    // loop deletes it.
    if (destroying)
        return;
    destroying = true;
    while (!pending.empty()) {
        HeapObj* next = pending.back();
        pending.pop_back();
        delete next;
    }
    destroying = false;
}

void accountElements(int64_t count) {
    // fetch_add returns the old value. For example, with a limit of 100, 90 live elements and a
    // count of 20, the total would be 110, so the 20 is taken back before the error is raised.
    if (liveElements.fetch_add(count) + count > maxArrayElements) {
        liveElements.fetch_sub(count);
        raise(err::OutOfMemory);
    }
}

void releaseElements(int64_t count) {
    liveElements.fetch_sub(count);
}

Value defaultOf(VType type, int record, const Program& program) {
    switch (type) {
    case VType::Boolean:
        return Value::boolean(false);
    case VType::Integer:
        return Value::integer(0);
    case VType::Long:
        return Value::lng(0);
    case VType::Single:
        return Value::single(0);
    case VType::Double:
        return Value::dbl(0);
    case VType::Currency:
        return Value::currency(0);
    case VType::Date:
        return Value::date(0);
    case VType::String:
        return Value::str("");
    case VType::Object:
        return Value::nothing();
    case VType::Record:
        return newRecord(record, program);
    default:
        return Value();
    }
}

Value newRecord(int record, const Program& program) {
    const RecordType& rt = program.records.at(size_t(record));
    auto* r = new RecordObj;
    Value v = Value::heap(VType::Record, r);
    r->typeIndex = record;
    r->fields.reserve(rt.fieldTypes.size());
    for (size_t i = 0; i < rt.fieldTypes.size(); ++i) {
        if (rt.fieldIsArray[i])
            r->fields.push_back(newArray({}, rt.fieldTypes[i], rt.fieldRecords[i], false, program));
        else
            r->fields.push_back(defaultOf(rt.fieldTypes[i], rt.fieldRecords[i], program));
    }
    return v;
}

Value newArray(const std::vector<Bound>& bounds, VType elemType, int record, bool fixedSize,
               const Program& program) {
    CountedArray* a = makeArray(bounds, elemType, record);
    Value v = Value::heap(VType::Array, a);
    a->fixedSize = fixedSize;
    if (a->counted) {
        if (elemType == VType::Record) {
            a->data.reserve(size_t(a->counted));
            for (int64_t i = 0; i < a->counted; ++i)
                a->data.push_back(newRecord(record, program));
        } else {
            a->data.assign(size_t(a->counted), defaultOf(elemType, record, program));
        }
    }
    return v;
}

Value redimArray(const Value& old, const std::vector<Bound>& bounds, VType elemType, int record,
                 bool preserve, const Program& program) {
    // Fixed-size arrays and locked arrays both refuse ReDim.
    if (old.t == VType::Array && static_cast<ArrayObj*>(old.h)->fixedSize)
        raise(err::ArrayLocked);
    if (old.t == VType::Array && static_cast<ArrayObj*>(old.h)->locks)
        raise(err::ArrayLocked);
    // Without Preserve, or when the old value is not an array or has no dimensions, a fresh array
    // is returned and the old contents are dropped.
    if (!preserve || old.t != VType::Array || static_cast<ArrayObj*>(old.h)->bounds.empty())
        return newArray(bounds, elemType, record, false, program);
    const ArrayObj& o = *static_cast<ArrayObj*>(old.h);
    // Only the last dimension may change: the elements before it keep their places, since
    // the last index varies slowest.
    if (o.bounds.size() != bounds.size())
        raise(err::SubscriptOutOfRange);
    for (size_t i = 0; i + 1 < bounds.size(); ++i)
        if (o.bounds[i].lower != bounds[i].lower || o.bounds[i].upper != bounds[i].upper)
            raise(err::SubscriptOutOfRange);
    // The element and record types come from the old array, not from the arguments.
    Value v = newArray(bounds, o.elemType, o.recordType, false, program);
    ArrayObj& n = *static_cast<ArrayObj*>(v.h);
    // Since the last index varies slowest, the kept elements form a prefix. For example, (0 To 1,
    // 0 To 4) holds 10 elements with (i, j) at i + 2j; a ReDim to (0 To 1, 0 To 2) keeps the first
    // 6, which are j = 0 to 2.
    size_t keep = std::min(n.data.size(), o.data.size());
    for (size_t i = 0; i < keep; ++i)
        n.data[i] = o.data[i];
    return v;
}

Value eraseArray(const Value& v, const Program& program) {
    if (v.t != VType::Array)
        raise(err::TypeMismatch);
    const ArrayObj& a = *static_cast<ArrayObj*>(v.h);
    // A fixed-size array keeps its bounds and gets fresh defaults; a dynamic array loses its
    // dimensions.
    if (a.fixedSize)
        return newArray(a.bounds, a.elemType, a.recordType, true, program);
    return newArray({}, a.elemType, a.recordType, false, program);
}

Value deepCopy(const Value& v, int depth) {
    // Arrays nested in arrays this deep can only come from a runaway loop.
    if (depth > 10000)
        raise(err::OutOfStackSpace);
    if (v.t == VType::Array) {
        const ArrayObj& a = *static_cast<ArrayObj*>(v.h);
        // The copy is charged against the element count like any new array.
        CountedArray* n = makeArray(a.bounds, a.elemType, a.recordType);
        Value out = Value::heap(VType::Array, n);
        n->data.reserve(a.data.size());
        for (const Value& e : a.data)
            n->data.push_back((e.t == VType::Array || e.t == VType::Record) ? deepCopy(e, depth + 1)
                                                                            : e);
        return out;
    }
    if (v.t == VType::Record) {
        const RecordObj& r = *static_cast<RecordObj*>(v.h);
        auto* n = new RecordObj;
        Value out = Value::heap(VType::Record, n);
        n->typeIndex = r.typeIndex;
        n->fields.reserve(r.fields.size());
        for (const Value& f : r.fields)
            n->fields.push_back(
                (f.t == VType::Array || f.t == VType::Record) ? deepCopy(f, depth + 1) : f);
        return out;
    }
    return v;
}

size_t flatIndex(const ArrayObj& a, const Value* indexes, int count) {
    if (size_t(count) != a.bounds.size())
        raise(err::SubscriptOutOfRange);
    size_t flat = 0, stride = 1;
    for (int d = 0; d < count; ++d) {
        const Value& iv = indexes[d];
        // Index values of other types go through toLong.
        int64_t i = (iv.t == VType::Long || iv.t == VType::Integer) ? iv.i : toLong(iv);
        const Bound& b = a.bounds[size_t(d)];
        if (i < b.lower || i > b.upper)
            raise(err::SubscriptOutOfRange);
        // For example, bounds (1 To 3, 0 To 4) and index (2, 3) give 1 + 3 * 3 = 10.
        flat += size_t(i - b.lower) * stride;
        stride *= size_t(b.count());
    }
    return flat;
}

ArrayObj& asArray(const Value& v) {
    if (v.t != VType::Array)
        raise(err::TypeMismatch);
    return *static_cast<ArrayObj*>(v.h);
}

} // namespace basic
