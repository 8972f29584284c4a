// libzkole.so as programs meet it: registration in a store of the test's own, creation by
// ProgID and by class id through the store and the loader, the type library, the usage
// count, unregistration, and zkctl register / unregister.
#include "AutomationTestSupport.h"
#include "automation/EntryPoints.h"
#include "automation/RegistryObjectCreator.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "support/RunProgram.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace zk;
using namespace zk::automation;
using zk::test::call;

namespace {

// Registration writes under the classes root. These are the class ids of the Task, System and
// Action classes and the type library id that the library is expected to register.
constexpr RegistryHive kRoot = RegistryHive::ClassesRoot;
const std::string kTaskClsid = "{1136E492-2285-11D2-B65D-00A0C9B805AB}";
const std::string kSystemClsid = "{B7653712-257D-11D2-B65E-00A0C9B805AB}";
const std::string kActionClsid = "{9AE72AE1-4383-11D2-BA1D-00A0C9B805AB}";
const std::string kLibid = "{1136E490-2285-11D2-B65D-00A0C9B805AB}";

// Each test gets a new ScratchFolder and points XDG_CONFIG_HOME at it, so the store it opens and
// the one the library opens live in that folder. The built library is opened with dlopen, and
// creator resolves classes through the store and that loader.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty path means mkdtemp failed; stopping here keeps the environment unchanged.
        ASSERT_FALSE(scratch.path().empty());
        // The library opens the store named by the environment.
        setenv("XDG_CONFIG_HOME", scratch.path().c_str(), 1);
        store = std::make_unique<SqliteRegistryStore>(SqliteRegistryStore::defaultPath());
        std::string error;
        library = libraries.open(libraryPath, error);
        ASSERT_TRUE(library) << error;
        creator = std::make_unique<RegistryObjectCreator>(*store, libraries);
    }

    // Looks up an exported symbol of the library and casts it to the function type F.
    template <class F> F entry(const char* name) {
        return reinterpret_cast<F>(library->symbol(name));
    }
    om::Hresult registerServer() { return entry<RegisterServerFunction>(kRegisterServerEntry)(); }
    om::Hresult unregisterServer() {
        return entry<RegisterServerFunction>(kUnregisterServerEntry)();
    }
    // Reads the default value, the one with an empty name. A missing key gives "<absent>", so the
    // comparison shows a readable value instead of failing silently.
    std::string defaultValue(const std::string& key) {
        auto value = store->readValue(kRoot, key, "");
        return value ? value->text : "<absent>";
    }

    // canonical gives an absolute path with links resolved; registration is expected to write
    // exactly this as InprocServer32.
    const std::string libraryPath = std::filesystem::canonical(ZK_ZKOLE_LIBRARY).string();
    zk::test::ScratchFolder scratch;
    std::unique_ptr<SqliteRegistryStore> store;
    DlopenSharedLibraries libraries;
    std::shared_ptr<SharedLibrary> library;
    std::unique_ptr<RegistryObjectCreator> creator;
};

// For every class, the key under CLSID and the ProgID "ZKOLE.<name>" both carry the help text. The
// ProgID and the class key point at each other, and the class key records version 1.0 and the type
// library id.
TEST_F(ServerTest, RegistrationWritesTheClassesProgIdsAndTypeLibrary) {
    ASSERT_EQ(registerServer(), om::kOk);
    const om::TypeLibraryInfo* lib = entry<TypeLibraryFunction>(kTypeLibraryEntry)();
    ASSERT_TRUE(lib);
    ASSERT_FALSE(lib->classes.empty());
    for (const om::ClassInfo* info : lib->classes) {
        SCOPED_TRACE(info->name);
        const std::string classKey = "CLSID\\" + info->clsid.text();
        const std::string progId = "ZKOLE." + info->name;
        EXPECT_EQ(defaultValue(classKey), info->help);
        EXPECT_FALSE(info->help.empty());
        EXPECT_EQ(defaultValue(classKey + "\\InprocServer32"), libraryPath);
        EXPECT_EQ(defaultValue(progId), info->help);
        EXPECT_EQ(defaultValue(progId + "\\Clsid"), info->clsid.text());
        EXPECT_EQ(defaultValue(classKey + "\\ProgID"), progId);
        EXPECT_EQ(defaultValue(classKey + "\\Version"), "1.0");
        EXPECT_EQ(defaultValue(classKey + "\\TypeLib"), kLibid);
        EXPECT_EQ(store->valueNames(kRoot, classKey + "\\InprocServer32")->size(), 1u)
            << "no threading model";
    }
    // The type library key holds the library's help text under version 1.0, and the library path
    // under 0\linux.
    EXPECT_EQ(defaultValue("TypeLib\\" + kLibid + "\\1.0"), "ZKOLE Library");
    EXPECT_EQ(defaultValue("TypeLib\\" + kLibid + "\\1.0\\0\\linux"), libraryPath);

    // Unregistration removes the class, ProgID and type library keys it wrote.
    ASSERT_EQ(unregisterServer(), om::kOk);
    for (const om::ClassInfo* info : lib->classes) {
        EXPECT_FALSE(store->keyExists(kRoot, "CLSID\\" + info->clsid.text()));
        EXPECT_FALSE(store->keyExists(kRoot, "ZKOLE." + info->name));
    }
    EXPECT_FALSE(store->keyExists(kRoot, "TypeLib\\" + kLibid));
    EXPECT_TRUE(store->keyExists(kRoot, "CLSID")) << "only the library's own keys go";
    EXPECT_EQ(unregisterServer(), om::kOk) << "twice is harmless";
}

