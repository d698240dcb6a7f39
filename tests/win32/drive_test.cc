// The drives over the Win32 API under wine: C: (the prefix's drive_c) and
// Z: (the Linux root), each with its current directory of its own.
#include <gtest/gtest.h>

#include <string>

#include "current_dir.h"
#include "platform/filesys.h"
#include "platform/win32/disk.h"
#include "text/real_text.h"
#include "win32_support.h"

namespace {

constexpr USHORT kC = 3;
constexpr USHORT kZ = 26;

class Win32Drives : public ::testing::Test {
protected:
    Win32Drives() {
        wchar_t cwd[MAX_PATH];
        saved_cwd_.assign(cwd, GetCurrentDirectoryW(MAX_PATH, cwd));
        wchar_t z[MAX_PATH];
        const DWORD n = GetEnvironmentVariableW(L"=Z:", z, MAX_PATH);
        saved_z_.assign(z, n);
    }
    ~Win32Drives() override {
        SetCurrentDirectoryW(saved_cwd_.c_str());
        SetEnvironmentVariableW(L"=Z:", saved_z_.empty() ? nullptr : saved_z_.c_str());
    }

    std::string current_dir(USHORT drive, USHORT* rc = nullptr) {
        return shown_current_dir(fs, drive, rc);
    }

    Win32Disk disk;
    FileSystem fs{disk, code_page_437()};
    ScratchDir dir;
    std::wstring saved_cwd_;
    std::wstring saved_z_;
};

TEST_F(Win32Drives, CurrentDriveAndTheMapOfDrives) {
    ASSERT_TRUE(SetCurrentDirectoryW(dir.path().c_str()));
    USHORT drive = 0;
    ULONG map = 0;
    EXPECT_EQ(NO_ERROR, fs.query_current_disk(&drive, &map));
    EXPECT_EQ(kC, drive);
    EXPECT_EQ(GetLogicalDrives(), map);
    EXPECT_TRUE(map & (1u << (kC - 1)));
    EXPECT_TRUE(map & (1u << (kZ - 1)));
    ASSERT_TRUE(SetCurrentDirectoryW(L"Z:\\tmp"));
    EXPECT_EQ(NO_ERROR, fs.query_current_disk(&drive, nullptr));
    EXPECT_EQ(kZ, drive);
}

TEST_F(Win32Drives, EachDriveHasItsOwnCurrentDirectory) {
    // The process is on C:; the shell keeps Z:'s in "=Z:".
    ASSERT_TRUE(SetCurrentDirectoryW(dir.path().c_str()));
    ASSERT_TRUE(SetEnvironmentVariableW(L"=Z:", L"Z:\\tmp"));
    const std::string below_root = dir.dos().substr(3);  // "qv-test-…"
    EXPECT_EQ(below_root, current_dir(0));
    EXPECT_EQ(below_root, current_dir(kC));
    EXPECT_EQ("tmp", current_dir(kZ));
    // With none kept, a drive's current directory is its root.
    ASSERT_TRUE(SetEnvironmentVariableW(L"=Z:", nullptr));
    USHORT rc = 0xFFFF;
    EXPECT_EQ("", current_dir(kZ, &rc));
    EXPECT_EQ(NO_ERROR, rc);
    // No current directory for a drive that is not there.
    EXPECT_EQ("", current_dir(missing_drive(), &rc));
    EXPECT_EQ(ERROR_INVALID_DRIVE, rc);
    EXPECT_EQ("", current_dir(27, &rc));
    EXPECT_EQ(ERROR_INVALID_DRIVE, rc);
}

TEST_F(Win32Drives, CurrentDirectoryInCodePage437) {
    dir.make_dir(L"caf\u00e9 \u65e5");
    ASSERT_TRUE(SetCurrentDirectoryW(dir.at(L"caf\u00e9 \u65e5").c_str()));
    const std::string expected = dir.dos().substr(3) + "\\caf\x82 ?";
    EXPECT_EQ(expected, current_dir(0));
    // The directory it names is the one the search then finds.
    HDIR h = HDIR_CREATE;
    FILEFINDBUF found;
    const std::string filespec = "C:\\" + expected + "\\*.*";
    EXPECT_EQ(NO_ERROR, fs.find_first(typed_text_of(fs.code_page(), filespec), &h, 0x37, &found));
    EXPECT_EQ(NO_ERROR, fs.find_close(h));
}

}  // namespace
