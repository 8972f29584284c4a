/*
 * Lets tests call a dispatch object by member name, the way a late-binding client does.
 * invokeByName looks up the dispatch id and then invokes it, and TaskClient wraps that in gtest
 * expectations for calls that must succeed. TaskClient holds only a reference, so the object must
 * outlive it.
 */
#pragma once
// Calling a Task object by member name, as a late-binding client does.

#include "automation/task/TTask.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zk::automation::test {

struct CallResult {
    om::Hresult hr = om::kOk;
    om::Variant value;
    om::ErrorInfo error;
};

// When the name lookup fails, its result is returned and Invoke is never called, leaving value and
// error at their defaults.
inline CallResult invokeByName(om::IDispatch& object, const std::string& name, om::InvokeFlags kind,
                               std::vector<om::Variant> args = {}) {
    CallResult r;
    int32_t dispid = 0;
    r.hr = object.GetIDsOfNames(name, dispid);
    if (r.hr == om::kOk)
        r.hr = object.Invoke(dispid, kind, args, &r.value, &r.error);
    return r;
}

// Calls that must succeed.
class TaskClient {
public:
    explicit TaskClient(om::IDispatch& object) : object_(object) {}

    om::Variant get(const std::string& name, std::vector<om::Variant> args = {}) {
        // Both method and property-get flags are passed, so one helper reads properties and also
        // calls methods that return a value.
        CallResult r = invokeByName(object_, name, om::kInvokeMethod | om::kInvokePropertyGet,
                                    std::move(args));
        EXPECT_EQ(r.hr, om::kOk) << name << ": " << r.error.description;
        return r.value;
    }
    std::string text(const std::string& name, std::vector<om::Variant> args = {}) {
        om::Variant v = get(name, std::move(args));
        const std::string* s = v.get<std::string>();
        EXPECT_TRUE(s) << name << " gives no text";
        // A missing text gives an empty string, so the test goes on after the failed expectation.
        return s ? *s : std::string();
    }
    int32_t number(const std::string& name, std::vector<om::Variant> args = {}) {
        om::Variant v = get(name, std::move(args));
        const int32_t* n = v.get<int32_t>();
        EXPECT_TRUE(n) << name << " gives no 32-bit number";
        // After a failed expectation the test goes on with -99999 rather than a value that could
        // pass for a real one.
        return n ? *n : -99999;
    }
    void put(const std::string& name, om::Variant value) {
        CallResult r = invokeByName(object_, name, om::kInvokePropertyPut, {std::move(value)});
        EXPECT_EQ(r.hr, om::kOk) << name << ": " << r.error.description;
    }
    void call(const std::string& name, std::vector<om::Variant> args = {}) {
        CallResult r = invokeByName(object_, name, om::kInvokeMethod, std::move(args));
        EXPECT_EQ(r.hr, om::kOk) << name << ": " << r.error.description;
    }

private:
    // Not owned: the caller keeps the object alive.
    om::IDispatch& object_;
};

} // namespace zk::automation::test
