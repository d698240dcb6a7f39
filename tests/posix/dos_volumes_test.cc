// The real program on DOS volumes, each started and stopped here: an NTFS
// image through ntfs-3g, a Samba share, files that wine marked, a FUSE file
// system that fails an entry; and what reading the attributes costs.
#include "dos_volumes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fs_support.h"
#include "tmux.h"

namespace {

// The rows of a one-column listing (qv /1, plain text) by the name and
// extension they show ("HIDDEN   DAT"), each its whole text.
std::map<std::string, std::string> rows_of(const std::string& output) {
    std::map<std::string, std::string> rows;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Not the header, the rules (box-drawing characters) or the summary.
        if (line.size() < 44 || line.compare(0, 5, "Vol: ") == 0 || line[0] == '\xe2' ||
            line.find(" Files,") != std::string::npos)
            continue;
        std::string name = line.substr(0, 12);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        rows[name] = line;
    }
    return rows;
}

// The attribute letters at the end of a row.
std::string letters(const std::map<std::string, std::string>& rows, const std::string& name) {
    const auto it = rows.find(name);
    if (it == rows.end()) return "(not listed)";
    return it->second.substr(it->second.size() - 4);
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string read_all(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets an NTFS file's attribute word through ntfs-3g.
void set_ntfs_attributes(const std::string& path, std::uint32_t word) {
    const unsigned char be[4] = {
        static_cast<unsigned char>(word >> 24), static_cast<unsigned char>(word >> 16),
        static_cast<unsigned char>(word >> 8), static_cast<unsigned char>(word)};
    ASSERT_EQ(0, setxattr(path.c_str(), "system.ntfs_attrib_be", be, 4, 0)) << path;
}

class NtfsThroughFuse : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!volume.mount("WINDISK", &why)) GTEST_SKIP() << why;
        const struct {
            const char* name;
            std::uint32_t word;
        } files[] = {{"HIDDEN.DAT", 0x22}, {"SYSTEM.DAT", 0x04},  {"RDONLY.DAT", 0x21},
                     {"PLAIN.DAT", 0x00},  {"ARCHIVE.DAT", 0x20}, {".DOT", 0x20}};
        for (const auto& f : files) {
            make_file(volume.path() + "/" + f.name, 100);
            ASSERT_NO_FATAL_FAILURE(set_ntfs_attributes(volume.path() + "/" + f.name, f.word));
        }
        ASSERT_EQ(0, mkdir((volume.path() + "/HIDDIR").c_str(), 0755));
        ASSERT_NO_FATAL_FAILURE(set_ntfs_attributes(volume.path() + "/HIDDIR", 0x12));
    }
    NtfsVolume volume;
};

TEST_F(NtfsThroughFuse, TheVolumesOwnLettersAndLabel) {
    const ProcessResult r = run_qv({"/1", dos_path(volume.path())});
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_EQ("Vol: WINDISK   Filespec: " + dos_path(volume.path()) + "\\*.*",
              first_line(r.output));
    const auto rows = rows_of(r.output);
    EXPECT_EQ("-H-A", letters(rows, "HIDDEN   DAT"));
    EXPECT_EQ("--S-", letters(rows, "SYSTEM   DAT"));
    EXPECT_EQ("R--A", letters(rows, "RDONLY   DAT"));
    EXPECT_EQ("----", letters(rows, "PLAIN    DAT"));
    EXPECT_EQ("---A", letters(rows, "ARCHIVE  DAT"));
    EXPECT_EQ("-H--", letters(rows, "HIDDIR"));
    // A dot name stays hidden, whatever the volume says.
    const ProcessResult dots = run_qv({"/1", dos_path(volume.path()) + "\\.*"});
    EXPECT_EQ(0, dots.status) << dots.output;
    EXPECT_EQ("-H-A", letters(rows_of(dots.output), "         DOT"));
    // A file named exactly is listed alone, with its own letters.
    const ProcessResult alone = run_qv({"/1", dos_path(volume.path() + "/HIDDEN.DAT")});
    EXPECT_EQ(0, alone.status) << alone.output;
    const auto alone_rows = rows_of(alone.output);
    EXPECT_EQ(1u, alone_rows.size()) << alone.output;
    EXPECT_EQ("-H-A", letters(alone_rows, "HIDDEN   DAT"));
    // A hidden directory is a directory still: /F leaves it out.
    const ProcessResult files = run_qv({"/1/F", dos_path(volume.path())});
    EXPECT_EQ(0, files.status) << files.output;
    const auto file_rows = rows_of(files.output);
    EXPECT_EQ(5u, file_rows.size()) << files.output;
    EXPECT_EQ(0u, file_rows.count("HIDDIR")) << files.output;
}

