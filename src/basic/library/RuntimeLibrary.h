#pragma once
// The runtime library: each group of built-in functions registers itself in the engine's
// table (Engine::Engine calls these).

#include "basic/Builtins.h"

namespace basic {

// Len, Left$, InStrRev, Replace, Split, Join, Filter, StrComp, ChrW, Hex, Format...
void registerStringFunctions(BuiltinRegistry& registry);
// Exp, Log, Sin, Cos, Tan, Atn, Rnd, Randomize, Round.
void registerMathFunctions(BuiltinRegistry& registry);
// Now, Date, Time, Timer, DateAdd, DateDiff, DatePart, DateSerial, Year, Weekday...
void registerDateFunctions(BuiltinRegistry& registry);
// vbCrLf, vbTab, vbTextCompare, vbSunday, vbLongDate, vbObjectError, vbEmpty... .
void registerTextConstants(BuiltinRegistry& registry);
// CreateObject and GetObject, through the host's object creator.
void registerObjectFunctions(BuiltinRegistry& registry);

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
