#pragma once
// The user's wastebasket: deleted files go there, so that they can be restored.

#include <string>

namespace zk {

class Trash {
public:
    virtual ~Trash() = default;
    // Moves a file or folder to the trash; on failure says why in error.
    virtual bool moveToTrash(const std::string& path, std::string& error) = 0;
};

} // namespace zk
