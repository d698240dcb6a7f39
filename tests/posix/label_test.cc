// The mounts of mountinfo, and volume labels through libblkid: the mount's
// source, its user and type, the probe, the cache and /dev/disk/by-label,
// each on its own.
#include "platform/posix/label.h"

#include <fcntl.h>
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

TEST(MountEntryOf, FindsTheLineByItsDeviceNumber) {
    const std::string mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "50 22 0:44 / /media/win rw,relatime - fuseblk /dev/sdb1 rw,user_id=0\n"
        "51 22 0:45 / /mnt/my\\040disk rw - fuse /home/me/disk\\040images/win.img rw\n"
        "52 22 0:46 / /mnt/x rw shared:7 master:3 propagate_from:2 - vfat /dev/sdc1 rw\n"
        "53 22 0:47 / /tmp rw - tmpfs tmpfs rw\n"
        "54 22 0:48 / /broken rw - \n"
        "55 22 0:49\n"
        "56 22 0:50 / /mnt/s rw - fuse.sshfs me@host:/ rw,user_id=1000,group_id=1000\n"
        "57 22 0:51 / /mnt/n rw - fuse.ntfs-3g /dev/sdd1";
    struct Case {
        unsigned major, minor;
        bool found;
        const char *type, *source, *super_options;
    } cases[] = {
        {8, 1, true, "ext4", "/dev/sda1", "rw"},
        {0, 44, true, "fuseblk", "/dev/sdb1", "rw,user_id=0"},
        {0, 45, true, "fuse", "/home/me/disk images/win.img", "rw"},
        {0, 46, true, "vfat", "/dev/sdc1", "rw"},
        {0, 47, true, "tmpfs", "tmpfs", "rw"},
        {0, 48, false, "", "", ""},
        {0, 49, false, "", "", ""},
        {0, 50, true, "fuse.sshfs", "me@host:/", "rw,user_id=1000,group_id=1000"},
        {0, 51, true, "fuse.ntfs-3g", "/dev/sdd1", ""},  // cut short: no super options
        {0, 4, false, "", "", ""},                       // "0:4" is no prefix of "0:44"
        {8, 2, false, "", "", ""},
    };
    for (const Case& c : cases) {
        MountEntry mount;
        EXPECT_EQ(c.found, mount_entry_of(mountinfo, c.major, c.minor, &mount))
            << c.major << ":" << c.minor;
        if (c.found) {
            EXPECT_EQ(c.type, mount.type) << c.major << ":" << c.minor;
            EXPECT_EQ(c.source, mount.source) << c.major << ":" << c.minor;
            EXPECT_EQ(c.super_options, mount.super_options) << c.major << ":" << c.minor;
        }
    }
}

TEST(MountUserOf, TheUserIdOption) {
    struct Case {
        const char* options;
        bool named;
        uid_t user;
    } cases[] = {
        {"rw,user_id=1000,group_id=1000", true, 1000},
        {"user_id=0", true, 0},
        {"rw,allow_other,user_id=4294967294", true, 4294967294u},
        {"rw,user_id=1000,user_id=0", true, 1000},  // the first
        {"rw", false, 0},
        {"", false, 0},
        {"rw,user_id=", false, 0},
        {"rw,user_id=10x0", false, 0},
        {"rw,user_id=-1", false, 0},
        {"rw,user_id=4294967295", false, 0},  // (uid_t)-1 is no user
        {"rw,user_id=99999999999999999999999", false, 0},
        {"rw,xuser_id=1000", false, 0},
        {"rw,group_id=1000", false, 0},
    };
    for (const Case& c : cases) {
        uid_t user = 12345;
        EXPECT_EQ(c.named, mount_user_of(c.options, &user)) << c.options;
        EXPECT_EQ(c.named ? c.user : 12345u, user) << c.options;
    }
}

// A regular file named as a mount's source is probed only when the user
// who mounted it owns it: anyone may mount a FUSE file system, naming any
// file as its source.
TEST(MayProbeFile, OnlyTheMountsUsersOwnFile) {
    const std::string mountinfo =
        "60 22 0:60 / /home/me/mnt rw - fuse /root/secret.img rw,user_id=1000,group_id=1000\n"
        "61 22 0:61 / /mnt/win rw - fuse /srv/win.img rw,user_id=0,group_id=0\n"
        "62 22 0:62 / /mnt/iso rw - iso9660 /srv/disk.iso ro\n";
    struct Case {
        unsigned minor;
        uid_t owner;
        bool probed;
    } cases[] = {
        {60, 1000, true}, {60, 0, false},    {60, 1001, false},
        {61, 0, true},    {61, 1000, false}, {62, 0, false},  // a mount that names no user
    };
    for (const Case& c : cases) {
        MountEntry mount;
        ASSERT_TRUE(mount_entry_of(mountinfo, 0, c.minor, &mount)) << c.minor;
        EXPECT_EQ(c.probed, may_probe_file(mount, c.owner)) << c.minor << " owner " << c.owner;
    }
}

// The type that libblkid's probers go by, for a mount's type.
TEST(SuperblockTypeOf, TheKernelsNameOrTheFuseSubtype) {
    struct Case {
        const char *type, *superblock;
    } cases[] = {
        {"ext4", "ext4"},
        {"vfat", "vfat"},
        {"msdos", "vfat"},
        {"exfat", "exfat"},
        {"ntfs3", "ntfs"},
        {"iso9660", "iso9660"},
        {"fuse.ntfs-3g", "ntfs"},
        {"fuseblk.ntfs-3g", "ntfs"},
        {"fuse.lowntfs-3g", "ntfs"},
        {"fuse.exfat", "exfat"},
        {"fuse.sshfs", "sshfs"},
        {"fuse", ""},
        {"fuseblk", ""},
        {"fusectl", "fusectl"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.superblock, superblock_type_of(c.type)) << c.type;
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

// The label that one prober reads, on an image opened by the caller.
std::string probed_from(const std::string& image, const char* type) {
    const int fd = open(image.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << image;
    const std::string label = probed_label(fd, type);
    close(fd);
    return label;
}

TEST(ProbedLabel, ReadFromAnImageByItsOwnTypeAlone) {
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
    EXPECT_EQ("WIN DISK 2026", probed_from(image, "ntfs"));  // whole: cut where shown
    // Only the prober of the type named runs.
    EXPECT_EQ("", probed_from(image, "vfat"));
    EXPECT_EQ("", probed_from(image, "sshfs"));

    const std::string zeros = tmp.at("zeros.img");
    make_file(zeros, 1 << 20);
    EXPECT_EQ("", probed_from(zeros, "ntfs"));
    EXPECT_EQ("", probed_label(-1, "ntfs"));
}

}  // namespace