// Every letter is the volume's word, R too: mounted with no write
// permission for anyone, a file whose word says A alone is not read-only.
TEST_F(NtfsThroughFuse, ReadOnlyFromTheWordNotTheMode) {
    std::string why;
    ASSERT_TRUE(volume.remount("ro,umask=0222", &why)) << why;
    struct stat st;
    ASSERT_EQ(0, stat((volume.path() + "/ARCHIVE.DAT").c_str(), &st));
    ASSERT_EQ(0u, st.st_mode & 0222);
    const ProcessResult r = run_qv({"/1", dos_path(volume.path())});
    ASSERT_EQ(0, r.status) << r.output;
    const auto rows = rows_of(r.output);
    EXPECT_EQ("-H-A", letters(rows, "HIDDEN   DAT"));
    EXPECT_EQ("--S-", letters(rows, "SYSTEM   DAT"));
    EXPECT_EQ("R--A", letters(rows, "RDONLY   DAT"));
    EXPECT_EQ("----", letters(rows, "PLAIN    DAT"));
    EXPECT_EQ("---A", letters(rows, "ARCHIVE  DAT"));
    EXPECT_EQ("-H--", letters(rows, "HIDDIR"));
}

// The calls a run of `command` made, as strace names them, each ended by
// '\n' (strace's own trace); with `refused`, on a kernel that seems to
// have no getxattrat.
std::string calls_of(const std::vector<std::string>& command, bool refused, const TempDir& tmp) {
    const std::string trace = tmp.at("calls.strace");
    std::vector<std::string> traced = {"/usr/bin/strace", "-f", "-qq", "-o", trace};
    traced.insert(traced.end(), command.begin(), command.end());
    bool done = false;
    const ProcessResult r =
        refused ? run_without_getxattrat(traced, "", &done) : run_command(traced);
    EXPECT_EQ(0, r.status) << r.output << r.errors;
    return read_all(trace);
}

// The number of lines of `trace` where `call` is made.
long count_of(const std::string& trace, const std::string& call) {
    long n = 0;
    for (std::size_t at = trace.find(call); at != std::string::npos; at = trace.find(call, at + 1))
        n += at == 0 || trace[at - 1] == ' ' || trace[at - 1] == '\n';
    return n;
}

