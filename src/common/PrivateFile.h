#pragma once
// Files that only their owner may read (the log, FTP trails): created 0600
// whatever the process's umask, always written at their end.

#include <cstdio>
#include <string>

namespace zk {

// Opens path for appending, creating it 0600 when it does not exist; emptied
// first when truncate is set. The stream does not pass to started programs.
// nullptr when it cannot be opened.
std::FILE* openPrivateFile(const std::string& path, bool truncate = false);

} // namespace zk
