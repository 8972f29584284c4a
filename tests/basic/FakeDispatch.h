/*
 * Counted gives each test object a reference count that starts at one, answers QueryInterface for
 * IUnknown plus whatever a subclass's answers() accepts, and keeps a tally in liveObjects that
 * rises on construction and falls on deletion. Dispatch adds a member table, filled by member() in
 * each constructor, with case-insensitive lookup from name to dispid and type info named "I" plus
 * the class name. Collection and Widget implement Invoke as a switch on the dispid. Each case
 * checks the put and putRef flags and the argument count, and fills ErrorInfo when it returns
 * kException. Enumerator walks a snapshot of a Collection's items, and Creator builds Widgets and
 * Collections by class id for the engine's object creation.
 */
#pragma once
// A test double for the object model: counted objects with properties, methods of several
// arguments, a default member, a collection with Count, Item and an enumerator, and members
// that fail with an ErrorInfo. Every object counts itself in `liveObjects`, so that tests can
// check that scripts give back every reference they took.

#include "platform/ObjectModel.h"

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

namespace om = zk::om;

// Every Counted constructor raises this and its destructor lowers it. It is inline, so all test
// files share one tally; tests reset it to zero before each case and compare it afterwards.
inline int liveObjects = 0;

// Converts the numeric and text variants that the doubles receive to long. Doubles are truncated,
// so 2.9 gives 2, and text goes through std::stol, so "3" gives 3. Any other kind, including
// Missing and Empty, gives 0.
inline long asLong(const om::Variant& v) {
    if (auto* x = v.get<int16_t>())
        return *x;
    if (auto* x = v.get<int32_t>())
        return *x;
    if (auto* x = v.get<double>())
        return long(*x);
    if (auto* x = v.get<std::string>())
        return std::stol(*x);
    return 0;
}

// Renders an argument for Join and for error text. Markers name the kinds that are not text, and
// numbers go through asLong, so Join(1, "a", , 3) yields "1,a,<missing>,3".
inline std::string asText(const om::Variant& v) {
    if (auto* s = v.get<std::string>())
        return *s;
    if (v.is<om::Missing>())
        return "<missing>";
    if (v.is<om::Empty>())
        return "<empty>";
    if (v.is<om::Ref<om::IDispatch>>())
        return "<object>";
    return std::to_string(asLong(v));
}

// The counting, interface queries and name lookup that every double shares.
template <class Interface> class Counted : public Interface {
public:
    Counted() { ++liveObjects; }
    // Every double answers IUnknown, and any other interface depends on the subclass's answers().
    // A successful query adds a reference that the caller must release; a refused one sets *out to
    // null.
    om::Hresult QueryInterface(const om::Guid& iid, void** out) override {
        if (iid == om::kIidUnknown || answers(iid)) {
            this->AddRef();
            *out = this;
            return om::kOk;
        }
        *out = nullptr;
        return om::kNoInterface;
    }
    uint32_t AddRef() override { return ++refs_; }
    // The object is deleted when the last reference goes. The destructor is protected for this
    // reason: objects end only through Release.
    uint32_t Release() override {
        uint32_t left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ~Counted() override { --liveObjects; }
    virtual bool answers(const om::Guid& iid) const = 0;

private:
    // Starts at one because the creator holds the first reference. The code in this document hands
    // that reference to Ref::adopt rather than adding another.
    uint32_t refs_ = 1;
};

class Dispatch : public Counted<om::IDispatch> {
public:
    explicit Dispatch(std::string className) { info_.name = "I" + className; }
    const om::InterfaceInfo* GetTypeInfo() override { return &info_; }
    // A linear search that ignores case, so w.NAME and w.name both reach dispid 1. An unknown name
    // sets kDispidUnknown and returns kUnknownName, which the object tests see as error 438.
    om::Hresult GetIDsOfNames(std::string_view name, int32_t& dispid) override {
        for (const om::MemberInfo& m : info_.members)
            if (equalNoCase(m.name, name)) {
                dispid = m.dispid;
                return om::kOk;
            }
        dispid = om::kDispidUnknown;
        return om::kUnknownName;
    }

protected:
    om::InterfaceInfo info_;

    // Registers a member under a dispid with the flags it allows; the three trailing MemberInfo
    // fields are left value-initialized.
    void member(std::string name, int32_t dispid, om::InvokeFlags kind) {
        info_.members.push_back(om::MemberInfo{std::move(name), dispid, kind, {}, {}, {}});
    }
    bool answers(const om::Guid& iid) const override { return iid == om::kIidDispatch; }

private:
    // Lengths are compared first, so the loop never reads past the shorter name. Each byte is cast
    // to unsigned char before tolower, because passing a negative char to it is undefined.
    static bool equalNoCase(std::string_view a, std::string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) !=
                std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    }
};