TEST_F(ServerTest, RegisteredClassesAreCreatedByProgIdAndClassId) {
    ASSERT_EQ(registerServer(), om::kOk);
    // kOk means no object is alive and no factory is locked; kFalse means the library is still in
    // use.
    const auto canUnloadNow = entry<CanUnloadNowFunction>(kCanUnloadNowEntry);
    EXPECT_EQ(canUnloadNow(), om::kOk);
    {
        om::Ref<om::IDispatch> system, action, again;
        std::string error;
        // The lowercase ProgID is still found, so ProgID lookup ignores case. Creation also works
        // by class id.
        ASSERT_EQ(creator->create("zkole.zksystem", system, error), om::kOk) << error;
        ASSERT_EQ(creator->create(kActionClsid, action, error), om::kOk) << error;
        ASSERT_EQ(creator->create("ZKOLE.ZKAction", again, error), om::kOk) << error;
        EXPECT_EQ(system->GetTypeInfo()->name, "IZKSystem");
        EXPECT_EQ(action->GetTypeInfo()->name, "IZKAction");
        EXPECT_FALSE(action == again) << "a new object for every request";
        EXPECT_EQ(call(system, "SystemDir").hr, om::kOk);
        EXPECT_EQ(canUnloadNow(), om::kFalse) << "objects alive";
    }
    // Leaving the scope released every object, so unloading is allowed again.
    EXPECT_EQ(canUnloadNow(), om::kOk);

    om::Ref<om::IClassFactory> factory;
    std::string error;
    ASSERT_EQ(creator->classFactory(*om::Guid::parse(kSystemClsid), factory, error), om::kOk);
    // A lock counts like a live object until it is released.
    EXPECT_EQ(factory->LockServer(true), om::kOk);
    EXPECT_EQ(canUnloadNow(), om::kFalse) << "a locked factory";
    EXPECT_EQ(factory->LockServer(false), om::kOk);
    EXPECT_EQ(canUnloadNow(), om::kOk);
    void* unknown = nullptr;
    // Asking for an interface the class lacks (the library id here) gives kNoInterface and leaves
    // the out pointer null.
    EXPECT_EQ(factory->CreateInstance(*om::Guid::parse(kLibid), &unknown), om::kNoInterface);
    EXPECT_EQ(unknown, nullptr);
}

TEST_F(ServerTest, TheRegisteredTypeLibraryDescribesTheInterfaces) {
    ASSERT_EQ(registerServer(), om::kOk);
    std::string error;
    const om::TypeLibraryInfo* lib = creator->typeLibrary(*om::Guid::parse(kLibid), error);
    ASSERT_TRUE(lib) << error;
    EXPECT_EQ(lib->name, "ZKOLE");
    EXPECT_EQ(lib->help, "ZKOLE Library");
    EXPECT_EQ(lib->locale, 0x409u);
    // Interfaces run parallel to classes: the class at index i has the interface at index i as its
    // default.
    ASSERT_EQ(lib->interfaces.size(), lib->classes.size());
    for (std::size_t i = 0; i < lib->classes.size(); ++i)
        EXPECT_EQ(lib->classes[i]->defaultInterface, lib->interfaces[i]);
    const om::InterfaceInfo* system = nullptr;
    for (const om::InterfaceInfo* info : lib->interfaces)
        if (info->name == "IZKSystem")
            system = info;
    ASSERT_TRUE(system);
    ASSERT_EQ(system->members.size(), 12u);
    // The table's order, with its own dispatch ids.
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"TaskCount", 1},         {"TaskList", 2},          {"RASDisconnect", 4},
        {"FindWindowByTitle", 5}, {"FindWindowByClass", 6}, {"RASConnect", 9},
        {"LastRASErrorCode", 3},  {"LastRASErrorText", 7},  {"FindWindowContaining", 8},
        {"RunTask", 10},          {"WindowsDir", 11},       {"SystemDir", 12}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(system->members[i].name, expected[i].first);
        EXPECT_EQ(system->members[i].dispid, expected[i].second);
    }
    // Member 8 is FindWindowContaining; its second parameter is named ClassName.
    EXPECT_EQ(system->members[8].params[1].name, "ClassName");
}

