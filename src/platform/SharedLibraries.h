#pragma once
// Loading shared libraries at run time: the object creator loads the library that the store
// names for a class and asks it for its entry points.

#include <memory>
#include <string>

namespace zk {

class SharedLibrary {
public:
    virtual ~SharedLibrary() = default;
    // The address of an exported symbol, or nullptr when the library has none of that name.
    virtual void* symbol(const std::string& name) = 0;
};

class SharedLibraries {
public:
    virtual ~SharedLibraries() = default;
    // The library at `path`, loaded once and kept loaded while the process runs (objects it
    // made may outlive every caller's interest in it). nullptr and `error` set when it cannot
    // be loaded.
    virtual std::shared_ptr<SharedLibrary> open(const std::string& path, std::string& error) = 0;
};

} // namespace zk
