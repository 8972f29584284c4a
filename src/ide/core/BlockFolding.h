#pragma once
// Folding in the editor: which lines open a block (Sub, Function, Property, Type, If ... Then
// at the line's end, For, Do, While, Select, With) and which close one (End Sub, End If...,
// Next, Loop, Wend). Works on the lexer's spans of one line, so comments and strings never
// count.

#include "basic/Lexer.h"

#include <span>
#include <string_view>

namespace zk::ide {

// +1 when the line opens a block, -1 when it closes one, 0 otherwise. `spans` are the line's
// spans with offsets into `text`.
int foldChange(std::string_view text, std::span<const basic::TextSpan> spans);

} // namespace zk::ide