TEST_F(ServerTest, CreationFailsWithTheRightCodeAndText) {
    struct Case {
        std::string classId;
        om::Hresult code;
        const char* says;
    };
    // An unregistered ProgID gives kInvalidProgId with the name in the text, and an unregistered
    // class id gives kClassNotRegistered. A malformed or empty string gives kInvalidProgId with
    // "Invalid class string".
    const std::vector<Case> unregistered = {
        {"ZKOLE.ZKSystem", om::kInvalidProgId, "ZKOLE.ZKSystem"},
        {kSystemClsid, om::kClassNotRegistered, "Class not registered"},
        {"{not-a-guid}", om::kInvalidProgId, "Invalid class string"},
        {"", om::kInvalidProgId, "Invalid class string"},
    };
    for (const Case& c : unregistered) {
        SCOPED_TRACE(c.classId);
        om::Ref<om::IDispatch> object;
        std::string error;
        EXPECT_EQ(creator->create(c.classId, object, error), c.code);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(object);
    }

    // Registered, then unregistered: gone again.
    ASSERT_EQ(registerServer(), om::kOk);
    ASSERT_EQ(unregisterServer(), om::kOk);
    om::Ref<om::IDispatch> object;
    std::string error;
    // After unregistration the codes are the same as if the library had never been registered.
    EXPECT_EQ(creator->create("ZKOLE.ZKAction", object, error), om::kInvalidProgId);
    EXPECT_EQ(creator->create(kActionClsid, object, error), om::kClassNotRegistered);

    // A class whose library file is missing, or is no server.
    ASSERT_TRUE(store->createKey(kRoot, "CLSID\\" + kTaskClsid + "\\InprocServer32"));
    for (const std::string& path : {scratch.path() + "/missing.so", std::string("libc.so.6")}) {
        ASSERT_TRUE(
            store->writeString(kRoot, "CLSID\\" + kTaskClsid + "\\InprocServer32", "", path));
        EXPECT_EQ(creator->create(kTaskClsid, object, error), om::kDllNotFound) << path;
        EXPECT_NE(error.find("cannot be loaded"), std::string::npos) << error;
    }
}

TEST_F(ServerTest, ZkctlRegistersTheLibraryBesideItsBuild) {
    // Without a path, zkctl registers the library built beside it, which is the same file as
    // libraryPath.
    auto run = zk::testing::zkctl({"register"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(defaultValue("CLSID\\" + kSystemClsid + "\\InprocServer32"), libraryPath);
    om::Ref<om::IDispatch> object;
    std::string error;
    EXPECT_EQ(creator->create("ZKOLE.ZKSystem", object, error), om::kOk) << error;

    run = zk::testing::zkctl({"unregister", libraryPath});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(store->keyExists(kRoot, "CLSID\\" + kSystemClsid));

    // A library file that does not exist gives exit code 1, with the file's name in the output.
    run = zk::testing::zkctl({"register", scratch.path() + "/none.so"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("none.so"), std::string::npos) << run.output;
}

// zkbasic tries a script as a SCRIPT step would run it: the three objects attached, and with
// --task the named task of a task file in CurrentTask.
TEST_F(ServerTest, ZkbasicAttachesTheObjectsOfTheRegisteredLibrary) {
    // The script prints the current task's name and step count, the launcher object's task count,
    // and the type name of a newly created Task.
    const std::string script = scratch.path() + "/try.bas";
    const std::string tasks = scratch.path() + "/TASKS.ZKD";
    std::ofstream(script) << "Sub Main()\n"
                             "  Print CurrentTask.TaskName; \" \"; CurrentTask.StepCount\n"
                             "  Print Zentrik.TaskCount\n"
                             "  Set t = CreateObject(\"ZKOLE.Task\")\n"
                             "  Print TypeName(t)\n"
                             "End Sub\n";
    // A task file with CRLF line ends, holding one task named Nightly whose two PAUSE lines are
    // its steps.
    std::ofstream(tasks) << "__ZKTLST__\r\nNightly\r\n1/1/2027 9:0:0 AM\r\n1\r\n1\r\n3\r\n1\r\n"
                            "0\r\n0\r\n0\r\n0\r\n2\r\nPAUSE: 1\r\nPAUSE: 2\r\n0\r\n1\r\n0\r\n0\r\n"
                            "\r\n\r\n";

    // Before registration, zkbasic exits with 2 and tells the user to run zkctl register.
    auto run = zk::testing::runProgram("zkbasic", {"--task", tasks, "Nightly", script});
    EXPECT_EQ(run.exitCode, 2) << run.output; // not registered yet
    EXPECT_NE(run.output.find("the automation library is not registered: register it with "
                              "\"zkctl register\""),
              std::string::npos)
        << run.output;

    ASSERT_EQ(registerServer(), om::kOk);
    run = zk::testing::runProgram("zkbasic", {"--task", tasks, "Nightly", script});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The expected text shows each printed number with a space before it and a space after it,
    // hence two spaces after Nightly.
    EXPECT_EQ(run.output, "Nightly  2 \n 0 \nTask\n");
}

} // namespace