constexpr om::InvokeFlags kGet = om::kInvokePropertyGet;
constexpr om::InvokeFlags kPut = om::kInvokePropertyPut;
constexpr om::InvokeFlags kPutRef = om::kInvokePropertyPutRef;
constexpr om::InvokeFlags kMethod = om::kInvokeMethod;

// Walks a copy of a collection's items.
class Enumerator : public Counted<om::IEnumVariant> {
public:
    // Takes its own copy of the items, so Add calls made during a For Each do not change what the
    // walk yields.
    explicit Enumerator(std::vector<om::Variant> items) : items_(std::move(items)) {}
    // Yields items in order starting from next_. Past the end it returns kFalse and leaves item
    // untouched, which ends the walk; Reset starts again from the first item.
    om::Hresult Next(om::Variant& item) override {
        if (next_ >= items_.size())
            return om::kFalse;
        item = items_[next_++];
        return om::kOk;
    }
    om::Hresult Reset() override {
        next_ = 0;
        return om::kOk;
    }

protected:
    bool answers(const om::Guid& iid) const override { return iid == om::kIidEnumVariant; }

private:
    std::vector<om::Variant> items_;
    size_t next_ = 0;
};

// Count, Item(index) as the default member, Add(value) and the enumerator.
class Collection : public Dispatch {
public:
    std::vector<om::Variant> items;

    Collection() : Dispatch("Items") {
        member("Item", om::kDispidValue, kGet);
        member("Count", 1, kGet);
        member("Add", 2, kMethod);
        member("_NewEnum", om::kDispidNewEnum, kGet);
    }
    om::Hresult Invoke(int32_t id, om::InvokeFlags kind, std::vector<om::Variant>& args,
                       om::Variant* result, om::ErrorInfo* error) override {
        // The collection has no writable members, so any assignment, such as c(1) = 5, fails with
        // kMemberNotFound, which the scripts see as 438.
        if (kind & (kPut | kPutRef))
            return om::kMemberNotFound;
        switch (id) {
        // Item is one-based: with three items, only indexes 1 to 3 are valid. Index 9 fills
        // ErrorInfo and returns kException, which the scripts see as error 9 with "No item 9".
        case om::kDispidValue: {
            if (args.size() != 1)
                return om::kBadParamCount;
            long i = asLong(args[0]);
            if (i < 1 || size_t(i) > items.size()) {
                error->code = int32_t(0x800A0009); // the language's Subscript out of range
                error->source = "Items";
                error->description = "No item " + std::to_string(i);
                return om::kException;
            }
            *result = items[size_t(i - 1)];
            return om::kOk;
        }
        case 1:
            *result = int32_t(items.size());
            return om::kOk;
        // Stores a copy of the argument as given, objects included, so the collection can gather
        // Widgets for a later For Each.
        case 2:
            if (args.size() != 1)
                return om::kBadParamCount;
            items.push_back(args[0]);
            return om::kOk;
        // Each _NewEnum call makes a fresh enumerator over the current items. adopt takes over the
        // reference that its constructor counted.
        case om::kDispidNewEnum: {
            auto* e = new Enumerator(items);
            *result = om::Ref<om::IUnknown>::adopt(e);
            return om::kOk;
        }
        default:
            return om::kMemberNotFound;
        }
    }
};

// A widget: Value (the default member), Name, Join(any arguments), Add(a, b), Child, Take(obj),
// Items, Steps(i) (an indexed property), Fail(number, text) and Crash.
class Widget : public Dispatch {
public:
    std::string name = "widget";
    // The default member's value, read wherever a script needs a value from the object; for
    // example, w + 1 gives 43.
    om::Variant value = int32_t(42);
    // Backs the indexed Steps property; any index never assigned reads as "step N" instead.
    std::map<long, om::Variant> steps;

    Widget() : Dispatch("Widget") {
        member("Value", om::kDispidValue, kGet | kPut);
        member("Name", 1, kGet | kPut);
        member("Join", 2, kMethod);
        member("Add", 3, kMethod);
        member("Child", 4, kGet | kPutRef);
        member("Take", 5, kMethod);
        member("Items", 6, kGet);
        member("Steps", 7, kGet | kPut);
        member("Fail", 8, kMethod);
        member("Crash", 9, kMethod);
    }
    ~Widget() override = default;

