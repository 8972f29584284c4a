// The script editor's logic without a display: the settings store, the object tree and its
// file, the as-you-type check, completion, folding and the lexer's highlighting spans.
#include "automation/ServerClasses.h"
#include "basic/Lexer.h"
#include "ide/core/BlockFolding.h"
#include "ide/core/Completion.h"
#include "ide/core/IdeRegistry.h"
#include "ide/core/ObjectTree.h"
#include "ide/core/SyntaxCheck.h"
#include "platform/linux/registry/SqliteRegistryStore.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace zk::ide {
namespace {

using basic::SpanKind;

// Each run starts from an emptied folder, so the store is new and the first read below finds
// nothing. A read of a missing value gives an empty result rather than a zero.
TEST(IdeRegistry, ValuesRoundTripUnderTheIdeKeyAndOddTypesReadLeniently) {
    const auto dir = std::filesystem::temp_directory_path() / "ide-registry-test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    SqliteRegistryStore store((dir / "registry.sqlite").string());
    IdeRegistry registry(store);

    EXPECT_FALSE(registry.readInteger("Window", "State"));
    EXPECT_TRUE(registry.writeInteger("Window", "State", -1));
    EXPECT_TRUE(registry.writeBool("Defaults", "LoadDefaults", false));
    EXPECT_TRUE(registry.writeText("Defaults", "LastMacroDir", "/home/u/scripts"));
    // The section and name are looked up here in lower case and still find the values written with
    // capitals, so the test expects lookups to ignore case.
    EXPECT_EQ(registry.readInteger("window", "state"), -1);
    EXPECT_EQ(registry.readBool("Defaults", "LoadDefaults"), false);
    EXPECT_EQ(registry.readText("Defaults", "LastMacroDir"), "/home/u/scripts");
    // Each section written through IdeRegistry becomes its own key under the IDE's root key in the
    // current-user hive.
    EXPECT_TRUE(
        store.keyExists(RegistryHive::CurrentUser, "Software\\Pellor\\Zentrik\\IDE\\Window"));

    // A number stored as text (another editor of the store) still reads; junk does not.
    RegistryValue text;
    // This goes around IdeRegistry and writes straight into the store, as another program editing
    // the store would. It uses the Sz (text) type at keyOf("Window"), the same key that
    // readInteger reads.
    text.type = RegistryValueType::Sz;
    text.text = "250";
    store.writeValue(RegistryHive::CurrentUser, IdeRegistry::keyOf("Window"), "Top", text);
    // Text that is wholly a number, "250", is read as the integer 250.
    EXPECT_EQ(registry.readInteger("Window", "Top"), 250);
    text.text = "12px";
    store.writeValue(RegistryHive::CurrentUser, IdeRegistry::keyOf("Window"), "Left", text);
    // "12px" only begins with a number, so the read is empty rather than 12.
    EXPECT_FALSE(registry.readInteger("Window", "Left"));
    std::filesystem::remove_all(dir);
}

TEST(ObjectTree, FileFormRoundTripsAndToleratesCrLfBlankLinesAndJumps) {
    // The depth comes from the count of leading tabs. CRLF and LF endings are mixed on purpose,
    // and the blank line between TaskName and Methods must not end the CurrentTask subtree.
    const std::vector<TreeNode> tree = parseObjectTree(
        "CurrentTask\r\n\tProperties\r\n\t\tTaskName\r\n\r\n\tMethods\n\t\tClearSteps\nZentrik\n"
        "\t\t\tDeep\n");
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].text, "CurrentTask");
    ASSERT_EQ(tree[0].children.size(), 2u);
    // children[1] is the Methods group, whose first child is ClearSteps, so the parse carried on
    // across the blank line.
    EXPECT_EQ(tree[0].children[1].children[0].text, "ClearSteps");
    // A line more than one level deeper hangs under the line above.
    ASSERT_EQ(tree[1].children.size(), 1u);
    // Deep has three tabs but sits under Zentrik at depth zero. It is kept as Zentrik's child
    // rather than being dropped.
    EXPECT_EQ(tree[1].children[0].text, "Deep");
    // Writing, parsing and writing again gives the same text. So whatever odd input was read, the
    // written form is stable.
    EXPECT_EQ(objectTreeText(parseObjectTree(objectTreeText(tree))), objectTreeText(tree));
}

