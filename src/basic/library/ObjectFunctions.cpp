// CreateObject(class) and GetObject([path][, class]): objects of registered classes, made by
// the host's object creator (RuntimeServices::objects). Without a creator, or when it fails,
// the script gets error 429 with the creator's explanation.

#include "basic/Convert.h"
#include "basic/DispatchObject.h"
#include "basic/Errors.h"
#include "basic/Vm.h"
#include "basic/library/RuntimeLibrary.h"

#include <string>

namespace basic {

namespace om = zk::om;

namespace {

Value createObject(BasicVm& vm, const std::string& classId) {
    om::ObjectCreator* creator = vm.services().objects;
    if (!creator)
        throw RuntimeError(err::CantCreateObject);
    om::Ref<om::IDispatch> object;
    std::string why;
    om::Hresult hr = creator->create(classId, object, why);
    if (!om::succeeded(hr) || !object) {
        std::string text = errorText(err::CantCreateObject);
        if (!why.empty())
            text += ": " + why;
        throw RuntimeError(err::CantCreateObject, text);
    }
    return wrapDispatch(std::move(object));
}

bool given(const Value& v) {
    return v.t != VType::Missing;
}

} // namespace

void registerObjectFunctions(BuiltinRegistry& r) {
    r.add("CreateObject", 1, 2, VType::Object, [](BasicVm& vm, Value* a, int argc) {
        std::string classId = toStr(a[0]);
        if (classId.empty())
            raise(err::InvalidCall);
        // Objects are made on this machine only; another machine's name is not quietly
        // answered with a local object.
        if (argc > 1 && given(a[1])) {
            std::string server = toStr(a[1]);
            if (!server.empty() && server != "." && server != "localhost")
                throw RuntimeError(err::RemoteServerUnavailable);
        }
        return createObject(vm, classId);
    });
    r.add("GetObject", 0, 2, VType::Object, [](BasicVm& vm, Value* a, int argc) {
        std::string path = argc > 0 && given(a[0]) ? toStr(a[0]) : std::string();
        std::string classId = argc > 1 && given(a[1]) ? toStr(a[1]) : std::string();
        // Objects are not bound to documents: a path cannot be opened. Without one, GetObject
        // makes a new object of the class, as CreateObject does.
        if (!path.empty())
            throw RuntimeError(err::FileOrClassNotFound,
                               errorText(err::FileOrClassNotFound) + ": " + path);
        if (classId.empty())
            raise(err::InvalidCall);
        return createObject(vm, classId);
    });
}

} // namespace basic
