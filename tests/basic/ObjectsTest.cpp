// Objects of the object model in scripts, through the test double: members, default members,
// Set, Is, With, For Each, CreateObject and GetObject, the host's CurrentTask object, errors
// raised by objects, and that every reference a script takes is given back.

#include "FakeDispatch.h"
#include "basic/DispatchObject.h"
#include "basic/Engine.h"

#include <gtest/gtest.h>
#include <memory>

using namespace basic;

namespace {

// What one script run printed, and every error it reported.
struct Outcome {
    std::string output;
    std::vector<ErrorReport> errors;
};

// Runs Sub Main of `source` with CurrentTask bound to a Widget and the double's creator (or
// none), then destroys the engine.
Outcome runScript(const std::string& source, bool withCreator = true) {
    Outcome out;
    fake::Creator creator;
    // Locals are destroyed in reverse order, so the engine goes before creator, which the services
    // point to.
    auto engine = std::make_unique<Engine>();
    engine->setErrorCallback([&](const ErrorReport& r) { out.errors.push_back(r); });
    RuntimeServices services;
    if (withCreator)
        services.objects = &creator;
    engine->setServices(services);
    // LiveObjects() lets a script read the double's object tally as a Long, for example to check a
    // count after Set a = Nothing.
    engine->builtins().add("LiveObjects", 0, 0, VType::Long,
                           [](BasicVm&, Value*, int) { return Value::lng(fake::liveObjects); });
    // CurrentTask is a Widget, so its Name, Steps, Child and Items behave as the double defines
    // them.
    auto task = zk::om::Ref<zk::om::IDispatch>::adopt(new fake::Widget);
    engine->addGlobal("CurrentTask.", wrapDispatch(task));
    // Main runs only if the source compiles. The result of run is not checked here, because errors
    // arrive through the callback.
    if (engine->addModule("test.bas", source) && engine->compile()) {
        engine->vm()->setOutput([&](std::string_view s) { out.output += s; });
        engine->run("Main");
    }
    return out;
}

class Objects : public ::testing::Test {
protected:
    // The tally is a global shared by every test, so it is reset before each one.
    void SetUp() override { fake::liveObjects = 0; }
    // No script, error or engine may keep an object alive.
    void TearDown() override { EXPECT_EQ(fake::liveObjects, 0); }
};

struct Case {
    const char* name;
    const char* body; // the statements of Sub Main
    const char* output;
};

// Each body becomes Sub Main, placed after the helpers. Print puts a space before non-negative
// numbers and after every number, hence " 42 " and " 43 -42 ". In
// ErrorsRaisedByObjectsReachOnError the numbers trace to Widget: Nope is an unknown name (438),
// w.Add 1 a bad count (450), and "w.Add 1," a missing second argument (449). w.Child = 3 and Set
// w.Name = w are refused members (438), and w.Add "x", 1 is a type mismatch (13).
const Case cases[] = {
    {"PropertyGetAndPut",
     "Dim w As Object\nSet w = CreateObject(\"Test.Widget\")\nPrint w.Name\nw.Name = \"gear\"\n"
     "w.NAME = w.name & \"!\"\nPrint w.Name\nw.Value = 7\nPrint \"v=\" & w.Value",
     "widget\ngear!\nv=7\n"},
    {"MethodsWithSeveralAndMissingArguments",
     "Dim w As Object\nSet w = CreateObject(\"Test.Widget\")\nPrint w.Join(1, \"a\", , 3)\n"
     "Print w.Join(, 2)\nPrint \"sum=\" & w.Add(2, 3)\nw.Join 1, 2",
     "1,a,<missing>,3\n<missing>,2\nsum=5\n"},
    {"DefaultMemberWhereAValueIsNeeded",
     "Dim w As Object, n As Long, s As String, v\nSet w = CreateObject(\"Test.Widget\")\n"
     "n = w: s = w: v = w\nPrint n; s; TypeName(v)\nPrint w\nPrint w + 1; -w; \"x\" & w\n"
     "If w = 42 Then Print \"eq\"\nPrint CStr(w) & CLng(w)\nw = 8\nPrint w.Value; w",
     " 42 42Long\n 42 \n 43 -42 x42\neq\n4242\n 8  8 \n"},
    {"DefaultMemberWithArguments",
     "Dim w As Object, c As Object, v\nSet w = CreateObject(\"Test.Widget\")\n"
     "Set c = w.Items\nPrint c(1); c.Item(2); w.Items(3); w.Items.Count\n"
     "Set v = w.Items\nPrint v(2); v(\"3\")\nOn Error Resume Next\nc(1) = 5\nPrint Err.Number",
     "onetwothree 3 \ntwothree\n 438 \n"},
    {"ObjectsReturnedAndPassedIn",
     "Dim w As Object, other As Object\nSet w = CreateObject(\"Test.Widget\")\n"
     "w.Child.Name = \"kid\"\nPrint w.Child.Name; \"/\"; w.Child.Child.Name\n"
     "Print w.Take(w.Child)\nSet other = CreateObject(\"Test.Widget\")\nother.Name = \"o\"\n"
     "Set w.Child = other\nPrint w.Child.Name; w.Take(other)",
     "kid/widget\nkid\noo\n"},
    {"SetNothingIsAndTypeName",
     "Dim a As Object, b As Object, v\nPrint a Is Nothing; IsObject(a); TypeName(a)\n"
     "Set a = CreateObject(\"Test.Widget\")\nSet b = a\nPrint a Is b; a Is Nothing\n"
     "Print a.Child Is a.Child; a.Child Is a\nSet v = a.Items\n"
     "Print TypeName(a); \" \"; TypeName(v); \" \"; IsObject(v); VarType(v)\n"
     "Set b = Nothing\nPrint b Is Nothing; a Is Nothing",
     "TrueTrueNothing\nTrueFalse\nTrueFalse\nWidget Items True 9 \nTrueFalse\n"},
    {"NestedWith",
     "With CreateObject(\"Test.Widget\")\n  .Name = \"outer\"\n  With .Child\n"
     "    .Name = \"inner\"\n    Print .Name\n  End With\n  Print .Name & \"/\" & .Child.Name\n"
     "End With",
     "inner\nouter/inner\n"},
    {"ForEachOverCollections",
     "Dim w As Object, c As Object, s, o\nSet w = CreateObject(\"Test.Widget\")\n"
     "For Each s In w.Items\n  Print s;\nNext\nPrint\nSet c = CreateObject(\"Test.Items\")\n"
     "For Each s In c\n  Print \"never\"\nNext\nc.Add w\nc.Add w.Child\n"
     "For Each o In c\n  Print o.Name; TypeName(o); \" \";\nNext\nPrint c.Count",
     "onetwothree\nwidgetWidget widgetWidget  2 \n"},
    {"ErrorsRaisedByObjectsReachOnError",
     "Dim w As Object\nSet w = CreateObject(\"Test.Widget\")\nOn Error Resume Next\n"
     "w.Fail 1234, \"custom failure\"\nPrint Err.Number & \"|\" & Err.Description & \"|\" & "
     "Err.Source\nErr.Clear\nw.Crash\nPrint Err.Number & \"|\" & Err.Description & \"|\" & "
     "Err.Source\nErr.Clear\nPrint w.Items(9)\nPrint Err.Number & \"|\" & Err.Description\n"
     "Err.Clear\nw.Nope\nPrint Err.Number\nErr.Clear\nw.Add 1\nPrint Err.Number\nErr.Clear\n"
     "w.Add 1, \nPrint Err.Number\nErr.Clear\nw.Child = 3\nPrint Err.Number\nErr.Clear\n"
     "Set w.Name = w\nPrint Err.Number\nErr.Clear\nw.Add \"x\", 1\nPrint Err.Number\n"
     "w.Name = w\nPrint w.Name",
     "1234|custom failure|Widget\n-2147220991|The widget broke|Widget\n9|No item 9\n 438 \n"
     " 450 \n 449 \n 438 \n 438 \n 13 \n42\n"},
    {"ObjectsInArraysProceduresAndFunctions",
     "Dim parts(1) As Object, v(2), w As Object\nSet parts(0) = Make(\"a\")\n"
     "Set parts(1) = parts(0).Child\nRename parts(1), \"b\"\nSet v(2) = parts(1)\n"
     "Print parts(0).Name; parts(1).Name; v(2).Name; TypeName(v(2))\nSet w = Make(\"c\")\n"
     "Set w = w.Child\nPrint w.Name; parts(1) Is v(2)",
     "abbWidget\nwidgetTrue\n"},
    {"ErrorsOfMissingObjects",
     "Dim o As Object, n, v\nOn Error Resume Next\nPrint o.Name\nPrint Err.Number\nErr.Clear\n"
     "v = o\nPrint Err.Number\nErr.Clear\nn.Foo\nPrint Err.Number\nErr.Clear\n"
     "Set o = CreateObject(\"Test.Items\")\nv = o\nPrint Err.Number\nErr.Clear\n"
     "For Each v In CurrentTask\nNext\nPrint Err.Number\nErr.Clear\nSet o = Nothing\n"
     "With o\n  .Name = \"x\"\n  Print Err.Number\nEnd With",
     " 91 \n 91 \n 424 \n 450 \n 438 \n 91 \n"},
    {"ObjectsAreReleased",
     "Dim a As Object, b As Object, base As Long\nbase = LiveObjects()\n"
     "Set a = CreateObject(\"Test.Widget\")\nSet b = a\nPrint LiveObjects() - base\n"
     "Set a = Nothing\nPrint LiveObjects() - base\nSet b = Nothing\nPrint LiveObjects() - base\n"
     "Set a = CreateObject(\"Test.Widget\")\nPrint a.Child.Name\nPrint LiveObjects() - base\n"
     "Set a = Nothing\nPrint LiveObjects() - base",
     " 1 \n 1 \n 0 \nwidget\n 2 \n 0 \n"},
    {"CreateObjectAndGetObject",
     "Dim o As Object\nOn Error Resume Next\nSet o = GetObject(, \"Test.Widget\")\n"
     "Print TypeName(o)\nSet o = GetObject(\"\", \"Test.Items\")\nPrint TypeName(o)\n"
     "Set o = CreateObject(\"Nope.Class\")\nPrint Err.Number & \"|\" & Err.Description\n"
     "Err.Clear\nSet o = GetObject(\"/tmp/report.txt\")\nPrint Err.Number\nErr.Clear\n"
     "Set o = GetObject()\nPrint Err.Number\nPrint TypeName(o)\nErr.Clear\n"
     "Set o = CreateObject(\"Test.Widget\", \"farhost\")\nPrint Err.Number; TypeName(o)\n"
     "Set o = CreateObject(\"Test.Widget\", \"localhost\")\nPrint TypeName(o)",
     "Widget\nItems\n429|ActiveX component can't create object: no class Nope.Class\n 432 \n 5 \n"
     "Items\n 462 Items\nWidget\n"},
    {"HostObjectCurrentTask",
     "Print CurrentTask.Name; \" \"; CurrentTask.Steps(2)\nCurrentTask.Steps(2) = \"copy\"\n"
     "CurrentTask.Steps(3) = CurrentTask.Steps(2) & \" again\"\n"
     "Print CurrentTask.Steps(2); \"/\"; CurrentTask.Steps(3)\nPrint CurrentTask.Items(1)\n"
     "With CurrentTask\n  .Name = \"task\"\n  .Child.Name = \"sub\"\n"
     "  Print .Name; \" \"; .Child.Name; \" \"; CurrentTask\nEnd With\n"
     "Print TypeName(CurrentTask)",
     "widget step 2\ncopy/copy again\none\ntask sub  42 \nWidget\n"},
};

// Runs each Case under the Objects fixture, so every case must also leave the object tally at
// zero.
class ObjectCases : public Objects, public ::testing::WithParamInterface<Case> {};

// Procedures that the cases may call.
const char* helpers = "Function Make(name)\n  Set Make = CreateObject(\"Test.Widget\")\n"
                      "  Make.Name = name\nEnd Function\n"
                      "Sub Rename(o As Object, name As String)\n  o.Name = name\nEnd Sub\n";

TEST_P(ObjectCases, Output) {
    const Case& c = GetParam();
    // The helpers come first so that a body can call Make and Rename.
    Outcome out = runScript(std::string(helpers) + "Sub Main()\n" + c.body + "\nEnd Sub\n");
    // Any reported error fails the case, even one the script went on past.
    for (const ErrorReport& e : out.errors)
        ADD_FAILURE() << e.format();
    EXPECT_EQ(out.output, c.output);
}

// Test names come from Case.name, so each name must be unique and valid as a test name.
INSTANTIATE_TEST_SUITE_P(Scripts, ObjectCases, ::testing::ValuesIn(cases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Objects, UnhandledObjectErrorReachesTheHost) {
    Outcome out =
        runScript("Sub Main()\n  Dim w As Object\n  Set w = CreateObject(\"Test.Widget\")\n"
                  "  w.Fail 77, \"gave up\"\nEnd Sub\n");
    ASSERT_EQ(out.errors.size(), 1u);
    EXPECT_EQ(out.errors[0].number, 77);
    EXPECT_EQ(out.errors[0].message, "gave up");
    EXPECT_EQ(out.errors[0].line, 4);
}

TEST_F(Objects, WithoutACreatorCreateObjectFails) {
    // o is never declared. Without a creator, CreateObject and GetObject both fail with 429, and
    // On Error Resume Next keeps the run going.
    Outcome out = runScript("Sub Main()\n  On Error Resume Next\n"
                            "  Set o = CreateObject(\"Test.Widget\")\n  Print Err.Number\n"
                            "  Set o = GetObject(, \"Test.Widget\")\n  Print Err.Number\nEnd Sub\n",
                            false);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(out.output, " 429 \n 429 \n");
}

TEST_F(Objects, AnErrorInsideForEachReleasesTheCollection) {
    // Err.Raise leaves Walk in the middle of the loop. The enumerator taken for the For Each must
    // still be released, and TearDown checks this through the tally.
    Outcome out = runScript("Sub Walk()\n  Dim s\n  For Each s In CurrentTask.Items\n"
                            "    Err.Raise 5\n  Next\nEnd Sub\nSub Main()\n  On Error Resume Next\n"
                            "  Walk\n  Print Err.Number\nEnd Sub\n");
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(out.output, " 5 \n");
}

} // namespace
