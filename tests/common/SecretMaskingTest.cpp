#include "common/SecretMasking.h"

#include <gtest/gtest.h>

namespace zk {
namespace {

TEST(SecretMasking, PasswordsOfEveryCarrierAreMasked) {
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {R"(FTPUPLOAD: "h","u","pw",21,"a","b","log",1)",
         R"(FTPUPLOAD: "h","u","********",21,"a","b","log",1)"},
        {R"(T::FTPDOWNLOAD: "h","u","pw","21","a","b","",0)",
         R"(T::FTPDOWNLOAD: "h","u","********","21","a","b","",0)"},
        {R"(FTPLOGIN: "h, with comma","u","pw",21,"",0)",
         R"(FTPLOGIN: "h, with comma","u","********",21,"",0)"},
        {R"(POP: "mail","me","pw",1,0)", R"(POP: "mail","me","********",1,0)"},
        {R"(Job::OS: Login,"me","pw","WORKGROUP")",
         R"(Job::OS: Login,"me","********","WORKGROUP")"},
        // A quote typed into the password does not leave its tail readable.
        {R"(POP: "mail","me","p"w",1,0)", R"(POP: "mail","me","********",1,0)"},
        // Last value, bare value, empty value, a line cut short.
        {R"(POP: "mail","me",bare,1,0)", R"(POP: "mail","me",********,1,0)"},
        {R"(POP: "mail","me","",1,0)", R"(POP: "mail","me","",1,0)"},
        {R"(POP: "mail","me")", R"(POP: "mail","me")"},
        {R"(FTPLOGIN: "h","u","pw)", R"(FTPLOGIN: "h","u","********)"},
        // Two lines in one text (a PLAYSTEPS macro): both masked, line ends kept.
        {"POP: \"m\",\"u\",\"a\",1,0\r\nFTPLOGIN: \"h\",\"u\",\"b\",21,\"\",0\r\n",
         "POP: \"m\",\"u\",\"********\",1,0\r\nFTPLOGIN: \"h\",\"u\",\"********\",21,\"\",0\r\n"},
        // Any one separator after the colon, as the step reader accepts it.
        {"FTPLOGIN:\t\"h\",\"u\",\"pw\",21,\"\",0",
         "FTPLOGIN:\t\"h\",\"u\",\"********\",21,\"\",0"},
        {"T::OS:\tLogin,\"me\",\"pw\",\"\"", "T::OS:\tLogin,\"me\",\"********\",\"\""},
        {R"(POP:_"mail","me","pw",1,0)", R"(POP:_"mail","me","********",1,0)"},
        // Not carriers: other keywords, keywords inside words, other OS forms.
        {R"(SMTP: "h","u","p","s","t","f")", R"(SMTP: "h","u","p","s","t","f")"},
        {R"(XPOP: "m","u","p",1,0)", R"(XPOP: "m","u","p",1,0)"},
        {"OS: Logout", "OS: Logout"},
        {"Step Okay", "Step Okay"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecrets(c.text), c.masked) << c.text;
}

} // namespace
} // namespace zk
