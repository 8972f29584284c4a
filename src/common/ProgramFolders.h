#pragma once
// Where the programs find their companions and keep their files.

#include <string>

namespace zk {

// The folder of the running program file, with its trailing '/': companion
// programs and read-only resources are looked up there.
std::string ProgramFolder();

// $XDG_DATA_HOME/zentrik/ (default ~/.local/share/zentrik/), with its
// trailing '/': the writable files (task file, log file, mail files). It is
// created, private to the user, when missing.
std::string DataFolder();

// $XDG_STATE_HOME/zentrik/ (default ~/.local/state/zentrik/), with its
// trailing '/': the exception dumps. Created like DataFolder.
std::string StateFolder();

} // namespace zk
