// The DOS attributes of the volumes that keep them: the bytes each
// interface returns, decoded, and the reader on real directories and on
// FUSE file systems of the tests' own.
#include "platform/posix/dos_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos_volumes.h"
#include "fs_support.h"

namespace {

std::vector<unsigned char> from_hex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

std::vector<unsigned char> from_text(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// user.DOSATTRIB in the forms that wine and Samba write. The NDR values are
// what Samba's own encoder (ndr_pack of xattr.DOSATTRIB) gives for
// attribute 0x22, versions 1 to 5; 1 to 3 carry the hex text before them.
// The text alone (wine's) holds bits over the mode's; NDR the whole word.
TEST(DecodeSambaDosAttrib, EveryFormThatSambaAndWineWrite) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        bool decoded;
        std::uint32_t attributes;
        bool whole = true;
    } cases[] = {
        {"wine's text, no NUL", from_text("0x2"), true, 0x2, false},
        {"old Samba's text with its NUL", from_text(std::string("0x4\0", 4)), true, 0x4, false},
        {"text in capitals", from_text("0X2A"), true, 0x2a, false},
        {"text without 0x", from_text("21"), true, 0x21, false},
        {"version 1",
         from_hex("307832320000010001000000220000000000000000000000000000000000000000000000"
                  "7c5911e57ea6d7010000000000000000"),
         true, 0x22},
        {"version 2 (with its name)",
         from_hex("3078323200000200020000000000000022000000000000000000000000000000000000000"
                  "00000007c5911e57ea6d701000000000000000000000000000000007800"),
         true, 0x22},
        {"version 3",
         from_hex("30783232000003000300000011000000220000000000000000000000000000000000000000"
                  "0000007c5911e57ea6d7010000000000000000"),
         true, 0x22},
        {"version 3, a hex text of odd length before it",
         from_hex("30783700030003000100000007000000000000000000000000000000000000000000000000"
                  "000000000000000000000000000000"),
         true, 0x7},
        {"version 4", from_hex("0000040004000000110000002200000000000000000000007c5911e57ea6d701"),
         true, 0x22},
        {"version 5", from_hex("000005000500000011000000220000007c5911e57ea6d701"), true, 0x22},
        // What cannot be read is no attribute word.
        {"version 5 without the attribute's flag",
         from_hex("000005000500000010000000220000000000000000000000"), false, 0},
        {"version 5 cut short", from_hex("0000050005000000110000002200"), false, 0},
        {"version 4 cut short", from_hex("000004000400000011000000220000000000000000000000"), false,
         0},
        {"level differs from version", from_hex("000005000400000011000000220000007c5911e57ea6d701"),
         false, 0},
        {"unknown version 6", from_hex("000006000600000011000000220000007c5911e57ea6d701"), false,
         0},
        {"version 0xffff", from_hex("0000ffffffff000011000000220000007c5911e57ea6d701"), false, 0},
        {"empty", {}, false, 0},
        {"a NUL alone", from_hex("00"), false, 0},
        {"0x alone", from_text("0x"), false, 0},
        {"not hex", from_text("0xzz"), false, 0},
        {"too many digits", from_text("0x123456789"), false, 0},
        {"text, then a stray byte", from_text("0x22 "), false, 0},
    };
    for (const Case& c : cases) {
        DosAttributes attributes{0xdeadbeef, !c.whole};
        EXPECT_EQ(c.decoded, decode_samba_dosattrib(c.bytes.data(), c.bytes.size(), &attributes))
            << c.what;
        if (c.decoded) {
            EXPECT_EQ(c.attributes, attributes.bits) << c.what;
            EXPECT_EQ(c.whole, attributes.whole) << c.what;
        }
    }
}

// system.ntfs_attrib_be, system.ntfs_attrib, the SMB client's
// user.cifs.dosattrib and FAT_IOCTL_GET_ATTRIBUTES: 32-bit words.
TEST(DecodeAttributeWords, NtfsSmbClientAndFat) {
    const unsigned char be[] = {0x00, 0x00, 0x08, 0x22};  // 0x822: hidden, archive, compressed
    std::uint32_t a = 0;
    ASSERT_TRUE(decode_ntfs_attrib(be, 4, true, &a));
    EXPECT_EQ(0x822u, a);

    const std::uint32_t word = 0x2021;  // read-only, archive, not indexed
    unsigned char native[4];
    std::memcpy(native, &word, 4);
    ASSERT_TRUE(decode_ntfs_attrib(native, 4, false, &a));
    EXPECT_EQ(0x2021u, a);
    ASSERT_TRUE(decode_native_word(native, 4, &a));  // cifs, smb3 and the FAT ioctl alike
    EXPECT_EQ(0x2021u, a);

    EXPECT_FALSE(decode_ntfs_attrib(be, 3, true, &a));
    EXPECT_FALSE(decode_ntfs_attrib(be, 0, false, &a));
    EXPECT_FALSE(decode_native_word(native, 2, &a));
    const unsigned char eight[8] = {};
    EXPECT_FALSE(decode_native_word(eight, 8, &a));
}

