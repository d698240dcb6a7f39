// The file-system queries over the Win32 API under wine: the label of C:
// (from the prefix's .windows-label) and the free space of the drive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/filesys.h"
#include "platform/win32/disk.h"
#include "win32_support.h"

namespace {

// Holds the answers of query_fs_info against what Win32 itself reports for the same drive, then
// checks the queries that must fail. Each test builds its own Win32Disk and a FileSystem over it,
// so the tests share nothing but the drive.
constexpr USHORT kC = 3;

// The cast comes first so that the whole product is taken in 64 bits: 512 * 8 * 2,000,000 is
// 8,192,000,000, past what 32 bits hold.
ULONGLONG product(const FSALLOCATE& a) {
    return static_cast<ULONGLONG>(a.cbSector) * a.cSectorUnit * a.cUnitAvail;
}

ULONGLONG available(const wchar_t* root) {
    ULARGE_INTEGER free_to_caller{}, total{}, free_total{};
    GetDiskFreeSpaceExW(root, &free_to_caller, &total, &free_total);
    return free_to_caller.QuadPart;
}

TEST(Win32FsInfo, LabelOfTheDrive) {
    Win32Disk disk;
    FileSystem fs{disk, code_page_437()};
    FSINFO info{};
    ASSERT_EQ(NO_ERROR, fs.query_fs_info(kC, "", FSIL_VOLSER, &info, sizeof info));
    EXPECT_STREQ("QV TEST", info.szVolLabel);
    // The length counts the space but not the closing null.
    EXPECT_EQ(7, info.cch);
    DWORD serial = 0;
    ASSERT_TRUE(GetVolumeInformationW(L"C:\\", nullptr, 0, &serial, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(serial, info.ulVSN);
}

TEST(Win32FsInfo, FreeSpaceAsTheDriveReportsIt) {
    Win32Disk disk;
    FileSystem fs{disk, code_page_437()};
    const ULONGLONG before = available(L"C:\\");
    FSALLOCATE a{};
    ASSERT_EQ(NO_ERROR, fs.query_fs_info(kC, "", FSIL_ALLOC, &a, sizeof a));
    const ULONGLONG after = available(L"C:\\");
    // Other tests write on the same disk meanwhile: between the two, give or take.
    const ULONGLONG slack = 256ull << 20;
    // With 10 GiB before and 9 GiB after, anything from 8.75 to 10.25 GiB passes.
    EXPECT_LE(product(a), (before > after ? before : after) + slack);
    // The slack is added on this side, not taken from the other, where an unsigned difference
    // would wrap on a drive with less than 256 MiB free.
    EXPECT_GE(product(a) + slack, before < after ? before : after);
    EXPECT_GT(product(a), 0u);
    EXPECT_GT(a.cUnit, 0u);
}

TEST(Win32FsInfo, QueriesThatCannotBeAnsweredLeaveTheRecord) {
    Win32Disk disk;
    FileSystem fs{disk, code_page_437()};
    FSINFO info{};
    // Marks both records, which all the cases share, so that a write by any failing query to these
    // fields shows after the loop.
    std::strcpy(info.szVolLabel, "KEPT");
    FSALLOCATE a{};
    a.cUnitAvail = 99;
    struct Case {
        USHORT drive, level, size, rc;
    } cases[] = {
        {missing_drive(), FSIL_VOLSER, sizeof info, ERROR_INVALID_DRIVE},
        {missing_drive(), FSIL_ALLOC, sizeof a, ERROR_INVALID_DRIVE},
        {28, FSIL_VOLSER, sizeof info, ERROR_INVALID_DRIVE},  // '\' before any network search
        {0, FSIL_ALLOC, sizeof a, ERROR_INVALID_DRIVE},
        {kC, FSIL_VOLSER, sizeof info - 1, ERROR_BUFFER_OVERFLOW},
        {kC, FSIL_ALLOC, sizeof a - 1, ERROR_BUFFER_OVERFLOW},
        {kC, 3, sizeof info, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // The unknown level 3 gets the FSINFO record too, matching the size its case gives.
        void* buffer = c.level == FSIL_ALLOC ? static_cast<void*>(&a) : static_cast<void*>(&info);
        EXPECT_EQ(c.rc, fs.query_fs_info(c.drive, "", c.level, buffer, c.size))
            << c.drive << " " << c.level;
    }
    EXPECT_STREQ("KEPT", info.szVolLabel);
    EXPECT_EQ(99u, a.cUnitAvail);
}

}  // namespace
