#include "automation/server/UnavailableDialUp.h"

namespace zk::automation {
namespace {

// ERROR_CANNOT_FIND_PHONEBOOK_ENTRY: the number dial-up users know for "no such entry".
constexpr std::int32_t kNoDialUpService = 623;

} // namespace

DialUpResult UnavailableDialUp::connect(const std::string& entry) {
    return {kNoDialUpService,
            "Error 623: no dial-up service is available to dial \"" + entry + "\""};
}

DialUpResult UnavailableDialUp::hangUp(const std::string& entry) {
    return {kNoDialUpService,
            "Error 623: no dial-up service is available to hang up \"" + entry + "\""};
}

} // namespace zk::automation
