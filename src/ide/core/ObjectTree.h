#pragma once
// The object browser's tree: objects, their member groups and the members, as scripts name
// them ("CurrentTask" > "Properties" > "TaskName"). Its file form ("Zentrik.otd") is one node
// per line, each leading tab putting the node one level deeper. The tree is made from the
// automation library's type information at build time, so it never drifts from the library.

#include "platform/ObjectModel.h"

#include <string>
#include <string_view>
#include <vector>

namespace zk::ide {

struct TreeNode {
    std::string text;
    std::vector<TreeNode> children;
};

// One object per attached automation object (named as scripts write it), with the groups
// "Properties" and "Methods" and the members in each, in the order of the library's tables.
std::vector<TreeNode> objectTreeOf(const om::TypeLibraryInfo& library);

std::string objectTreeText(const std::vector<TreeNode>& roots);
// Lines deeper than the line above by more than one tab hang under that line; blank lines
// are skipped; a CR before the line end is dropped.
std::vector<TreeNode> parseObjectTree(std::string_view text);

// What inserting a node puts into the script: its grandparent's text, ".", its own text, for a
// node without children that is two levels deep ("CurrentTask.TaskName"); nothing otherwise.
// `path` is the texts from the root down to the node.
std::string insertionText(const std::vector<std::string>& path, bool hasChildren);

// The interface of the object attached as `objectName` ("CurrentTask", without case), or
// nullptr.
const om::InterfaceInfo* interfaceOfObject(const om::TypeLibraryInfo& library,
                                           std::string_view objectName);

} // namespace zk::ide