    om::Hresult Invoke(int32_t id, om::InvokeFlags kind, std::vector<om::Variant>& args,
                       om::Variant* result, om::ErrorInfo* error) override {
        bool put = kind & kPut, putRef = kind & kPutRef;
        switch (id) {
        // For a put, the assigned value arrives as the last argument, so w.Value = 7 stores
        // args.back(). A get takes no arguments.
        case om::kDispidValue:
            if (put) {
                value = args.back();
                return om::kOk;
            }
            if (!args.empty())
                return om::kBadParamCount;
            *result = value;
            return om::kOk;
        // Name accepts only plain assignment of a value that is not an object. Set w.Name = w is
        // refused as an unknown member, and an object argument is refused as a type mismatch.
        case 1:
            if (putRef)
                return om::kMemberNotFound;
            if (put) {
                if (args.size() != 1 || args[0].is<om::Ref<om::IDispatch>>())
                    return om::kTypeMismatch;
                name = asText(args[0]);
                return om::kOk;
            }
            if (!args.empty())
                return om::kBadParamCount;
            *result = name;
            return om::kOk;
        // Join accepts any number of arguments, including none, and joins their text with commas.
        case 2: {
            std::string text;
            for (size_t i = 0; i < args.size(); ++i)
                text += (i ? "," : "") + asText(args[i]);
            *result = text;
            return om::kOk;
        }
        // Add needs exactly two arguments. A missing second one gives kParamNotOptional (449 in
        // the scripts), and text in either gives kTypeMismatch (13). Otherwise it returns the sum,
        // so Add(2, 3) gives 5.
        case 3:
            if (args.size() != 2)
                return om::kBadParamCount;
            if (args[1].is<om::Missing>())
                return om::kParamNotOptional;
            if (args[0].is<std::string>() || args[1].is<std::string>())
                return om::kTypeMismatch;
            *result = int32_t(asLong(args[0]) + asLong(args[1]));
            return om::kOk;
        // Child can be set only with Set; a plain assignment such as w.Child = 3 is refused.
        // Reading it creates a Widget once and then returns that same object, so a.Child Is
        // a.Child is True, and chains like w.Child.Child build new levels.
        case 4:
            if (putRef) {
                auto* d = args.back().get<om::Ref<om::IDispatch>>();
                if (!d)
                    return om::kTypeMismatch;
                child_ = *d;
                return om::kOk;
            }
            if (put)
                return om::kMemberNotFound;
            if (!child_)
                child_ = om::Ref<om::IDispatch>::adopt(new Widget);
            *result = child_;
            return om::kOk;
        // Reads the Name of the given object through that object's own GetIDsOfNames and Invoke.
        // Result and error pass straight through, so the other object's failures reach the caller.
        case 5: {
            auto* d = args.size() == 1 ? args[0].get<om::Ref<om::IDispatch>>() : nullptr;
            if (!d || !*d)
                return om::kTypeMismatch;
            int32_t nameId = 0;
            if (!om::succeeded((*d)->GetIDsOfNames("Name", nameId)))
                return om::kTypeMismatch;
            std::vector<om::Variant> none;
            return (*d)->Invoke(nameId, kGet, none, result, error);
        }
        // The item collection is built once with three strings and kept in items_. The result is
        // made with share rather than adopt, since items_ keeps its own reference.
        case 6:
            if (!args.empty())
                return om::kBadParamCount;
            if (!items_) {
                items_ = om::Ref<Collection>::adopt(new Collection);
                for (const char* s : {"one", "two", "three"})
                    items_->items.push_back(s);
            }
            *result = om::Ref<om::IDispatch>::share(items_.get());
            return om::kOk;
        case 7: {
            // For a put, the last argument is the value and the ones before it are indexes.
            // Steps(2) = "copy" arrives as [2, "copy"], which gives one index.
            size_t indexes = put ? args.size() - 1 : args.size();
            if (indexes != 1)
                return om::kBadParamCount;
            long i = asLong(args[0]);
            if (put)
                steps[i] = args.back();
            else
                *result = steps.count(i) ? steps[i] : om::Variant("step " + std::to_string(i));
            return om::kOk;
        }
        // Fail raises a script error by ORing the number into the low bits of 0x800A0000. The
        // object tests expect Fail 1234 to surface as Err.Number 1234 with this source and
        // description.
        case 8:
            error->code = int32_t(0x800A0000u | uint32_t(asLong(args.at(0))));
            error->source = "Widget";
            error->description = asText(args.at(1));
            return om::kException;
        // Crash returns a failing code without kException but still fills source and description.
        // The tests expect Err.Number -2147220991, which is the signed 32-bit value of 0x80040201.
        case 9:
            error->source = "Widget";
            error->description = "The widget broke";
            return int32_t(0x80040201);
        default:
            return om::kMemberNotFound;
        }
    }

private:
    om::Ref<om::IDispatch> child_;
    om::Ref<Collection> items_;
};

// Makes Widgets for "Test.Widget" and Collections for "Test.Items".
class Creator : public om::ObjectCreator {
public:
    // Only the two listed class ids are known. Any other id sets the error text and returns
    // kClassNotRegistered, which the scripts see as 429 with that text appended.
    om::Hresult create(std::string_view classId, om::Ref<om::IDispatch>& out,
                       std::string& error) override {
        if (classId == "Test.Widget") {
            out = om::Ref<om::IDispatch>::adopt(new Widget);
            return om::kOk;
        }
        if (classId == "Test.Items") {
            out = om::Ref<om::IDispatch>::adopt(new Collection);
            return om::kOk;
        }
        error = "no class " + std::string(classId);
        return om::kClassNotRegistered;
    }
};

} // namespace fake