// R, H, S and A from the volume's bits alone, whatever the mode says of
// writing; a directory is one whatever the bits say, and the bits beyond
// the four (compressed, not indexed, a directory's 0x10 on a file) go.
// Bits that are not the whole word (wine's) are set over the mode's mapping.
TEST(DosAttributeWord, LettersFromTheVolumesBits) {
    struct Case {
        std::uint32_t own;
        bool whole;
        mode_t mode;
        USHORT mapped, word;
    } cases[] = {
        {0x22, true, S_IFREG | 0644, 0x20, 0x22},   {0x04, true, S_IFREG | 0644, 0x20, 0x04},
        {0x21, true, S_IFREG | 0644, 0x20, 0x21},   {0x00, true, S_IFREG | 0644, 0x20, 0x00},
        {0x20, true, S_IFREG | 0444, 0x21, 0x20},   {0x2827, true, S_IFREG | 0644, 0x20, 0x27},
        {0x10, true, S_IFREG | 0644, 0x20, 0x00},   {0x12, true, S_IFDIR | 0755, 0x10, 0x12},
        {0x02, true, S_IFDIR | 0755, 0x10, 0x12},   {0x00, true, S_IFDIR | 0555, 0x11, 0x10},
        {0x06, true, S_IFCHR | 0666, 0x04, 0x06},   {0x02, false, S_IFREG | 0644, 0x20, 0x22},
        {0x04, false, S_IFREG | 0444, 0x21, 0x25},  {0x02, false, S_IFDIR | 0755, 0x10, 0x12},
        {0x810, false, S_IFREG | 0644, 0x20, 0x20}, {0x01, true, S_IFREG | 0644, 0x20, 0x01},
        {0x00, false, S_IFREG | 0444, 0x21, 0x21},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.word, dos_attribute_word(DosAttributes{c.own, c.whole}, c.mode, c.mapped))
            << std::hex << c.own << (c.whole ? " whole" : " over the mode") << " mode " << std::oct
            << c.mode;
}

// The query chosen by the file system's type (statfs).
TEST(DosQueryFor, EachFileSystemItsOwn) {
    // ntfs3 sets the bytes "ntfs" as its type, and no header names it.
    const long kNtfs3 = 'n' | 't' << 8 | 'f' << 16 | 's' << 24;
    struct Case {
        long type;
        DosQuery query;
    } cases[] = {
        {kNtfs3, DosQuery::ntfs_be},
        {FUSE_SUPER_MAGIC, DosQuery::fuse},
        {MSDOS_SUPER_MAGIC, DosQuery::fat_ioctl},
        {EXFAT_SUPER_MAGIC, DosQuery::fat_ioctl},
        {static_cast<long>(CIFS_SUPER_MAGIC), DosQuery::smb_client},
        {static_cast<long>(SMB2_SUPER_MAGIC), DosQuery::smb_client},
        {EXT4_SUPER_MAGIC, DosQuery::samba},
        {TMPFS_MAGIC, DosQuery::samba},
        {BTRFS_SUPER_MAGIC, DosQuery::samba},
        {PROC_SUPER_MAGIC, DosQuery::none},
        {SYSFS_MAGIC, DosQuery::none},
        {CGROUP2_SUPER_MAGIC, DosQuery::none},
        {DEVPTS_SUPER_MAGIC, DosQuery::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(c.query), static_cast<int>(dos_query_for(c.type)))
            << std::hex << c.type;
}

// A reader whose query the test chooses, and can see.
struct OwnCalls {
    XattrCalls calls;
};

// A reader with a way of asking of its own, which tries `first`.
class ChosenReader : private OwnCalls, public DosAttributeReader {
public:
    explicit ChosenReader(XattrCall first = XattrCall::at_directory)
        : OwnCalls{XattrCalls(first)}, DosAttributeReader(calls) {}
    XattrCall call() const { return calls.call(); }
    using DosAttributeReader::query;
    using DosAttributeReader::start_asking;
};

// The reader on a real directory whose entries carry user.DOSATTRIB.
class DosAttributeReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_fd = open(tmp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir_fd, 0);
    }
    void TearDown() override {
        if (dir_fd >= 0) close(dir_fd);
    }
    // Makes `name` with user.DOSATTRIB set to `value`; false where this file
    // system takes no user attributes.
    bool marked(const std::string& name, const std::vector<unsigned char>& value) {
        make_file(tmp.at(name));
        return setxattr(tmp.at(name).c_str(), "user.DOSATTRIB", value.data(), value.size(), 0) == 0;
    }
    TempDir tmp;
    int dir_fd = -1;
    ChosenReader reader;
};

