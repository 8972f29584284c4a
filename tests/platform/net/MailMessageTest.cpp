/*
 * Tests the mail helpers directly, with no network. composeMail builds header and body text, and
 * mailAddresses extracts bare addresses from a list. The tests cover the Cc header, CRLF line
 * endings in the body, encoding of a non-ASCII subject, refusal of header injection and address
 * parsing.
 */
#include "platform/linux/net/MailMessage.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

// Turns a failed compose into a test failure that shows the error, and into an empty string.
std::string compose(const MailFields& fields) {
    std::string error;
    const auto text = composeMail(fields, 0, "id@zentrik", error);
    EXPECT_TRUE(text) << error;
    return text.value_or("");
}

std::string bodyOf(const std::string& message) {
    // The body starts after the first empty line, the CR LF CR LF that ends the headers.
    return message.substr(message.find("\r\n\r\n") + 4);
}

TEST(MailMessage, CcHeaderOnlyWhenGiven) {
    const auto without = compose({"a@x.test", "b@y.test", "", "Hi", "text"});
    EXPECT_EQ(without.find("\r\nCc:"), std::string::npos);
    const auto with = compose({"a@x.test", "b@y.test", "c@z.test", "Hi", "text"});
    EXPECT_NE(with.find("\r\nCc: c@z.test\r\n"), std::string::npos);
    EXPECT_NE(with.find("\r\nSubject: Hi\r\n"), std::string::npos);
}

TEST(MailMessage, BodyLinesEndInCrLf) {
    // An empty body stays empty. A bare LF becomes CR LF and a final CR LF is added. In the third
    // case the lone CR before "last" becomes CR LF while existing pairs are kept, and the lone dot
    // is not doubled.
    EXPECT_EQ(bodyOf(compose({"a@x.test", "b@y.test", "", "s", ""})), "");
    EXPECT_EQ(bodyOf(compose({"a@x.test", "b@y.test", "", "s", "one\ntwo"})), "one\r\ntwo\r\n");
    EXPECT_EQ(bodyOf(compose({"a@x.test", "b@y.test", "", "s", "one\r\n\r\n.\rlast\r\n"})),
              "one\r\n\r\n.\r\nlast\r\n");
}

TEST(MailMessage, NonAsciiSubjectIsEncoded) {
    const auto text = compose({"a@x.test", "b@y.test", "", "Grüße", "x"});
    // A non-ASCII subject is sent as an RFC 2047 encoded word in the base64 form.
    EXPECT_NE(text.find("\r\nSubject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"), std::string::npos);
}

TEST(MailMessage, HeaderValueWithLineBreakIsRefused) {
    std::string error;
    EXPECT_FALSE(
        composeMail({"a@x.test", "b@y.test", "", "Hi\r\nBcc: evil@x.test", ""}, 0, "id", error));
    EXPECT_FALSE(error.empty());
}

TEST(MailMessage, AddressListsYieldTheBareAddresses) {
    // Commas and semicolons both separate entries, display names are dropped, and a comma inside
    // quotes does not split an entry.
    EXPECT_EQ(mailAddresses("Ann <ann@x.test>, bob@y.test;  \"C, D\" <cd@z.test>"),
              (std::vector<std::string>{"ann@x.test", "bob@y.test", "cd@z.test"}));
    // An empty list is valid and gives no addresses. An unclosed bracket or a word without @ gives
    // no result.
    EXPECT_EQ(mailAddresses(""), std::vector<std::string>{});
    EXPECT_FALSE(mailAddresses("Ann <ann@x.test"));
    EXPECT_FALSE(mailAddresses("not an address"));
}

} // namespace
} // namespace zk
