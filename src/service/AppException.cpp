#include "service/AppException.h"

#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace zk {
namespace {

constexpr std::size_t kMaxDescription = 511;

std::string className(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

} // namespace

std::string describeException(const std::exception& error, const std::string& module,
                              const void* address) {
    char where[32];
    std::snprintf(where, sizeof where, "%p", address);
    std::string message = error.what();
    if (message.empty() || message.back() != '.')
        message += '.';
    std::string text =
        "Exception " + className(error) + " in module " + module + " at " + where + ".\n" + message;
    if (text.size() > kMaxDescription)
        text.resize(kMaxDescription);
    return text;
}

bool appendExceptionDump(const std::string& dumpFile, const std::string& description) {
    std::FILE* file = std::fopen(dumpFile.c_str(), "ae");
    if (!file)
        return false;
    const bool written =
        std::fwrite(description.data(), 1, description.size(), file) == description.size();
    return std::fclose(file) == 0 && written;
}

} // namespace zk