// By either call, getxattrat on the directory or the path call.
TEST_F(DosAttributeReaderTest, ReadsWhatWineAndSambaStored) {
    if (!marked("HID.TXT", from_text("0x2")))
        GTEST_SKIP() << "the file system of " << tmp.path() << " takes no user attributes";
    ASSERT_TRUE(marked("SYS.TXT", from_hex("000005000500000011000000040000007c5911e57ea6d701")));
    ASSERT_TRUE(marked("BAD.TXT", from_text("hidden")));
    make_file(tmp.at("PLAIN.TXT"));
    ASSERT_EQ(0, symlink("HID.TXT", tmp.at("LINK").c_str()));

    for (const XattrCall first : {XattrCall::at_directory, XattrCall::by_path}) {
        SCOPED_TRACE(first == XattrCall::by_path ? "by path" : "at the directory");
        ChosenReader reader(first);
        reader.start(dir_fd, tmp.path().c_str());
        EXPECT_EQ(static_cast<int>(DosQuery::samba), static_cast<int>(reader.query()));
        DosAttributes own;
        ASSERT_TRUE(reader.read(dir_fd, "HID.TXT", true, false, &own));
        EXPECT_EQ(0x2u, own.bits);
        EXPECT_FALSE(own.whole);
        ASSERT_TRUE(reader.read(dir_fd, "SYS.TXT", true, false, &own));
        EXPECT_EQ(0x04u, own.bits);
        EXPECT_TRUE(own.whole);
        EXPECT_FALSE(reader.read(dir_fd, "BAD.TXT", true, false, &own));
        EXPECT_FALSE(reader.read(dir_fd, "PLAIN.TXT", true, false, &own));  // ENODATA
        EXPECT_FALSE(reader.read(dir_fd, "GONE.TXT", true, false, &own));   // ENOENT
        // A link followed gives its target's; the link itself has none.
        ASSERT_TRUE(reader.read(dir_fd, "LINK", true, true, &own));
        EXPECT_EQ(0x2u, own.bits);
        EXPECT_FALSE(reader.read(dir_fd, "LINK", false, true, &own));
        // None of these ends the asking.
        EXPECT_EQ(static_cast<int>(DosQuery::samba), static_cast<int>(reader.query()));
        ASSERT_TRUE(reader.read(dir_fd, "HID.TXT", true, false, &own));
        if (first == XattrCall::by_path) {
            EXPECT_EQ(XattrCall::by_path, reader.call());
        }
    }
}

