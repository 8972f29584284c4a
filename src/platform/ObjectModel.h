#pragma once
// The object model that scripts and other programs use to reach automation objects: reference-
// counted objects, late binding by member name to a dispatch id, calls as method, property get
// or property put with Variant arguments and results, errors with a number and a description,
// class factories and type information. The automation library implements its objects on it;
// the BASIC engine calls any object through it.
//
// Result codes keep the customary 32-bit values, so that a script's Err.Number and a caller's
// checks mean the same everywhere.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zk::om {

using Hresult = int32_t;

inline constexpr Hresult kOk = 0;
inline constexpr Hresult kFalse = 1;
inline constexpr Hresult kUnexpected = int32_t(0x8000FFFF);       // E_UNEXPECTED
inline constexpr Hresult kNotImplemented = int32_t(0x80004001);   // E_NOTIMPL
inline constexpr Hresult kNoInterface = int32_t(0x80004002);      // E_NOINTERFACE
inline constexpr Hresult kPointer = int32_t(0x80004003);          // E_POINTER
inline constexpr Hresult kFail = int32_t(0x80004005);             // E_FAIL
inline constexpr Hresult kOutOfMemory = int32_t(0x8007000E);      // E_OUTOFMEMORY
inline constexpr Hresult kInvalidArg = int32_t(0x80070057);       // E_INVALIDARG
inline constexpr Hresult kUnknownName = int32_t(0x80020006);      // DISP_E_UNKNOWNNAME
inline constexpr Hresult kMemberNotFound = int32_t(0x80020003);   // DISP_E_MEMBERNOTFOUND
inline constexpr Hresult kBadParamCount = int32_t(0x8002000E);    // DISP_E_BADPARAMCOUNT
inline constexpr Hresult kTypeMismatch = int32_t(0x80020005);     // DISP_E_TYPEMISMATCH
inline constexpr Hresult kParamNotOptional = int32_t(0x8002000F); // DISP_E_PARAMNOTOPTIONAL
inline constexpr Hresult kException = int32_t(0x80020009);        // DISP_E_EXCEPTION: see ErrorInfo
inline constexpr Hresult kClassNotAvailable = int32_t(0x80040111);  // CLASS_E_CLASSNOTAVAILABLE
inline constexpr Hresult kClassNotRegistered = int32_t(0x80040154); // REGDB_E_CLASSNOTREG
inline constexpr Hresult kInvalidProgId = int32_t(0x800401F3);      // CO_E_CLASSSTRING
inline constexpr Hresult kDllNotFound = int32_t(0x800401F8);        // CO_E_DLLNOTFOUND

constexpr bool succeeded(Hresult hr) {
    return hr >= 0;
}

// A class or interface identifier. Text form: "{1136E491-2285-11D2-B65D-00A0C9B805AB}".
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    static std::optional<Guid> parse(std::string_view text); // braces optional, any case
    std::string text() const;                                // upper case, with braces
    friend bool operator==(const Guid&, const Guid&) = default;
};

inline std::optional<Guid> Guid::parse(std::string_view t) {
    if (t.size() == 38 && t.front() == '{' && t.back() == '}')
        t = t.substr(1, 36);
    if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-')
        return std::nullopt;
    auto hex = [&](size_t pos, size_t n, uint64_t& out) {
        out = 0;
        for (size_t i = pos; i < pos + n; ++i) {
            char c = t[i];
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0)
                return false;
            out = out * 16 + uint64_t(d);
        }
        return true;
    };
    Guid g;
    uint64_t v = 0;
    if (!hex(0, 8, v))
        return std::nullopt;
    g.data1 = uint32_t(v);
    if (!hex(9, 4, v))
        return std::nullopt;
    g.data2 = uint16_t(v);
    if (!hex(14, 4, v))
        return std::nullopt;
    g.data3 = uint16_t(v);
    const size_t bytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!hex(bytePos[i], 2, v))
            return std::nullopt;
        g.data4[i] = uint8_t(v);
    }
    return g;
}

inline std::string Guid::text() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "{";
    auto put = [&](uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            s += digits[(v >> (4 * i)) & 0xF];
    };
    put(data1, 8);
    s += '-';
    put(data2, 4);
    s += '-';
    put(data3, 4);
    s += '-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            s += '-';
        put(data4[i], 2);
    }
    return s + "}";
}

// The base of every object: interface queries and the reference count. A new object starts
// with a count of 1 held by its creator.
class IUnknown {
public:
    virtual Hresult QueryInterface(const Guid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IUnknown() = default; // objects are freed by Release, never deleted by users
};

// A counted reference: holds one count for as long as it lives.
template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes over a count the caller already holds (a fresh object, an out parameter).
    static Ref adopt(T* p) {
        Ref r;
        r.p_ = p;
        return r;
    }
    // Adds a count of its own.
    static Ref share(T* p) {
        if (p)
            p->AddRef();
        return adopt(p);
    }
    Ref(const Ref& o) : p_(o.p_) {
        if (p_)
            p_->AddRef();
    }
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Ref() {
        if (p_)
            p_->Release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    T* detach() { return std::exchange(p_, nullptr); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }

private:
    T* p_ = nullptr;
};

class IDispatch;

// Money as a whole number of ten-thousandths.
struct Currency {
    int64_t scaled = 0;
    friend bool operator==(const Currency&, const Currency&) = default;
};
// A date and time as days since 30 December 1899, the time of day as the fraction.
struct Date {
    double days = 0;
    friend bool operator==(const Date&, const Date&) = default;
};
struct Empty {
    friend bool operator==(const Empty&, const Empty&) = default;
};
struct Null {
    friend bool operator==(const Null&, const Null&) = default;
};
// An optional argument that the caller left out.
struct Missing {
    friend bool operator==(const Missing&, const Missing&) = default;
};

struct Variant;
// A one-dimensional array of Variants with its lower bound.
struct VariantArray {
    int32_t lowerBound = 0;
    std::vector<Variant> items;
};

// The value of an argument, result or property. Strings are UTF-8.
struct Variant {
    std::variant<Empty, Null, Missing, bool, int16_t, int32_t, float, double, Currency, Date,
                 std::string, Ref<IDispatch>, Ref<IUnknown>, std::shared_ptr<VariantArray>>
        value;

