/*
 * Tests parseServerAddress, which splits a server string into a scheme, a host and a port (0 when
 * no port is given), or fails with an error text. A table of valid and invalid inputs drives one
 * parameterised test, and a separate test checks how authority() rebuilds host and port.
 */
#include "platform/linux/net/ServerAddress.h"

#include <gtest/gtest.h>
#include <ostream>

namespace zk {
namespace {

// valid selects the branch. scheme, host and port are checked only for valid inputs.
struct AddressCase {
    const char* value;
    bool valid;
    const char* scheme;
    const char* host;
    int port;
};

// Names the case in test output, in place of its bytes.
void PrintTo(const AddressCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::string(c.value));
}

class ServerAddressParsing : public testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddressParsing, SplitsSchemeHostAndPort) {
    const auto& c = GetParam();
    std::string error;
    const auto address = parseServerAddress(c.value, error);
    // ASSERT ends the case on a mismatch, so an empty result is never dereferenced below.
    ASSERT_EQ(address.has_value(), c.valid) << c.value << ": " << error;
    if (!c.valid) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(address->scheme, c.scheme);
    EXPECT_EQ(address->host, c.host);
    EXPECT_EQ(address->port, c.port);
}

// Surrounding spaces are trimmed, the scheme is lowercased ("FTPS" gives "ftps"), a trailing "/"
// is accepted, and IPv6 brackets are removed. A port must be digits from 1 to 65535. User info, a
// path, CR LF and an unclosed bracket are refused.
INSTANTIATE_TEST_SUITE_P(
    Values, ServerAddressParsing,
    testing::Values(
        AddressCase{"ftp.example.com", true, "", "ftp.example.com", 0},
        AddressCase{" mail.example.com:2525 ", true, "", "mail.example.com", 2525},
        AddressCase{"FTPS://files.example.com/", true, "ftps", "files.example.com", 0},
        AddressCase{"ftpes://files.example.com:2121", true, "ftpes", "files.example.com", 2121},
        AddressCase{"[::1]:110", true, "", "::1", 110},
        AddressCase{"pop3s://[fe80::1]", true, "pop3s", "fe80::1", 0},
        AddressCase{"", false, "", "", 0}, AddressCase{"host:", false, "", "", 0},
        AddressCase{"host:0", false, "", "", 0}, AddressCase{"host:65536", false, "", "", 0},
        AddressCase{"host:21x", false, "", "", 0}, AddressCase{"user@host", false, "", "", 0},
        AddressCase{"host/path", false, "", "", 0}, AddressCase{"host\r\nQUIT", false, "", "", 0},
        AddressCase{"[::1", false, "", "", 0}));

// authority() uses the given port when none was parsed and restores the brackets around IPv6, so
// "[::1]" with 21 gives "[::1]:21".
TEST(ServerAddress, AuthorityBracketsIpv6) {
    std::string error;
    EXPECT_EQ(parseServerAddress("[::1]", error)->authority(21), "[::1]:21");
    EXPECT_EQ(parseServerAddress("localhost", error)->authority(25), "localhost:25");
}

} // namespace
} // namespace zk