// DOS attributes by either call: getxattrat on the directory's descriptor
// and the name, and, where the kernel has none, the path call. The same
// letters on ntfs-3g's words and on Samba's and wine's user.DOSATTRIB.
TEST_F(NtfsThroughFuse, SameLettersByEitherAttributeCall) {
    TempDir plain;
    make_file(plain.at("SYS.TXT"), 3);
    make_file(plain.at("HID.TXT"), 3);
    const unsigned char samba[] = {0x00, 0x00, 0x05, 0x00, 0x05, 0x00, 0x00, 0x00,
                                   0x11, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00,
                                   0x7c, 0x59, 0x11, 0xe5, 0x7e, 0xa6, 0xd7, 0x01};
    ASSERT_EQ(0, setxattr(plain.at("SYS.TXT").c_str(), "user.DOSATTRIB", samba, sizeof samba, 0));
    ASSERT_EQ(0, setxattr(plain.at("HID.TXT").c_str(), "user.DOSATTRIB", "0x2", 3, 0));
    struct Case {
        std::string dir;
        std::map<std::string, std::string> letters;
    } cases[] = {
        {volume.path(),
         {{"HIDDEN   DAT", "-H-A"},
          {"SYSTEM   DAT", "--S-"},
          {"RDONLY   DAT", "R--A"},
          {"PLAIN    DAT", "----"},
          {"HIDDIR", "-H--"}}},
        {plain.path(), {{"SYS      TXT", "--SA"}, {"HID      TXT", "-H-A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        const std::vector<std::string> command = {QV_BINARY, "/1", dos_path(c.dir)};
        const ProcessResult at_directory = run_command(command);
        bool refused = false;
        const ProcessResult by_path = run_without_getxattrat(command, "", &refused);
        if (!refused) GTEST_SKIP() << "no seccomp filter here to refuse getxattrat";
        ASSERT_EQ(0, at_directory.status) << at_directory.output;
        ASSERT_EQ(0, by_path.status) << by_path.output;
        for (const ProcessResult* r : {&at_directory, &by_path}) {
            const auto rows = rows_of(r->output);
            for (const auto& [name, letters_of] : c.letters)
                EXPECT_EQ(letters_of, letters(rows, name)) << name;
        }
        EXPECT_EQ(rows_of(at_directory.output), rows_of(by_path.output));
        if (!strace_works()) continue;
        // Which call each run made: getxattrat (strace 6.1 knows it by
        // number), else the path call, once the first answered ENOSYS.
        TempDir scratch;
        const std::string direct = calls_of(command, false, scratch);
        EXPECT_GE(count_of(direct, "syscall_0x1d0(") + count_of(direct, "getxattrat("),
                  static_cast<long>(c.letters.size()))
            << direct;
        // By path, only the directory itself is asked (whether it is ntfs-3g's).
        const std::string entry_path = "getxattr(\"" + c.dir + "/";
        EXPECT_EQ(0, count_of(direct, entry_path) + count_of(direct, "l" + entry_path)) << direct;
        const std::string fallback = calls_of(command, true, scratch);
        EXPECT_EQ(1, count_of(fallback, "syscall_0x1d0(") + count_of(fallback, "getxattrat("))
            << fallback;
        EXPECT_GE(count_of(fallback, entry_path) + count_of(fallback, "l" + entry_path),
                  static_cast<long>(c.letters.size()))
            << fallback;
    }
}

// Hidden, system and read-only names in green; the others as their
// extension says (bright white, F, for DAT), on a real terminal.
TEST_F(NtfsThroughFuse, HiddenAndSystemNamesInGreen) {
    TmuxSession tmux;
    if (!tmux.started()) FAIL() << tmux.error();
    tmux.write_script("run", {QV_BINARY, "/1", dos_path(volume.path())});
    tmux.run("./run; echo status=$?");
    ASSERT_TRUE(screen_shows(tmux, "status=0", 30000));
    const TmuxScreen s = tmux.capture();
    const std::map<std::string, char> expected = {{"HIDDEN   DAT", '2'}, {"SYSTEM   DAT", '2'},
                                                  {"RDONLY   DAT", '2'}, {"PLAIN    DAT", 'F'},
                                                  {"ARCHIVE  DAT", 'F'}, {"HIDDIR", 'D'}};
    int seen = 0;
    for (std::size_t row = 0; row < s.text.size(); ++row) {
        for (const auto& e : expected) {
            if (s.text[row].compare(0, e.first.size(), e.first) != 0 ||
                (s.text[row].size() > e.first.size() && s.text[row][e.first.size()] != ' '))
                continue;
            ++seen;
            EXPECT_EQ(std::string(e.first.size(), e.second),
                      s.colors[row].substr(0, e.first.size()))
                << s.text[row];
        }
    }
    EXPECT_EQ(6, seen) << s.joined();
}

// ntfs-3g itself on an image that the mount's user (root) does not own:
// the label is not probed.
TEST_F(NtfsThroughFuse, NoLabelFromAnImageOfAnotherUser) {
    ASSERT_EQ(0, chown(volume.image().c_str(), 65534, 65534));
    const ProcessResult r = run_qv({"/1", dos_path(volume.path())});
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_EQ("Vol:    Filespec: " + dos_path(volume.path()) + "\\*.*", first_line(r.output));
}

// ntfs-3g on a loop device, as it mounts a disk: a fuseblk mount without a
// subtype, whose source is the device; detached again at the end.
class NtfsOnADevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "mounting a FUSE file system here needs root and /dev/fuse";
        if (access("/usr/sbin/mkntfs", X_OK) != 0 || access("/usr/bin/ntfs-3g", X_OK) != 0)
            GTEST_SKIP() << "mkntfs and ntfs-3g are not installed (scripts/setup --test)";
        const std::string image = tmp.at("ntfs.img");
        make_file(image, 8 << 20);
        ASSERT_EQ(
            0, run_command({"/usr/sbin/mkntfs", "-q", "-F", "-f", "-L", "WINDISK", image}).status);
        const ProcessResult loop = run_command({"losetup", "-f", "--show", image});
        if (loop.status != 0) GTEST_SKIP() << "no loop device here: " << loop.errors;
        device = loop.output.substr(0, loop.output.find('\n'));
        mount_point = tmp.at("mnt");
        ASSERT_EQ(0, mkdir(mount_point.c_str(), 0755));
        ASSERT_EQ(0, run_command({"/usr/bin/ntfs-3g", device, mount_point}).status);
        mounted = true;
        make_file(mount_point + "/HIDDEN.DAT", 100);
        ASSERT_NO_FATAL_FAILURE(set_ntfs_attributes(mount_point + "/HIDDEN.DAT", 0x22));
    }
    void TearDown() override {
        if (mounted) {
            EXPECT_EQ(0, run_command({"umount", mount_point}).status);
        }
        if (!device.empty()) {
            EXPECT_EQ(0, run_command({"losetup", "-d", device}).status);
        }
    }
    TempDir tmp;
    std::string device, mount_point;
    bool mounted = false;
};

TEST_F(NtfsOnADevice, LabelFromTheDeviceAndTheVolumesOwnLetters) {
    const ProcessResult r = run_qv({"/1", dos_path(mount_point)});
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_EQ("Vol: WINDISK   Filespec: " + dos_path(mount_point) + "\\*.*", first_line(r.output));
    EXPECT_EQ("-H-A", letters(rows_of(r.output), "HIDDEN   DAT"));
}

// exFAT through exfat-fuse on a loop device, as a USB disk mounts: a
// fuseblk mount that names no type, whose source is the device.
class ExfatOnADevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0 || access("/dev/fuse", R_OK | W_OK) != 0)
            GTEST_SKIP() << "mounting a FUSE file system here needs root and /dev/fuse";
        if (access("/sbin/mkfs.exfat", X_OK) != 0 || access("/sbin/exfatlabel", X_OK) != 0 ||
            access("/sbin/mount.exfat-fuse", X_OK) != 0)
            GTEST_SKIP() << "exfatprogs and exfat-fuse are not installed (scripts/setup --test)";
        const std::string image = tmp.at("exfat.img");
        make_file(image, 8 << 20);
        ASSERT_EQ(0, run_command({"/sbin/mkfs.exfat", "-L", "OLDLABEL", image}).status);
        const ProcessResult loop = run_command({"losetup", "-f", "--show", image});
        if (loop.status != 0) GTEST_SKIP() << "no loop device here: " << loop.errors;
        device = loop.output.substr(0, loop.output.find('\n'));
        mount_point = tmp.at("mnt");
        ASSERT_EQ(0, mkdir(mount_point.c_str(), 0755));
        ASSERT_NO_FATAL_FAILURE(mount());
    }
    void mount() {
        ASSERT_EQ(0, run_command({"/sbin/mount.exfat-fuse", device, mount_point}).status);
        mounted = true;
    }
    void unmount() {
        ASSERT_EQ(0, run_command({"umount", mount_point}).status);
        mounted = false;
    }
    void TearDown() override {
        if (mounted) {
            EXPECT_EQ(0, run_command({"umount", mount_point}).status);
        }
        if (!device.empty()) {
            EXPECT_EQ(0, run_command({"losetup", "-d", device}).status);
        }
        unsetenv("BLKID_FILE");
    }
    TempDir tmp;
    std::string device, mount_point;
    bool mounted = false;
};

