// Volume labels through libblkid: the mount's source, the probe, the cache
// and /dev/disk/by-label, each on its own.
#include "platform/posix/label.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fs_support.h"

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MountSourceOf, FindsTheLineByItsDeviceNumber) {
    // The third field is the device number. The optional fields before the lone "-" vary from none
    // to three here, so the source can be found only by counting from that dash: the type comes
    // first, then the source. A space inside a field is written \040. The last two lines are cut
    // short, one after the dash and one after the device number, and must count as not found.
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "50 22 0:44 / /media/win rw,relatime - fuseblk /dev/sdb1 rw,user_id=0\n"
        "51 22 0:45 / /mnt/my\\040disk rw - fuse /home/me/disk\\040images/win.img rw\n"
        "52 22 0:46 / /mnt/x rw shared:7 master:3 propagate_from:2 - vfat /dev/sdc1 rw\n"
        "53 22 0:47 / /tmp rw - tmpfs tmpfs rw\n"
        "54 22 0:48 / /broken rw - \n"
        "55 22 0:49\n";
    struct Case {
        unsigned major, minor;
        bool found;
        const char* source;
    } cases[] = {
        {8, 1, true, "/dev/sda1"},
        {0, 44, true, "/dev/sdb1"},
        {0, 45, true, "/home/me/disk images/win.img"},
        {0, 46, true, "/dev/sdc1"},
        {0, 47, true, "tmpfs"},
        {0, 48, false, ""},
        {0, 49, false, ""},
        {0, 4, false, ""},  // "0:4" is no prefix of "0:44"
        {8, 2, false, ""},
    };
    for (const Case& c : cases) {
        std::string source;
        EXPECT_EQ(c.found, mount_source_of(mountinfo, c.major, c.minor, &source))
            << c.major << ":" << c.minor;
        if (c.found) {
            EXPECT_EQ(c.source, source) << c.major << ":" << c.minor;
        }
    }
}

// udev writes a character that it will not put in a link name as \x and two hex digits, so
// "A\x2fB" stands for "A/B", which no file name could hold. An escape without two hex digits stays
// as text.
TEST(UdevUnescaped, HexEscapesUndone) {
    EXPECT_EQ("MY DISK", udev_unescaped("MY\\x20DISK"));
    EXPECT_EQ("A/B", udev_unescaped("A\\x2fB"));
    EXPECT_EQ("WINDISK", udev_unescaped("WINDISK"));
    EXPECT_EQ("\xc3\xa9T\xc3\xa9", udev_unescaped("\\xc3\\xa9T\\xc3\\xa9"));
    EXPECT_EQ("END\\x2", udev_unescaped("END\\x2"));  // cut short: kept as it is
    EXPECT_EQ("\\xZZ", udev_unescaped("\\xZZ"));
}

// /dev/disk/by-label's links, in a folder of the test's own that leads to
// this machine's loop devices.
TEST(LinkedLabel, TheLinkThatLeadsToTheDevice) {
    struct stat loop0, loop1;
    if (stat("/dev/loop0", &loop0) != 0 || !S_ISBLK(loop0.st_mode) ||
        stat("/dev/loop1", &loop1) != 0 || !S_ISBLK(loop1.st_mode))
        GTEST_SKIP() << "this machine has no /dev/loop0 and /dev/loop1";
    TempDir links;
    // The order in which a directory is read is not fixed, so the links to other devices and the
    // dangling one may come before the right one. They must be passed over without ending the
    // search.
    ASSERT_EQ(0, symlink("/dev/null", links.at("NOT\\x20A\\x20DISK").c_str()));
    ASSERT_EQ(0, symlink("/dev/loop1", links.at("OTHER").c_str()));
    ASSERT_EQ(0, symlink("/dev/loop0", links.at("MY\\x20DISK").c_str()));
    ASSERT_EQ(0, symlink("/nowhere", links.at("DANGLING").c_str()));
    // The match is made on the device number of the link's target, and the label is the link's own
    // name with its escapes undone.
    EXPECT_EQ("MY DISK", linked_label(links.path().c_str(), loop0.st_rdev));
    EXPECT_EQ("OTHER", linked_label(links.path().c_str(), loop1.st_rdev));
    // 7 is the major number of loop devices. No link here leads to 7:250, and only the number is
    // passed, so that device need not exist.
    EXPECT_EQ("", linked_label(links.path().c_str(), makedev(7, 250)));
    EXPECT_EQ("", linked_label(links.at("none").c_str(), loop0.st_rdev));
}

// libblkid's cache as it was last written: read, never written back.
TEST(CachedLabel, ReadFromTheCacheAlone) {
    TempDir tmp;
    const std::string cache = tmp.at("blkid.tab");
    // The unnamed stream is closed at the end of this statement, so the cache is complete on disk
    // before it is read below. DEVNO holds major and minor: 0x0700 is 7:0, which is /dev/loop0.
    std::ofstream(cache)
        << "<device DEVNO=\"0x0700\" TIME=\"1700000000.1\" LABEL=\"CACHED\" TYPE=\"ntfs\">"
           "/dev/loop0</device>\n"
           "<device DEVNO=\"0x0701\" TIME=\"1700000000.1\" TYPE=\"ext4\">/dev/loop1</device>\n";
    const std::string before = contents(cache);
    EXPECT_EQ("CACHED", cached_label(cache.c_str(), "/dev/loop0"));
    EXPECT_EQ("", cached_label(cache.c_str(), "/dev/loop1"));  // no label
    EXPECT_EQ("", cached_label(cache.c_str(), "/dev/loop5"));  // not in the cache
    // The bytes are compared after the lookups, including the two that found no label, since
    // libblkid can also save a cache that it has loaded.
    EXPECT_EQ(before, contents(cache));
    EXPECT_EQ("", cached_label(tmp.at("missing.tab").c_str(), "/dev/loop0"));
}

TEST(ProbedLabel, ReadFromAnImage) {
    if (access("/usr/sbin/mkntfs", X_OK) != 0)
        GTEST_SKIP() << "mkntfs is not installed (scripts/setup --test installs ntfs-3g)";
    TempDir tmp;
    const std::string image = tmp.at("ntfs.img");
    make_file(image, 4 << 20);
    Launch quiet;  // mkntfs says that an image is no device
    quiet.err = Stderr::Null;
    ASSERT_EQ(
        0, run_program({"/usr/sbin/mkntfs", "-q", "-F", "-f", "-L", "WIN DISK 2026", image}, quiet)
               .status);
    // An empty label alone does not say why there is none; this flag tells a source that was read
    // but has no label from one that could not be opened.
    bool opened = false;
    EXPECT_EQ("WIN DISK 2026", probed_label(image.c_str(), &opened));  // whole: cut where shown
    EXPECT_TRUE(opened);

    const std::string zeros = tmp.at("zeros.img");
    make_file(zeros, 1 << 20);
    EXPECT_EQ("", probed_label(zeros.c_str(), &opened));
    EXPECT_TRUE(opened);
    // The flag is still true from the image of zeros, so the call has to clear it itself when the
    // open fails.
    EXPECT_EQ("", probed_label(tmp.at("missing.img").c_str(), &opened));
    EXPECT_FALSE(opened);
}

}  // namespace
