#pragma once
// Step lines carry passwords in the clear (FTP and mail logins, the system
// logon). Everything that leaves a step line where others can read it (the
// log file, status messages) passes through MaskSecrets first.

#include <string>

namespace zk {

inline constexpr const char* kMaskedSecret = "********";

// The text with the password value of every FTPUPLOAD, FTPDOWNLOAD, FTPLOGIN,
// POP and "OS: Login" step line in it replaced by kMaskedSecret. The step
// line may stand anywhere in the text (log lines carry "task::" before it).
std::string MaskSecrets(std::string text);

} // namespace zk
