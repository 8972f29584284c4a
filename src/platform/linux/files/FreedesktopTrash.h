#pragma once
// The home trash of the freedesktop.org trash specification:
// $XDG_DATA_HOME/Trash/files holds the items, Trash/info one .trashinfo per
// item with its original path and deletion date, so file managers can show
// and restore them. Items on another file system are copied in and then
// removed.

#include "platform/Trash.h"

namespace zk {

class FreedesktopTrash final : public Trash {
public:
    // trashFolder empty: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash.
    explicit FreedesktopTrash(std::string trashFolder = {});
    bool moveToTrash(const std::string& path, std::string& error) override;

private:
    std::string folder_;
};

} // namespace zk
