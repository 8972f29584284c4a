#pragma once
// The dialer of a system without a dial-up service: every attempt fails with a code and a
// message that says so, as a failed dial would.

#include "platform/DialUp.h"

namespace zk::automation {

class UnavailableDialUp final : public DialUp {
public:
    DialUpResult connect(const std::string& entry) override;
    DialUpResult hangUp(const std::string& entry) override;
};

} // namespace zk::automation
