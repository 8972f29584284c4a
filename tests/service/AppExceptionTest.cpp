/*
 * Checks the exception report and its dump file: describeException builds a header naming the
 * exception class, the module and the address, then adds the message with one closing full stop,
 * capped in length. appendExceptionDump adds each text to the file with no separator, and reports
 * failure when the file's folder does not exist.
 */
#include "service/AppException.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>

namespace zk {
namespace {

TEST(AppException, DescribesClassModuleAddressAndMessageWithAFullStop) {
    const void* address = reinterpret_cast<const void*>(0x1234);
    EXPECT_EQ(describeException(std::runtime_error("Disk full"), "zentrik", address),
              "Exception std::runtime_error in module zentrik at 0x1234.\nDisk full.");
    // "Done." already ends in a full stop, so no second one is added.
    EXPECT_EQ(describeException(std::logic_error("Done."), "zentrik", address),
              "Exception std::logic_error in module zentrik at 0x1234.\nDone.");
    // A 2000-character message must come back cut to 511 characters in all, header included.
    EXPECT_EQ(
        describeException(std::runtime_error(std::string(2000, 'x')), "zentrik", address).size(),
        511u);
}

TEST(AppException, DumpsAreAppendedOneAfterTheOther) {
    char pattern[] = "/tmp/zk-dump-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const std::string dump = folder + "/zkerrors.log";
    ASSERT_TRUE(appendExceptionDump(dump, "first"));
    ASSERT_TRUE(appendExceptionDump(dump, "second"));
    std::stringstream text;
    text << std::ifstream(dump).rdbuf();
    EXPECT_EQ(text.str(), "firstsecond");
    EXPECT_FALSE(appendExceptionDump(folder + "/missing/zkerrors.log", "lost"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace zk
