#pragma once
// The last resort for an exception that nothing in the main thread handled:
// its description is appended to the launcher's dump file
// ($XDG_STATE_HOME/zentrik/zkerrors.log); only when that file cannot be
// written is the exception shown in an error box.

#include <exception>
#include <string>

namespace zk {

// "Exception CLASS in module MODULE at ADDRESS.\nMESSAGE." — at most 511
// characters; the message gets a full stop when it lacks one.
std::string describeException(const std::exception& error, const std::string& module,
                              const void* address);
// Appends the description to dumpFile; false when the file cannot be opened.
bool appendExceptionDump(const std::string& dumpFile, const std::string& description);

} // namespace zk