    Variant() = default;
    template <class T>
    requires std::is_constructible_v<decltype(value), T&&> Variant(T&& v)
        : value(std::forward<T>(v)) {}
    Variant(const char* s) : value(std::string(s)) {}

    template <class T> bool is() const { return std::holds_alternative<T>(value); }
    template <class T> const T* get() const { return std::get_if<T>(&value); }
};

// The description of a failure, filled by Invoke when it returns kException (and by any
// member that fails with a result code of its own, when it has more to say).
struct ErrorInfo {
    Hresult code = 0;
    std::string source;
    std::string description;
};

// How a member is called; a caller that cannot tell a method from a property read passes
// kInvokeMethod | kInvokePropertyGet.
using InvokeFlags = uint16_t;
inline constexpr InvokeFlags kInvokeMethod = 1;
inline constexpr InvokeFlags kInvokePropertyGet = 2;
inline constexpr InvokeFlags kInvokePropertyPut = 4;
inline constexpr InvokeFlags kInvokePropertyPutRef = 8;

inline constexpr int32_t kDispidValue = 0;    // the default member
inline constexpr int32_t kDispidUnknown = -1; // no member of that name
inline constexpr int32_t kDispidNewEnum = -4; // the object's enumerator (IUnknown answering
                                              // IEnumVariant), for For Each

// Type information, read by the BASIC engine and by object browsers.
enum class VarType : uint8_t {
    Empty,
    Null,
    Boolean,
    Integer,
    Long,
    Single,
    Double,
    Currency,
    Date,
    String,
    Object,
    Variant,
    Void
};

struct ParamInfo {
    std::string name;
    VarType type = VarType::Variant;
    bool optional = false;
};

struct MemberInfo {
    std::string name;
    int32_t dispid = 0;
    InvokeFlags kind = kInvokeMethod;
    VarType result = VarType::Void;
    std::vector<ParamInfo> params;
    std::string help;
};

struct InterfaceInfo {
    std::string name;
    Guid iid;
    std::string help;
    std::vector<MemberInfo> members; // in the order of the interface's table
};

struct ClassInfo {
    std::string name;
    Guid clsid;
    std::string help;
    const InterfaceInfo* defaultInterface = nullptr;
};

struct TypeLibraryInfo {
    std::string name;
    Guid libid;
    std::string help;
    uint16_t majorVersion = 1;
    uint16_t minorVersion = 0;
    uint32_t locale = 0x409;
    std::vector<const InterfaceInfo*> interfaces;
    std::vector<const ClassInfo*> classes;
};

// Late binding. Arguments are given in call order (first argument first); a property put has
// the new value as its last argument.
class IDispatch : public IUnknown {
public:
    // The type information of the object's default interface, or nullptr when it has none.
    // Owned by the object's library; valid while the object lives.
    virtual const InterfaceInfo* GetTypeInfo() = 0;
    // The dispatch id of a member name (compared without regard to case); kUnknownName when
    // the object has no member of that name.
    virtual Hresult GetIDsOfNames(std::string_view name, int32_t& dispid) = 0;
    virtual Hresult Invoke(int32_t dispid, InvokeFlags kind, std::vector<Variant>& args,
                           Variant* result, ErrorInfo* error) = 0;
};

// What For Each walks: the object that the kDispidNewEnum member returns answers this.
class IEnumVariant : public IUnknown {
public:
    // The next element into `item`: kOk, or kFalse when there is none left.
    virtual Hresult Next(Variant& item) = 0;
    virtual Hresult Reset() = 0;
};

class IClassFactory : public IUnknown {
public:
    // A new object of the factory's class, answering `iid`.
    virtual Hresult CreateInstance(const Guid& iid, void** out) = 0;
    // Keeps the library loaded while locked.
    virtual Hresult LockServer(bool lock) = 0;
};

// Creating objects of registered classes (the library found through the store, loaded, its
// factory asked). The automation library implements it; scripts reach it through CreateObject.
class ObjectCreator {
public:
    virtual ~ObjectCreator() = default;
    // `classId` is a ProgID ("ZKOLE.Task") or a class identifier in braces.
    virtual Hresult create(std::string_view classId, Ref<IDispatch>& out, std::string& error) = 0;
};

// Identifiers every object model knows.
inline const Guid kIidUnknown = *Guid::parse("{00000000-0000-0000-C000-000000000046}");
inline const Guid kIidDispatch = *Guid::parse("{00020400-0000-0000-C000-000000000046}");
inline const Guid kIidEnumVariant = *Guid::parse("{00020404-0000-0000-C000-000000000046}");
inline const Guid kIidClassFactory = *Guid::parse("{00000001-0000-0000-C000-000000000046}");

} // namespace zk::om