// The device itself says the label, whatever a cache of libblkid's says.
TEST_F(ExfatOnADevice, LabelFromTheDeviceThoughACacheHoldsAnOld) {
    const std::string header = "   Filespec: " + dos_path(mount_point) + "\\*.*";
    ProcessResult r = run_qv({"/1", dos_path(mount_point)});
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_EQ("Vol: OLDLABEL" + header, first_line(r.output));

    // The cache learns the old label; then the volume is relabelled.
    const std::string cache = tmp.at("blkid.tab");
    ASSERT_EQ(0, run_command({"blkid", "-c", cache, device}).status);
    ASSERT_NE(std::string::npos, read_all(cache).find("LABEL=\"OLDLABEL\"")) << read_all(cache);
    ASSERT_NO_FATAL_FAILURE(unmount());
    ASSERT_EQ(0, run_command({"/sbin/exfatlabel", device, "NEWLABEL"}).status);
    ASSERT_NO_FATAL_FAILURE(mount());
    ASSERT_EQ(0, setenv("BLKID_FILE", cache.c_str(), 1));
    r = run_qv({"/1", dos_path(mount_point)});
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_EQ("Vol: NEWLABEL" + header, first_line(r.output));
}

TEST(SambaShare, AttributesThatSmbdStored) {
    SambaServer server;
    std::string why;
    if (!server.start(&why)) GTEST_SKIP() << why;
    TempDir local;
    make_file(local.at("f.txt"), 10);
    const ProcessResult put = server.client(
        "put f.txt HID.TXT; put f.txt SYS.TXT; put f.txt RO.TXT; put f.txt PLAIN.TXT; "
        "put f.txt KEPT.TXT; "
        "setmode HID.TXT +h; setmode SYS.TXT +s; setmode RO.TXT +r; setmode PLAIN.TXT -a",
        local.path());
    ASSERT_EQ(0, put.status) << put.output;
    // Write permission taken away on the server's side: Samba's word, A
    // alone, still says what the share's clients see.
    ASSERT_EQ(0, chmod((server.share() + "/KEPT.TXT").c_str(), 0444));
    const ProcessResult r = run_qv({"/1", dos_path(server.share())});
    ASSERT_EQ(0, r.status) << r.output;
    const auto rows = rows_of(r.output);
    EXPECT_EQ("-H-A", letters(rows, "HID      TXT"));
    EXPECT_EQ("--SA", letters(rows, "SYS      TXT"));
    EXPECT_EQ("R--A", letters(rows, "RO       TXT"));
    EXPECT_EQ("----", letters(rows, "PLAIN    TXT"));
    EXPECT_EQ("---A", letters(rows, "KEPT     TXT"));
    const ProcessResult info = server.client("allinfo KEPT.TXT", local.path());
    EXPECT_NE(std::string::npos, info.output.find("attributes: A (20)")) << info.output;
}