// The path runs from the root. Only a full object, group and member path gives "Object.Member". An
// object alone or a group gives empty text, whatever the second argument is.
TEST(ObjectTree, InsertionIsObjectDotMemberForMembersOnly) {
    EXPECT_EQ(insertionText({"CurrentTask", "Properties", "TaskName"}, false),
              "CurrentTask.TaskName");
    EXPECT_EQ(insertionText({"CurrentTask", "Properties"}, true), "");
    EXPECT_EQ(insertionText({"CurrentTask", "Properties"}, false), ""); // an empty group
    EXPECT_EQ(insertionText({"Zentrik"}, false), "");
}

// The tree lists every member of the three objects, as the library describes them, and the
// file the build made is that tree.
TEST(ObjectTree, GeneratedTreeListsEveryMemberOfTheThreeObjects) {
    const om::TypeLibraryInfo& library = automation::typeLibrary();
    const std::vector<TreeNode> tree = objectTreeOf(library);
    // There are exactly three roots, in the order that the names array checks below.
    ASSERT_EQ(tree.size(), 3u);
    const char* names[] = {"CurrentTask", "Zentrik", "Action"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tree[i].text, names[i]);
        const om::InterfaceInfo* info = interfaceOfObject(library, names[i]);
        ASSERT_TRUE(info) << names[i];
        std::set<std::string> listed;
        // Groups are level one and members level two. Group names are not checked, only the set of
        // all member names across the groups.
        for (const TreeNode& group : tree[i].children)
            for (const TreeNode& member : group.children) {
                EXPECT_TRUE(member.children.empty());
                listed.insert(member.text);
            }
        std::set<std::string> wanted;
        for (const om::MemberInfo& m : info->members)
            wanted.insert(m.name);
        // The set comparison fails on any missing or extra member. A name listed in two groups
        // would count once.
        EXPECT_EQ(listed, wanted) << names[i];
    }
    // The file is read in binary, so line endings are compared byte for byte with objectTreeText.
    std::ifstream built(std::string(ZK_BIN_DIR) + "/Zentrik.otd", std::ios::binary);
    ASSERT_TRUE(built) << "the build writes Zentrik.otd beside the programs";
    std::stringstream text;
    text << built.rdbuf();
    EXPECT_EQ(text.str(), objectTreeText(tree));
}

TEST(SyntaxCheck, ReportsTheFirstErrorOfTheScriptWithItsPlace) {
    // The third argument is the hidden code. A clean script gives an empty result, and a faulty
    // one gives its first error with line, column and message.
    EXPECT_FALSE(checkScript("a.bas", "Sub Main\n  x = CurrentTask.TaskName\nEnd Sub\n", ""));
    const auto error = checkScript("a.bas", "Sub Main\n  x = (1 +\nEnd Sub\n", "");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 2);
    EXPECT_GT(error->column, 0);
    EXPECT_FALSE(error->message.empty());
    // Undeclared under Option Explicit: a compile error, found without running.
    const auto undeclared =
        checkScript("a.bas", "Option Explicit\nSub Main\n  y = 1\nEnd Sub\n", "");
    ASSERT_TRUE(undeclared);
    EXPECT_EQ(undeclared->line, 3);
    // The hidden code's names are the script's; its own errors are not the script's.
    EXPECT_FALSE(checkScript("a.bas", "Option Explicit\nSub Main\n Helper\nEnd Sub\n",
                             "Public Sub Helper\nEnd Sub\n"));
    EXPECT_FALSE(checkScript("a.bas", "Sub Main\nEnd Sub\n", "Sub Broken(\n"));
}

TEST(Completion, ContextFindsTheAttachedObjectBeforeTheCaret) {
    struct Case {
        const char* line;
        const char* object;
        const char* prefix;
    } cases[] = {
        {"  x = CurrentTask.", "CurrentTask", ""},
        {"  x = zentrik.Task", "zentrik", "Task"},
        {"  Action", "", "Action"},
        {"  a.CurrentTask.", "", ""}, // a member of a, not the object
        {"", "", ""},
    };
    // For example, "  x = zentrik.Task" gives the object "zentrik" as typed and the prefix "Task".
    // "  a.CurrentTask." gives no object, because the name follows another dot.
    for (const Case& c : cases) {
        const CompletionContext context = completionContextAt(c.line);
        EXPECT_EQ(context.object, c.object) << c.line;
        EXPECT_EQ(context.prefix, c.prefix) << c.line;
    }
}

