#pragma once
// The runtime library: groups of built-in functions and constants registered into an engine's
// table. Each group lives in a file of its own.

namespace basic {

class BuiltinRegistry;

// Open, Close, Print #, Write #, Input #, Line Input #, Get, Put, Seek, EOF, LOF, Loc, FreeFile.
void registerFileFunctions(BuiltinRegistry& registry);
// Dir, Kill, FileCopy, Name, MkDir, RmDir, ChDir, CurDir, FileLen, FileDateTime, GetAttr,
// SetAttr and the attribute constants.
void registerFileSystemFunctions(BuiltinRegistry& registry);
// Shell, Environ, Command, Wait, Sleep, Beep, DoEvents and Erl.
void registerSystemFunctions(BuiltinRegistry& registry);
// MsgBox, InputBox and their constants.
void registerDialogFunctions(BuiltinRegistry& registry);
// The Mid statement, LSet and RSet.
void registerStringStatements(BuiltinRegistry& registry);

} // namespace basic