// /proc holds no attribute of any kind: asked as if it might, by any
// query, it says so once, and the asking ends there.
TEST_F(DosAttributeReaderTest, FirstUnsupportedAnswerEndsTheAsking) {
    const int proc = open("/proc/self", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(proc, 0);
    for (DosQuery query : {DosQuery::ntfs_be, DosQuery::ntfs_native, DosQuery::samba,
                           DosQuery::smb_client, DosQuery::fat_ioctl}) {
        reader.start_asking(query, "/proc/self");
        DosAttributes own;
        EXPECT_FALSE(reader.read(proc, "status", true, false, &own)) << static_cast<int>(query);
        EXPECT_EQ(static_cast<int>(DosQuery::none), static_cast<int>(reader.query()))
            << static_cast<int>(query);
        // Through a link it is another file system's answer, and the asking goes on.
        reader.start_asking(query, "/proc/self");
        EXPECT_FALSE(reader.read(proc, "status", true, true, &own)) << static_cast<int>(query);
        EXPECT_EQ(static_cast<int>(query), static_cast<int>(reader.query()));
    }
    // Chosen by its type, /proc is not asked at all.
    reader.start(proc, "/proc/self");
    EXPECT_EQ(static_cast<int>(DosQuery::none), static_cast<int>(reader.query()));
    close(proc);
}

TEST_F(DosAttributeReaderTest, PathTooLongForTheBufferGivesNone) {
    if (!marked("HID.TXT", from_text("0x2")))
        GTEST_SKIP() << "the file system of " << tmp.path() << " takes no user attributes";
    // A directory path longer than the path call's buffer: no answer, no fault.
    ChosenReader reader(XattrCall::by_path);
    reader.start_asking(DosQuery::samba, (std::string(5000, '/') + tmp.path()).c_str());
    DosAttributes own;
    EXPECT_FALSE(reader.read(dir_fd, "HID.TXT", true, false, &own));
    // And one that fits but, with the name, would not.
    std::string deep = tmp.path();
    while (deep.size() < 4090) deep += "/.";
    reader.start_asking(DosQuery::samba, deep.c_str());
    EXPECT_FALSE(reader.read(dir_fd, "HID.TXT", true, false, &own));
    // getxattrat needs no path: where the kernel has it, the answer comes.
    ChosenReader at_directory;
    at_directory.start_asking(DosQuery::samba, deep.c_str());
    const bool read = at_directory.read(dir_fd, "HID.TXT", true, false, &own);
    EXPECT_EQ(at_directory.call() == XattrCall::at_directory, read);
}

// A FUSE mount's query, chosen at the start from the mount's type: ntfs-3g's
// word where it is ntfs-3g (by its subtype, or, without one, by the
// directory's answer), else user.DOSATTRIB.
TEST(DosAttributeReaderOnFuse, ChosenByTheMountsType) {
    const std::string kNtfsWord = R"({"system.ntfs_attrib_be": "00000022"})";
    const struct {
        std::string xattrs, options;
        DosQuery query;
    } cases[] = {
        {"{}", "fsname=counting", DosQuery::samba},
        {kNtfsWord, "fsname=counting", DosQuery::ntfs_be},
        {"{}", "fsname=counting,subtype=ntfs-3g", DosQuery::ntfs_be},
        {"{}", "fsname=counting,subtype=lowntfs-3g", DosQuery::ntfs_be},
        {kNtfsWord, "fsname=counting,subtype=sshfs", DosQuery::samba},
        {kNtfsWord, "", DosQuery::samba},  // python-fuse's own subtype, counting_fs.py
    };
    for (const auto& c : cases) {
        CountingFuse fs;
        std::string why;
        if (!fs.mount(R"({"A.TXT": [10, 8]})", c.xattrs, c.options, &why)) GTEST_SKIP() << why;
        const int dir_fd = open(fs.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dir_fd, 0);
        ChosenReader reader;
        reader.start(dir_fd, fs.path().c_str());
        EXPECT_EQ(static_cast<int>(c.query), static_cast<int>(reader.query()))
            << c.xattrs << " " << c.options;
        close(dir_fd);
    }
}

// A file system that refuses ntfs-3g's big-endian word (ENOTSUP) is asked
// for the word in the machine's order, from the same entry on.
TEST(DosAttributeReaderOnFuse, RefusedBigEndianWordGivesWayToTheNativeOne) {
    CountingFuse fs;
    std::string why;
    if (!fs.mount(R"({"A.TXT": [10, 8], "B.TXT": [10, 8]})",
                  R"({"system.ntfs_attrib_be": "ENOTSUP", "system.ntfs_attrib": "22000000"})", "",
                  &why))
        GTEST_SKIP() << why;
    const int dir_fd = open(fs.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd, 0);
    ChosenReader reader;
    reader.start_asking(DosQuery::ntfs_be, fs.path().c_str());
    DosAttributes own;
    ASSERT_TRUE(reader.read(dir_fd, "A.TXT", true, false, &own));
    EXPECT_EQ(0x22u, own.bits);
    EXPECT_TRUE(own.whole);
    EXPECT_EQ(static_cast<int>(DosQuery::ntfs_native), static_cast<int>(reader.query()));
    ASSERT_TRUE(reader.read(dir_fd, "B.TXT", true, false, &own));
    close(dir_fd);
    const std::vector<std::string> expected = {"getxattr /A.TXT system.ntfs_attrib_be",
                                               "getxattr /A.TXT system.ntfs_attrib",
                                               "getxattr /B.TXT system.ntfs_attrib"};
    std::vector<std::string> asked;
    for (const std::string& call : fs.calls())
        if (call.compare(0, 9, "getxattr ") == 0) asked.push_back(call);
    EXPECT_EQ(expected, asked);
}

}  // namespace