TEST(Completion, MembersAndCallTipsComeFromTheTypeInformation) {
    const om::TypeLibraryInfo& library = automation::typeLibrary();
    // The object is named in lower case and still found.
    const auto members = memberCompletions(library, "currenttask");
    EXPECT_NE(std::find(members.begin(), members.end(), "TaskName"), members.end());
    // The list holds no duplicate names.
    EXPECT_EQ(std::set<std::string>(members.begin(), members.end()).size(), members.size());
    EXPECT_TRUE(memberCompletions(library, "Nobody").empty());
    EXPECT_EQ(callTip(library, "CurrentTask", "TaskName"), "TaskName As Variant");
    const std::string tip = callTip(library, "CurrentTask", "LoadFromFile");
    // rfind with a start position of 0 only matches at the very beginning, so this checks that the
    // tip starts with "LoadFromFile(".
    EXPECT_EQ(tip.rfind("LoadFromFile(", 0), 0u) << tip;
    EXPECT_EQ(callTip(library, "CurrentTask", "NoSuchMember"), "");
}

TEST(Completion, WordsAreKeywordsBuiltinsAndTheScriptsNamesOnce) {
    const auto words = wordCompletions("Sub Main\n Dim counter\n counter = Len(\"x\")\nEnd Sub\n");
    auto has = [&](const char* w) {
        return std::find(words.begin(), words.end(), w) != words.end();
    };
    EXPECT_TRUE(has("ElseIf"));
    EXPECT_TRUE(has("counter"));
    EXPECT_TRUE(has("Main"));
    EXPECT_TRUE(has("Len"));
    for (const std::string& w : words)
        EXPECT_NE(w.front(), '#') << "internal built-ins stay hidden";
    // counter appears three times in the script but only once in the list.
    EXPECT_EQ(std::count(words.begin(), words.end(), "counter"), 1);
}

TEST(BlockFolding, BlocksOpenAndCloseByTheirWords) {
    struct Case {
        const char* line;
        int change;
    } cases[] = {
        {"Private Function F(n)", 1},
        {"End Function", -1},
        {"If x Then", 1},
        {"If x Then y = 1", 0},
        {"End If", -1},
        {"For i = 1 To 3", 1},
        {"Next i", -1},
        {"Do While x", 1},
        {"Loop", -1},
        {"With obj", 1},
        {"Select Case x", 1},
        {"End Select", -1},
        {"End", 0},
        {"Exit Sub", 0},
        {"' Sub in a comment", 0},
        {"x = \"For\"", 0},
        {"If x Then ' note", 1},
        {"Declare Function F Lib \"c\" ()", 0},
    };
    for (const Case& c : cases) {
        const std::string text = c.line;
        // The spans are computed first so that foldChange can tell block words from the same words
        // inside comments and strings. This is why "' Sub in a comment" and "x = \"For\"" give 0.
        const auto spans = basic::scanSpans(text);
        // +1 opens a block, -1 closes one, and 0 does neither. A one-line If, a bare End, Exit Sub
        // and a Declare all give 0.
        EXPECT_EQ(foldChange(text, spans), c.change) << c.line;
    }
}

TEST(HighlightSpans, EveryPieceIsClassifiedAndRefusedTextDoesNotStopTheScan) {
    const std::string text = "If x Then Rem note\ns = \"open\nn = &HFF: d = #1/2/2003# ' c\n";
    const auto spans = basic::scanSpans(text);
    // This finds the span that starts exactly at the first occurrence of the piece. If there is
    // none, it records a failure and returns Identifier so that the test can go on.
    auto kindAt = [&](std::string_view piece) {
        const size_t at = text.find(piece);
        for (const basic::TextSpan& s : spans)
            if (s.offset == at)
                return s.kind;
        ADD_FAILURE() << "no span at " << piece;
        return SpanKind::Identifier;
    };
    EXPECT_EQ(kindAt("If"), SpanKind::Keyword);
    EXPECT_EQ(kindAt("x Then"), SpanKind::Identifier);
    EXPECT_EQ(kindAt("Rem note"), SpanKind::Comment);
    EXPECT_EQ(kindAt("\"open"), SpanKind::Invalid); // an unterminated string
    EXPECT_EQ(kindAt("n ="), SpanKind::Identifier); // the next line is read again
    EXPECT_EQ(kindAt("&HFF"), SpanKind::Number);
    EXPECT_EQ(kindAt("#1/2"), SpanKind::Date);
    EXPECT_EQ(kindAt("' c"), SpanKind::Comment);
    EXPECT_EQ(kindAt("= &H"), SpanKind::Operator);
}

} // namespace
} // namespace zk::ide
