#pragma once
// The Variant: one tagged 16-byte value used for every BASIC value on the VM stack, in
// variables and in arrays. Typed variables keep the tag of their declared type, so typed
// opcodes can read the payload without checking; heap payloads (strings, arrays, records,
// objects) are reference counted and shared until written.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace basic {

// Heap tags come last so that "needs reference counting" is one comparison.
enum class VType : uint8_t {
    Empty,
    Null,
    Boolean,
    Integer,
    Long,
    Single,
    Double,
    Currency,
    Date,
    Missing, // an Optional argument the caller left out
    RefSlot, // ByRef parameter: points at the caller's variable
    String,
    Object,
    Array,
    Record,
    RefElem, // ByRef parameter: element of an array or field of a record
};

constexpr bool isHeapType(VType t) {
    return t >= VType::String;
}

struct HeapObj {
    uint32_t refs = 0;
    virtual ~HeapObj() = default;
};

inline void retain(HeapObj* h) {
    if (h)
        ++h->refs;
}
// Frees an object whose last reference went away. Objects freed while another is being
// freed wait in a list, so that long chains (an array inside an array inside ...) are freed
// in a loop rather than by recursion that could exhaust the stack.
void destroyHeapObj(HeapObj* h);

inline void release(HeapObj* h) {
    if (h && --h->refs == 0)
        destroyHeapObj(h);
}

struct Value {
    VType t = VType::Empty;
    uint8_t aux = 0;  // RefSlot/RefElem: declared type of the target (VType), or Empty for Variant
    uint16_t pad = 0; // RefElem: 0 array element, 1 record field
    uint32_t extra = 0; // RefElem: index of the element or field
    union {
        int32_t i;
        int64_t c; // Currency: value times 10000
        double d;  // Double, Date
        float f;
        HeapObj* h;
        Value* ref;
    };

    Value() : c(0) {} // all 8 payload bytes: a tagged heap type reads a null pointer
    // Copies and moves are a 16-byte copy unless a heap payload needs counting: the fast path
    // stays small enough to inline everywhere, the counting path is out of line.
    Value(const Value& o) {
        copyBits(o);
        if (isHeapType(t))
            retain(h);
    }
    Value(Value&& o) noexcept {
        copyBits(o);
        o.t = VType::Empty;
    }
    Value& operator=(const Value& o) {
        if (isHeapType(o.t) || isHeapType(t))
            return assignCounted(o);
        copyBits(o);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (isHeapType(t)) [[unlikely]]
            return moveCounted(o);
        copyBits(o);
        o.t = VType::Empty;
        return *this;
    }
    ~Value() {
        if (isHeapType(t))
            release(h);
    }

    static Value null() { return tagged(VType::Null); }
    static Value missing() { return tagged(VType::Missing); }
    static Value boolean(bool b) {
        Value v = tagged(VType::Boolean);
        v.i = b ? -1 : 0;
        return v;
    }
    static Value integer(int32_t x) {
        Value v = tagged(VType::Integer);
        v.i = x;
        return v;
    }
    static Value lng(int32_t x) {
        Value v = tagged(VType::Long);
        v.i = x;
        return v;
    }
    static Value single(float x) {
        Value v = tagged(VType::Single);
        v.d = 0;
        v.f = x;
        return v;
    }
    static Value dbl(double x) {
        Value v = tagged(VType::Double);
        v.d = x;
        return v;
    }
    static Value currency(int64_t scaled) {
        Value v = tagged(VType::Currency);
        v.c = scaled;
        return v;
    }
    static Value date(double x) {
        Value v = tagged(VType::Date);
        v.d = x;
        return v;
    }
    static Value str(std::string s);
    static Value heap(VType t, HeapObj* h) {
        Value v = tagged(t);
        v.h = h;
        retain(h);
        return v;
    }
    static Value nothing() { return heap(VType::Object, nullptr); }
    static Value tagged(VType t) {
        Value v;
        v.t = t;
        return v;
    }

    bool isString() const { return t == VType::String; }
    void copyBits(const Value& o) { std::memcpy(static_cast<void*>(this), &o, sizeof(Value)); }
    Value& assignCounted(const Value& o);
    Value& moveCounted(Value& o) noexcept;
    bool isNumericTag() const { return t >= VType::Boolean && t <= VType::Date; }
    // The text of a String value (empty strings have no heap object).
    std::string_view strView() const;
};

static_assert(sizeof(Value) == 16, "Value is two machine words");

struct StrObj : HeapObj {
    std::string s;
    explicit StrObj(std::string text) : s(std::move(text)) {}
};

// Out of line: only taken when a reference count changes.
[[gnu::noinline]] inline Value& Value::assignCounted(const Value& o) {
    if (isHeapType(o.t))
        retain(o.h);
    HeapObj* old = isHeapType(t) ? h : nullptr;
    copyBits(o);
    release(old);
    return *this;
}

[[gnu::noinline]] inline Value& Value::moveCounted(Value& o) noexcept {
    if (this != &o) {
        HeapObj* old = h;
        copyBits(o);
        o.t = VType::Empty;
        release(old);
    }
    return *this;
}

inline Value Value::str(std::string s) {
    if (s.empty())
        return heap(VType::String, nullptr);
    return heap(VType::String, new StrObj(std::move(s)));
}
inline std::string_view Value::strView() const {
    return h ? std::string_view(static_cast<StrObj*>(h)->s) : std::string_view();
}

struct Bound {
    int32_t lower = 0;
    int32_t upper = -1;
    int64_t count() const { return int64_t(upper) - lower + 1; }
};

// Arrays store their elements column-major (first index varies fastest), the order in which
// For Each visits them. `elemType` is the declared element type (Empty for Variant).
struct ArrayObj : HeapObj {
    std::vector<Bound> bounds;
    std::vector<Value> data;
    VType elemType = VType::Empty;
    int recordType = -1; // user-defined element type, or -1
    bool fixedSize = false;
    uint32_t locks = 0; // For Each in progress or a ByRef element outstanding
};

// A value of a user-defined type: its fields in declaration order.
struct RecordObj : HeapObj {
    int typeIndex = -1;
    std::vector<Value> fields;
};

class BasicVm;

// A late-bound object that scripts call by member name. The runtime library and the
// automation objects derive from it; Value holds it under VType::Object.
class BasicObject : public HeapObj {
public:
    virtual std::string typeName() const = 0;
    // Property read or method call with arguments; throws RuntimeError (438) when unknown.
    virtual Value invoke(BasicVm& vm, std::string_view member, std::vector<Value>& args) = 0;
    // Property assignment.
    virtual void assign(BasicVm& vm, std::string_view member, std::vector<Value>& args,
                        const Value& value) = 0;
    // The elements that For Each visits; objects that cannot be enumerated raise 438.
    virtual std::vector<Value> enumerate(BasicVm& vm);
    // What Is compares: two script values for one object (wrappers of the same outside
    // object) are the same object.
    virtual const void* identity() const { return this; }
};

} // namespace basic
