// The file-system queries over POSIX: free space and the volume label.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fs_support.h"
#include "platform/filesys.h"
#include "platform/posix/disk.h"
#include "text/real_text.h"

namespace {

// Free bytes, as sector size times sectors per unit times units available. The cast comes first so
// that both multiplications are done in ULONGLONG.
ULONGLONG product(const FSALLOCATE& a) {
    return static_cast<ULONGLONG>(a.cbSector) * a.cSectorUnit * a.cUnitAvail;
}

// The queries answer for the directory the last search looked in.
class SearchedDirectory : public ::testing::Test {
protected:
    // Searches `dir` (a POSIX path) for everything in it, and closes the search.
    void search_in(const std::string& dir) {
        HDIR handle = HDIR_CREATE;
        FILEFINDBUF found;
        // A failed assertion here returns from search_in alone; the calling test goes on with
        // searched not set.
        ASSERT_EQ(NO_ERROR, fs.find_first(typed_text_of(fs.code_page(), (dos_path(dir) + "\\*.*")),
                                          &handle, 0x37, &found));
        // Taken before find_close, while the handle still stands for the search.
        searched = fs.searched_volume(handle);
        EXPECT_EQ(NO_ERROR, fs.find_close(handle));
    }
    std::string searched;  // the searched directory's, where the queries answer
    // Declared before fs, which is built on it, so that it is also destroyed after fs.
    PosixDisk disk;
    FileSystem fs{disk, code_page_437()};
};

TEST_F(SearchedDirectory, OnlyDriveCAnswers) {
    FSALLOCATE a{};
    // The 99 is a marker: a query refused for its drive must leave it in place.
    a.cUnitAvail = 99;
    EXPECT_EQ(ERROR_INVALID_DRIVE, fs.query_fs_info(4, searched, FSIL_ALLOC, &a, sizeof a));
    EXPECT_EQ(ERROR_INVALID_DRIVE, fs.query_fs_info(28, searched, FSIL_ALLOC, &a, sizeof a));
    EXPECT_EQ(99u, a.cUnitAvail);
    EXPECT_EQ(ERROR_BUFFER_OVERFLOW, fs.query_fs_info(3, searched, FSIL_ALLOC, &a, sizeof a - 1));
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, searched, FSIL_ALLOC, &a, sizeof a));
}

TEST_F(SearchedDirectory, DirectoryGoneSinceTheSearchLeavesTheRecords) {
    TempDir tmp;
    const std::string dir = tmp.at("gone");
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
    search_in(dir);
    // searched was filled while the directory existed, so the queries below are the first to meet
    // its absence.
    ASSERT_EQ(0, rmdir(dir.c_str()));
    FSINFO info{};
    std::strcpy(info.szVolLabel, "KEPT");
    EXPECT_NE(NO_ERROR, fs.query_fs_info(3, searched, FSIL_VOLSER, &info, sizeof info));
    EXPECT_STREQ("KEPT", info.szVolLabel);
    FSALLOCATE a{};
    EXPECT_NE(NO_ERROR, fs.query_fs_info(3, searched, FSIL_ALLOC, &a, sizeof a));
    EXPECT_EQ(0u, product(a));
}

TEST_F(SearchedDirectory, FileSystemWithoutLabel) {
    // tmpfs does not answer the label ioctl.
    char dir[] = "/dev/shm/qv-label-XXXXXX";
    // mkdtemp writes the name over the X's, so dir has to be a writable array.
    if (!mkdtemp(dir)) GTEST_SKIP() << "no /dev/shm";
    search_in(dir);
    FSINFO info{};
    // The marker tells an empty label written by a successful query from a field left untouched.
    std::strcpy(info.szVolLabel, "JUNK");
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, searched, FSIL_VOLSER, &info, sizeof info));
    EXPECT_STREQ("", info.szVolLabel);
    rmdir(dir);
}

TEST_F(SearchedDirectory, LabelCutToElevenAndFreeSpaceAsDfShowsIt) {
    LoopVolume volume;
    std::string why;
    if (!volume.mount("Qv_Label_1234", &why)) GTEST_SKIP() << why;
    search_in(volume.path());
    FSINFO info{};
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, searched, FSIL_VOLSER, &info, sizeof info));
    // The label has 13 characters: the first 11 stay and "34" is dropped. cch counts them without
    // the terminator.
    EXPECT_STREQ("Qv_Label_12", info.szVolLabel);
    EXPECT_EQ(11, info.cch);

    FSALLOCATE a{};
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, searched, FSIL_ALLOC, &a, sizeof a));
    struct statvfs vfs;
    ASSERT_EQ(0, statvfs(volume.path().c_str(), &vfs));
    // f_bavail leaves out the blocks reserved for root, and f_frsize is the unit it is counted in.
    EXPECT_EQ(static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize, product(a));
    EXPECT_LT(product(a), 8u << 20);  // the volume's, not the root's
    EXPECT_GT(product(a), 0u);
}

}  // namespace
