/*
 * Builds the object browser's tree by finding, for each attached automation extension, the library
 * class whose clsid equals the extension's parsed class id. The members of that class's default
 * interface are then split into a property group and a method group. The tree converts to
 * tab-indented text and back: objectTreeText writes one line per node, depth first, and
 * parseObjectTree rebuilds the nesting from leading tabs, keeping the last node at each depth.
 */
#include "ide/core/ObjectTree.h"

#include "basic/AutomationExtensions.h"

#include <algorithm>
#include <cctype>

namespace zk::ide {

namespace {

bool sameText(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool isProperty(om::InvokeFlags kind) {
    return (kind & (om::kInvokePropertyGet | om::kInvokePropertyPut | om::kInvokePropertyPutRef)) !=
           0;
}

// An id that does not parse matches no class, so the loop ends with nullptr.
const om::ClassInfo* classWithId(const om::TypeLibraryInfo& library, std::string_view classId) {
    const auto id = om::Guid::parse(classId);
    for (const om::ClassInfo* c : library.classes)
        if (id && c->clsid == *id)
            return c;
    return nullptr;
}

// The search is linear and keeps the first occurrence where it stands, so members stay in the
// order of the library's table.
void addMember(TreeNode& group, const std::string& name) {
    for (const TreeNode& m : group.children)
        if (m.text == name)
            return; // a property's get and put are one member
    group.children.push_back(TreeNode{name, {}});
}

void appendText(const TreeNode& node, int depth, std::string& out) {
    out.append(size_t(depth), '\t');
    out += node.text;
    out += '\n';
    for (const TreeNode& child : node.children)
        appendText(child, depth + 1, out);
}

} // namespace

std::vector<TreeNode> objectTreeOf(const om::TypeLibraryInfo& library) {
    std::vector<TreeNode> roots;
    for (const basic::AutomationExtension& e : basic::automationExtensions()) {
        const om::ClassInfo* cls = classWithId(library, e.classId);
        // An extension whose class is absent, or has no default interface, leaves no root at all.
        if (!cls || !cls->defaultInterface)
            continue;
        TreeNode object{e.objectName, {}};
        TreeNode properties{"Properties", {}};
        TreeNode methods{"Methods", {}};
        for (const om::MemberInfo& m : cls->defaultInterface->members)
            addMember(isProperty(m.kind) ? properties : methods, m.name);
        // Empty groups are left out, so an object that has only methods gets a single child.
        for (TreeNode* group : {&properties, &methods})
            if (!group->children.empty())
                object.children.push_back(std::move(*group));
        roots.push_back(std::move(object));
    }
    return roots;
}

std::string objectTreeText(const std::vector<TreeNode>& roots) {
    std::string out;
    for (const TreeNode& root : roots)
        appendText(root, 0, out);
    return out;
}

std::vector<TreeNode> parseObjectTree(std::string_view text) {
    std::vector<TreeNode> roots;
    // Adding to a siblings vector can move its elements, but open has already been cut back to
    // depth by then, so no pointer still in open points into that vector.
    std::vector<TreeNode*> open; // the last node at each depth
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        size_t depth = 0;
        while (depth < line.size() && line[depth] == '\t')
            ++depth;
        line.remove_prefix(depth);
        // A line holding only spaces after its tabs counts as blank; leading spaces on other lines
        // stay part of the text.
        if (line.find_first_not_of(' ') == std::string_view::npos)
            continue;
        // Clamping makes a line indented too far hang under the last line. After "A", a line with
        // three tabs becomes A's child: depth is clamped to 1, and siblings is A.children.
        depth = std::min(depth, open.size());
        open.resize(depth);
        std::vector<TreeNode>& siblings = depth == 0 ? roots : open.back()->children;
        siblings.push_back(TreeNode{std::string(line), {}});
        open.push_back(&siblings.back());
    }
    return roots;
}

std::string insertionText(const std::vector<std::string>& path, bool hasChildren) {
    // The path {"CurrentTask","Properties","TaskName"} gives "CurrentTask.TaskName". A longer path
    // uses the node three from the end.
    if (hasChildren || path.size() < 3)
        return {};
    return path[path.size() - 3] + "." + path.back();
}

const om::InterfaceInfo* interfaceOfObject(const om::TypeLibraryInfo& library,
                                           std::string_view objectName) {
    // The first extension whose name matches without case decides the result, even when its class
    // is missing.
    for (const basic::AutomationExtension& e : basic::automationExtensions()) {
        if (!sameText(e.objectName, objectName))
            continue;
        const om::ClassInfo* cls = classWithId(library, e.classId);
        return cls ? cls->defaultInterface : nullptr;
    }
    return nullptr;
}

} // namespace zk::ide