TEST(WineMarks, HiddenAndSystemOnAnOrdinaryDirectory) {
    if (access("/usr/bin/wine", X_OK) != 0)
        GTEST_SKIP() << "wine is not installed (scripts/setup --test installs it)";
    TempDir tmp;
    const std::string prefix = tmp.at("prefix");
    ASSERT_EQ(0, run_command({"sh", QV_SOURCE_DIR "/tests/win32/prepare-prefix", prefix}).status);
    ASSERT_EQ(0, mkdir(tmp.at("files").c_str(), 0755));
    make_file(tmp.at("files/HID.TXT"), 10);
    make_file(tmp.at("files/SYS.TXT"), 10);
    make_file(tmp.at("files/PLAIN.TXT"), 10);
    const std::string wine_prefix = "WINEPREFIX=" + prefix;
    for (const char* mark : {"+h HID.TXT", "+s SYS.TXT"}) {
        const std::string m = mark;
        const ProcessResult r =
            run_command({"env", wine_prefix, "WINEDEBUG=-all", "wine", "attrib", m.substr(0, 2),
                         "Z:" + dos_path(tmp.at("files/" + m.substr(3))).substr(2)});
        EXPECT_EQ(0, r.status) << mark << ": " << r.output;
    }
    run_command({"env", wine_prefix, "wineserver", "-k"});
    const ProcessResult r = run_qv({"/1", dos_path(tmp.at("files"))});
    ASSERT_EQ(0, r.status) << r.output;
    const auto rows = rows_of(r.output);
    EXPECT_EQ("-H-A", letters(rows, "HID      TXT"));
    EXPECT_EQ("--S", letters(rows, "SYS      TXT").substr(0, 3));
    EXPECT_EQ("---A", letters(rows, "PLAIN    TXT"));
}

