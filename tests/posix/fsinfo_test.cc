// The file-system queries over POSIX: free space and the volume label.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/filesys.h"

namespace {

ULONGLONG product(const FSALLOCATE& a) {
    return static_cast<ULONGLONG>(a.cbSector) * a.cSectorUnit * a.cUnitAvail;
}

class SearchedDirectory : public ::testing::Test {
protected:
    ~SearchedDirectory() override { note_posix_searched_directory("."); }
    PosixFileSystem fs;
};

TEST_F(SearchedDirectory, OnlyDriveCAnswers) {
    FSALLOCATE a{};
    a.cUnitAvail = 99;
    EXPECT_EQ(ERROR_INVALID_DRIVE, fs.query_fs_info(4, FSIL_ALLOC, &a, sizeof a));
    EXPECT_EQ(ERROR_INVALID_DRIVE, fs.query_fs_info(28, FSIL_ALLOC, &a, sizeof a));
    EXPECT_EQ(99u, a.cUnitAvail);
    EXPECT_EQ(ERROR_BUFFER_OVERFLOW, fs.query_fs_info(3, FSIL_ALLOC, &a, sizeof a - 1));
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, FSIL_ALLOC, &a, sizeof a));
}

TEST_F(SearchedDirectory, MissingDirectoryLeavesTheRecords) {
    note_posix_searched_directory("/nonexistent/qv");
    FSINFO info{};
    std::strcpy(info.szVolLabel, "KEPT");
    EXPECT_NE(NO_ERROR, fs.query_fs_info(3, FSIL_VOLSER, &info, sizeof info));
    EXPECT_STREQ("KEPT", info.szVolLabel);
    FSALLOCATE a{};
    EXPECT_NE(NO_ERROR, fs.query_fs_info(3, FSIL_ALLOC, &a, sizeof a));
    EXPECT_EQ(0u, product(a));
}

TEST_F(SearchedDirectory, FileSystemWithoutLabel) {
    // tmpfs does not answer the label ioctl.
    char dir[] = "/dev/shm/qv-label-XXXXXX";
    if (!mkdtemp(dir)) GTEST_SKIP() << "no /dev/shm";
    note_posix_searched_directory(dir);
    FSINFO info{};
    std::strcpy(info.szVolLabel, "JUNK");
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, FSIL_VOLSER, &info, sizeof info));
    EXPECT_STREQ("", info.szVolLabel);
    rmdir(dir);
}

// An ext4 image with a label of 13 characters, mounted on a loop device:
// needs root and loop devices, and is skipped without them.
class LabelledVolume : public SearchedDirectory {
protected:
    void SetUp() override {
        char dir[] = "/tmp/qv-volume-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        top_ = dir;
        mount_point_ = top_ + "/mnt";
        const std::string image = top_ + "/image";
        ASSERT_EQ(0, mkdir(mount_point_.c_str(), 0755));
        if (geteuid() != 0) GTEST_SKIP() << "needs root to mount";
        const std::string make = "truncate -s 8M " + image + " && mkfs.ext4 -q -L Qv_Label_1234 " +
                                 image + " && mount -o loop " + image + " " + mount_point_ +
                                 " 2>/dev/null";
        if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot mount a loop device";
        mounted_ = true;
    }
    void TearDown() override {
        if (mounted_) umount(mount_point_.c_str());
        std::system(("rm -rf " + top_).c_str());
    }
    std::string top_, mount_point_;
    bool mounted_ = false;
};

TEST_F(LabelledVolume, LabelCutToElevenAndFreeSpaceAsDfShowsIt) {
    note_posix_searched_directory(mount_point_);
    FSINFO info{};
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, FSIL_VOLSER, &info, sizeof info));
    EXPECT_STREQ("Qv_Label_12", info.szVolLabel);
    EXPECT_EQ(11, info.cch);

    FSALLOCATE a{};
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, FSIL_ALLOC, &a, sizeof a));
    struct statvfs vfs;
    ASSERT_EQ(0, statvfs(mount_point_.c_str(), &vfs));
    EXPECT_EQ(static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize, product(a));
    EXPECT_LT(product(a), 8u << 20);  // the volume's, not the root's
    EXPECT_GT(product(a), 0u);
}

}  // namespace
