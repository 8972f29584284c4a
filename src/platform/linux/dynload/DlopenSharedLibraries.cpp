/*
 * Loads shared libraries by full path and caches each one under its resolved path, guarded by a
 * mutex. Two spellings of one file then yield the same SharedLibrary. A static helper maps an
 * address back to the file that holds it.
 */
#include "platform/linux/dynload/DlopenSharedLibraries.h"

#include <dlfcn.h>
#include <filesystem>

namespace zk {
namespace {

class DlopenLibrary final : public SharedLibrary {
public:
    explicit DlopenLibrary(void* handle) : handle_(handle) {}
    void* symbol(const std::string& name) override { return dlsym(handle_, name.c_str()); }

private:
    void* handle_; // never closed: see the header
};

} // namespace

std::shared_ptr<SharedLibrary> DlopenSharedLibraries::open(const std::string& path,
                                                           std::string& error) {
    std::error_code ec;
    // Links and ".." are resolved where possible, so "/opt/a/../b.so" and "/opt/b.so" share one
    // entry. On error the key falls back to the given text.
    std::string key = std::filesystem::weakly_canonical(path, ec).string();
    if (ec || key.empty())
        key = path;
    std::lock_guard lock(mutex_);
    if (auto found = loaded_.find(key); found != loaded_.end())
        return found->second;
    if (path.empty() || path.front() != '/') {
        // A bare name would be searched along the loader's path: only full paths are loaded.
        error = "\"" + path + "\" is not a full path";
        return nullptr;
    }
    // The resolved key is loaded, not the given text, so the loaded file matches its cache entry.
    void* handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        // When dlerror gives nothing, a message is built instead.
        error = why ? why : "cannot load " + key;
        return nullptr;
    }
    auto library = std::make_shared<DlopenLibrary>(handle);
    loaded_.emplace(key, library);
    return library;
}

std::string DlopenSharedLibraries::pathOfLibraryContaining(const void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return {};
    std::error_code ec;
    std::string path = std::filesystem::weakly_canonical(info.dli_fname, ec).string();
    // If resolution fails, the loader's own name is returned unchanged.
    return ec ? std::string(info.dli_fname) : path;
}

} // namespace zk