// An entry that cannot be described (EIO) is listed with what is known,
// and the rest of the directory with it.
TEST(FailingEntry, ListedWithWhatCanBeKnown) {
    FailingFuse fs;
    std::string why;
    if (!fs.mount(&why)) GTEST_SKIP() << why;
    const ProcessResult r = run_qv({"/1", dos_path(fs.path())});
    ASSERT_EQ(0, r.status) << r.output;
    const auto rows = rows_of(r.output);
    ASSERT_EQ(4u, rows.size()) << r.output;
    EXPECT_EQ("GOOD1    TXT     10", rows.at("GOOD1    TXT").substr(0, 19));
    EXPECT_EQ("GOOD2    TXT   2000", rows.at("GOOD2    TXT").substr(0, 19));
    // Nothing but its name: size 0, the first date there is, no attributes.
    EXPECT_EQ("BROKEN   TXT      0 01/01/1980 00:00:00 ----", rows.at("BROKEN   TXT"));
    // The link to it is described as the link itself.
    EXPECT_EQ("LINK             10", rows.at("LINK").substr(0, 19));
    EXPECT_NE(std::string::npos, r.output.find("4 Files,  2,020 Used")) << r.output;
}

// An entry that may not be described still ends the run, as it always did.
TEST(FailingEntry, PermissionRefusedStillEndsTheRun) {
    FailingFuse fs;
    std::string why;
    if (!fs.mount(&why, FailingFuse::Also::denied)) GTEST_SKIP() << why;
    const ProcessResult r = run_qv({"/1", dos_path(fs.path())});
    EXPECT_EQ(1, r.status) << r.output;
    EXPECT_EQ("ERROR_ACCESS_DENIED", r.output);
}

// A directory that its file system refuses to open (EPERM, which root meets
// too) is refused as one that may not be read.
TEST(FailingEntry, DirectoryRefusedWithEpermIsAccessDenied) {
    FailingFuse fs;
    std::string why;
    if (!fs.mount(&why, FailingFuse::Also::locked)) GTEST_SKIP() << why;
    const ProcessResult r = run_qv({"/1", dos_path(fs.path() + "/LOCKED")});
    EXPECT_EQ(1, r.status) << r.output;
    EXPECT_EQ("ERROR_ACCESS_DENIED", r.output);
}

