// The Task class as programs reach it: registered in a scratch store, created by its ProgID
// or class id from libzkole.so, answering ITask.

#include "TaskCall.h"
#include "automation/Registration.h"
#include "automation/RegistryObjectCreator.h"
#include "automation/ServerClasses.h"
#include "automation/task/TaskInterface.h"
#include "platform/linux/dynload/DlopenSharedLibraries.h"
#include "platform/linux/registry/SqliteRegistryStore.h"
#include "taskmodel/TaskRecord.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zk;
using namespace zk::automation;
using namespace zk::automation::test;

// The test pins positions in two tables: Task must be the first entry of the library's class list,
// and its interface must be the first entry of the type library. Reordering either table breaks
// this test.
TEST(TaskServer, TaskIsTheFirstClassOfTheLibrary) {
    ASSERT_FALSE(serverClasses().empty());
    EXPECT_EQ(serverClasses()[0].info->clsid, kClsidTask);
    EXPECT_EQ(progIdOf(typeLibrary(), *serverClasses()[0].info), "ZKOLE.Task");
    EXPECT_EQ(typeLibrary().interfaces[0], &taskInterfaceInfo());
}

// The server is registered in a SQLite store inside a new temporary folder, so no other registry
// is read or changed.
TEST(TaskServer, RegisteredTaskIsCreatedByProgIdAndClassId) {
    char pattern[] = "/tmp/zktasksrvXXXXXX";
    // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates that folder,
    // so pattern then holds its path; on failure it returns null.
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path dir = pattern;
    {
        // The store, libraries and creator live inside this block so that they are destroyed
        // before the folder is removed below.
        SqliteRegistryStore store((dir / "registry.sqlite").string());
        ASSERT_TRUE(registerServer(store, typeLibrary(), ZK_ZKOLE_LIBRARY));
        DlopenSharedLibraries libraries;
        RegistryObjectCreator creator(store, libraries);

        // Both forms of identifier, the ProgID and the class id string, must resolve through the
        // store to the same class.
        for (const char* id : {"ZKOLE.Task", "{1136E492-2285-11D2-B65D-00A0C9B805AB}"}) {
            SCOPED_TRACE(id);
            om::Ref<om::IDispatch> object;
            std::string error;
            ASSERT_EQ(creator.create(id, object, error), om::kOk) << error;
            ASSERT_TRUE(object);
            ASSERT_TRUE(object->GetTypeInfo());
            EXPECT_EQ(object->GetTypeInfo()->name, "ITask");

            void* task = nullptr;
            ASSERT_EQ(object->QueryInterface(kIidTask, &task), om::kOk);
            // Only the success of the query matters here, so the returned pointer is released at
            // once.
            static_cast<om::IUnknown*>(task)->Release();

            TaskClient client(*object.get());
            EXPECT_EQ(client.number("StepCount"), 0);
            client.put("TaskName", "From the library");
            client.call("AppendTaskStep", {"MESSAGE: \"hello\",0"});
            const auto lines = splitLines(client.text("TaskData"));
            ASSERT_EQ(lines.size(), 18u); // 17 fixed lines and the step
            EXPECT_EQ(lines[0], "From the library");
            // The step sits at index 11, after the first eleven fixed lines, and not after all
            // seventeen.
            EXPECT_EQ(lines[11], "MESSAGE: \"hello\",0");
        }
        // After unregistering, the same creator over the same store can no longer resolve the
        // ProgID, so creation must fail.
        ASSERT_TRUE(unregisterServer(store, typeLibrary()));
        om::Ref<om::IDispatch> object;
        std::string error;
        EXPECT_NE(creator.create("ZKOLE.Task", object, error), om::kOk);
    }
    std::filesystem::remove_all(dir);
}
