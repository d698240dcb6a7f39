// The POSIX current drive and directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "current_dir.h"
#include "platform/filesys.h"
#include "platform/posix/disk.h"
#include "text/code_page_text.h"

namespace {

TEST(PosixDrive, OnlyDriveCHasACurrentDirectory) {
    PosixDisk disk;
    FileSystem fs{disk, code_page_437()};
    USHORT drive = 0;
    ULONG map = 0;
    EXPECT_EQ(NO_ERROR, fs.query_current_disk(&drive, &map));
    EXPECT_EQ(3, drive);
    // Bit 0 of the map stands for A:, so drive 3 gives 1 << 2, which is 4; a second drive would
    // fail the comparison.
    EXPECT_EQ(1u << 2, map);

    char cwd[4096];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    // cwd + 1 drops the leading slash: "/tmp/x" is expected as "tmp\x".
    std::string expected = utf8_to_code_page(code_page_437(), cwd + 1);
    for (char& c : expected)
        if (c == '/') c = '\\';

    // 0 means the current drive, found to be 3 above, so both give one answer.
    for (USHORT d : {0, 3}) {
        USHORT rc = 0xFFFF;
        EXPECT_EQ(expected, shown_current_dir(fs, d, &rc));
        EXPECT_EQ(NO_ERROR, rc);
    }
    std::vector<std::string> names;
    EXPECT_EQ(ERROR_INVALID_DRIVE, fs.query_current_dir(4, &names));
    EXPECT_EQ(ERROR_INVALID_DRIVE, fs.query_current_dir(1, &names));
}

}  // namespace