// A mount whose daemon has died (a disk pulled from under its driver),
// named as the directory to list, cannot be examined at all: the search
// fails, and no entry is listed in its place.
TEST(DeadMount, NamedDirectoryIsTheSearchsFailure) {
    FailingFuse fs;
    std::string why;
    if (!fs.mount(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(fs.kill_daemon());
    const std::string parent = fs.path().substr(0, fs.path().rfind('/'));
    struct Case {
        std::string arg;
        std::string directory;
    } cases[] = {
        {dos_path(fs.path()), ""},
        {"mnt", parent},
        {"mnt/", parent},
        {"mnt\\*.TXT", parent},
    };
    for (const Case& c : cases) {
        const ProcessResult r = run_qv({"/1", c.arg}, Stdout::Capture, c.directory);
        EXPECT_EQ(1, r.status) << c.arg << ": " << r.output;
        EXPECT_EQ("Undefined Error 31", r.output) << c.arg;
    }
}

// The trace of qv's run on `dir`: the calls of `calls` (strace's -e trace=).
std::string traced(const std::string& dir, const std::string& calls, const TempDir& tmp) {
    const std::string trace = tmp.at("qv.strace");
    const ProcessResult r = run_command({"strace", "-f", "-qq", "-o", trace, "-e", "trace=" + calls,
                                         QV_BINARY, "/1", dos_path(dir)});
    EXPECT_EQ(0, r.status) << r.output;
    return read_all(trace);
}

// The calls that ask for extended attributes in qv's run on `dir`: by path,
// or by getxattrat (which strace 6.1 names by its number alone).
long xattr_calls(const std::string& dir, const TempDir& tmp) {
    long calls = 0;
    std::istringstream lines(traced(dir, "all", tmp));
    for (std::string line; std::getline(lines, line);)
        if (line.find("getxattr(") != std::string::npos ||
            line.find("getxattrat(") != std::string::npos ||
            line.find("syscall_0x1d0(") != std::string::npos)
            ++calls;
    return calls;
}

bool loads_blkid(const std::string& dir, const TempDir& tmp) {
    return traced(dir, "openat,open", tmp).find("libblkid") != std::string::npos;
}

TEST(AttributeCost, OneCallPerEntryAndNoneWhereNoneCanBeKept) {
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here (not installed or no ptrace)";
    TempDir tmp;
    ASSERT_EQ(0, mkdir(tmp.at("many").c_str(), 0755));
    for (int i = 0; i < 100; ++i) make_file(tmp.at("many/F" + std::to_string(i) + ".TXT"));
    // One an entry; none for the directory itself, whose entries are listed.
    EXPECT_EQ(100, xattr_calls(tmp.at("many"), tmp));
    // proc holds none: not asked.
    EXPECT_EQ(0, xattr_calls("/proc/self", tmp));
    // libblkid is loaded only for a label that the file system does not give.
    EXPECT_FALSE(loads_blkid(tmp.at("many"), tmp));

    FailingFuse fs;
    std::string why;
    if (!fs.mount(&why)) GTEST_SKIP() << why;
    // A FUSE file system that is not ntfs-3g and holds no attributes: its
    // first entry tells both, and the others are not asked.
    EXPECT_LE(xattr_calls(fs.path(), tmp), 2);
}

// The calls of `calls` that name `path` ("getattr /A.TXT" names "/A.TXT").
std::vector<std::string> calls_on(const std::vector<std::string>& calls, const std::string& path) {
    std::vector<std::string> on;
    for (const std::string& call : calls) {
        const std::size_t space = call.find(' ');
        if (call.compare(space + 1, path.size(), path) == 0 &&
            (call.size() == space + 1 + path.size() || call[space + 1 + path.size()] == ' '))
            on.push_back(call);
    }
    return on;
}

// Each entry costs its file system one lookup (a stat) and one attribute
// call, by the one name that the mount's type says it answers; a FUSE
// mount without a subtype is asked once, on the directory, whether it is
// ntfs-3g.
TEST(AttributeCost, OneLookupAndOneAttributeCallAnEntryOnFuse) {
    const std::string kNtfsWord = R"({"system.ntfs_attrib_be": "00000022"})";
    const struct {
        const char* what;
        std::string xattrs, options;
        const char* attribute;
        std::size_t directory_calls;
        const char* letters;
    } cases[] = {
        {"no subtype, not ntfs-3g", "{}", "fsname=counting", "user.DOSATTRIB", 1, "---A"},
        {"no subtype, answering as ntfs-3g", kNtfsWord, "fsname=counting", "system.ntfs_attrib_be",
         1, "-H-A"},
        {"another's subtype", "{}", "fsname=counting,subtype=sshfs", "user.DOSATTRIB", 0, "---A"},
        {"ntfs-3g's subtype", kNtfsWord, "fsname=counting,subtype=ntfs-3g", "system.ntfs_attrib_be",
         0, "-H-A"},
    };
    const char* kNames[] = {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT"};
    for (const auto& c : cases) {
        CountingFuse fs;
        std::string why;
        if (!fs.mount(R"({"A.TXT": [10, 8], "B.TXT": [10, 8], "C.TXT": [10, 8],)"
                      R"( "D.TXT": [10, 8], "E.TXT": [10, 8]})",
                      c.xattrs, c.options, &why))
            GTEST_SKIP() << why;
        const ProcessResult r = run_qv({"/1", dos_path(fs.path())});
        ASSERT_EQ(0, r.status) << c.what << ": " << r.output;
        const auto rows = rows_of(r.output);
        const std::vector<std::string> calls = fs.calls();
        for (const char* name : kNames) {
            const std::string path = std::string("/") + name;
            EXPECT_EQ(c.letters, letters(rows, std::string(name, 1) + "        TXT")) << c.what;
            EXPECT_EQ(std::vector<std::string>(
                          {"getattr " + path, "getxattr " + path + " " + c.attribute}),
                      calls_on(calls, path))
                << c.what;
        }
        std::size_t directory_calls = 0;
        for (const std::string& call : calls_on(calls, "/"))
            directory_calls += call == "getxattr / system.ntfs_attrib_be";
        EXPECT_EQ(c.directory_calls, directory_calls) << c.what;
    }
}

// A size and a block count that the file system gives as they come: the
// space allocated is 2^64 - 1 at most, never wrapped to a small figure,
// and the total carries past 64 bits.
TEST(HugeBlockCount, AllocatedSpaceSaturatesInsteadOfWrapping) {
    CountingFuse fs;
    std::string why;
    // 2^56 blocks of 512 bytes are 2^65 bytes; and a file of 1 block.
    if (!fs.mount(R"({"HUGE.DAT": [9223372036854775807, 72057594037927936], "A.TXT": [10, 1]})",
                  "{}", "", &why))
        GTEST_SKIP() << why;
    const ProcessResult r = run_qv({"/1", dos_path(fs.path())});
    ASSERT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("2 Files,  9,223,372,036,854,775,817 Used,  "
                                               "18,446,744,073,709,552,127 Alloc,"))
        << r.output;
}

// Any user may name any file as the source of a FUSE mount of theirs: the
// file is probed for a label only when that user owns it, and only as the
// type the mount says it serves.
TEST(FuseSource, ProbedOnlyWhenTheMountsUserOwnsItAndOnlyForItsType) {
    if (access("/usr/sbin/mkntfs", X_OK) != 0)
        GTEST_SKIP() << "mkntfs is not installed (scripts/setup --test installs ntfs-3g)";
    TempDir tmp;
    const std::string image = tmp.at("ntfs.img");
    make_file(image, 4 << 20);
    ASSERT_EQ(0,
              run_command({"/usr/sbin/mkntfs", "-q", "-F", "-f", "-L", "WINDISK", image}).status);
    const std::string kNtfsWord = R"({"system.ntfs_attrib_be": "00000000"})";
    const struct {
        const char* what;
        uid_t owner;
        std::string xattrs, options;
        const char* label;
    } cases[] = {
        {"ntfs-3g's subtype, the mount's user's image", 0, "{}",
         "fsname=" + image + ",subtype=ntfs-3g", "WINDISK"},
        {"ntfs-3g's subtype, another user's image", 65534, "{}",
         "fsname=" + image + ",subtype=ntfs-3g", ""},
        {"no subtype, answering as ntfs-3g", 0, kNtfsWord, "fsname=" + image, "WINDISK"},
        {"no subtype, not ntfs-3g: of no known type", 0, "{}", "fsname=" + image, ""},
        {"a FAT subtype: the NTFS prober does not run", 0, "{}",
         "fsname=" + image + ",subtype=vfat", ""},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, chown(image.c_str(), c.owner, 0)) << c.what;
        CountingFuse fs;
        std::string why;
        if (!fs.mount(R"({"A.TXT": [10, 8]})", c.xattrs, c.options, &why)) GTEST_SKIP() << why;
        const ProcessResult r = run_qv({"/1", dos_path(fs.path())});
        ASSERT_EQ(0, r.status) << c.what << ": " << r.output;
        EXPECT_EQ("Vol: " + std::string(c.label) + "   Filespec: " + dos_path(fs.path()) + "\\*.*",
                  first_line(r.output))
            << c.what;
    }
}

}  // namespace
