// The directory search and the file-system queries over POSIX, on real
// temporary directories.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "fs_support.h"
#include "platform/filesys.h"
#include "platform/posix/disk.h"
#include "support.h"
#include "text/real_text.h"
#include "time_and_space.h"

namespace {

// Runs directory searches, path queries and volume queries against files, links, sockets and a
// mounted image that the tests create themselves. A test lays out entries with POSIX calls, then
// goes through FileSystem over PosixDisk, or through the qv program, and compares names,
// attributes, sizes, dates and error codes with what it laid out. Searches share one cycle:
// find_first opens a handle, find_next continues it, find_close ends it. Tests that change
// identity or limits do so in a forked child. The mask is 0x20 + 0x10 + 0x04 + 0x02 + 0x01, the
// attribute bits the tests below expect on files, directories, system, hidden and read-only
// entries.
constexpr USHORT kAll = 0x37;

class PosixSearchTest : public ::testing::Test {
protected:
    // The names a search delivers, sorted, each ended by '|'; or "error N".
    std::string find_all(const std::string& filespec, USHORT mask = kAll) {
        // HDIR_CREATE asks find_first for a new handle, which it writes back into dir for the
        // later calls.
        HDIR dir = HDIR_CREATE;
        FILEFINDBUF buf;
        USHORT rc = fs.find_first(typed_text_of(fs.code_page(), filespec), &dir, mask, &buf);
        if (rc != NO_ERROR) return "error " + std::to_string(rc);
        std::vector<std::string> names;
        // find_first has already filled buf with the first entry, so the name is stored before
        // find_next overwrites the record.
        do names.push_back(buf.achName);
        while ((rc = fs.find_next(dir, &buf)) == NO_ERROR);
        // The loop ends on whatever code is not NO_ERROR; this separates a true end of the listing
        // from a search that broke off halfway.
        EXPECT_EQ(ERROR_NO_MORE_FILES, rc) << filespec;
        EXPECT_EQ(NO_ERROR, fs.find_close(dir));
        // A directory hands out its entries in no fixed order. Sorting by byte value gives the
        // expected strings one form: '.' and '?' come before capitals, capitals before small
        // letters, and code-page bytes from 0x80 up last.
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names) out += n + "|";
        return out;
    }

    // A found entry's fields, out of the packed record.
    struct Found {
        USHORT date, time, attributes;
        ULONGLONG size, alloc;
    };

    // The entry `name` (code page 437) of the temporary directory, found alone.
    Found find(const std::string& name) {
        HDIR dir = HDIR_CREATE;
        // Zeroed because the checks below do not stop the function: after a failed search the
        // comparisons and the returned fields read zeros, not leftover stack contents.
        FILEFINDBUF buf{};
        EXPECT_EQ(NO_ERROR,
                  fs.find_first(typed_text_of(fs.code_page(), in_tmp(name)), &dir, kAll, &buf))
            << name;
        EXPECT_EQ(name, buf.achName);
        // The braces make a temporary copy, so the assertion binds its reference to that and not
        // to a field inside the packed record.
        EXPECT_EQ(std::strlen(buf.achName), size_t{buf.cchName});
        fs.find_close(dir);
        return Found{buf.fdateLastWrite, buf.ftimeLastWrite, buf.attrFile, buf.cbFile,
                     buf.cbFileAlloc};
    }

    // The rest is appended as it stands, so an empty one leaves a path ending in a backslash,
    // which ErrorCodes uses as a case of its own.
    std::string in_tmp(const std::string& rest) const { return dos_path(tmp.path()) + "\\" + rest; }

    TempDir tmp;
    PosixDisk disk;
    // Must stay below disk: members are initialized in the order of declaration, and this one is
    // constructed from disk.
    FileSystem fs{disk, code_page_437()};
};

TEST_F(PosixSearchTest, Patterns) {
    for (const char* name : {"README", "Notes.TXT", "a.c", "ab.c", "x.tar.gz"})
        make_file(tmp.at(name));
    struct Case {
        const char* pattern;
        const char* found;
    } cases[] = {
        {"*.*", ".|..|Notes.TXT|README|a.c|ab.c|x.tar.gz|"},
        {"*", ".|..|Notes.TXT|README|a.c|ab.c|x.tar.gz|"},
        {"*.txt", "Notes.TXT|"},
        {"NOTES.txt", "Notes.TXT|"},
        {"readme.*", "README|"},
        {"?.c", "a.c|"},
        {"A?.C", "ab.c|"},
        {"???", "a.c|"},
        {"*.gz", "x.tar.gz|"},
        {"*.tar", "error 18"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, find_all(in_tmp(c.pattern))) << c.pattern;
}

TEST_F(PosixSearchTest, ErrorCodes) {
    make_file(tmp.at("README"));
    // Swaps the drive letter in front of an otherwise valid path, so that the drive alone is the
    // reason for the refusal.
    const std::string d_drive = "D" + in_tmp("*.*").substr(1);
    // The codes keep the causes apart: 3 for a directory part that cannot be reached, 18 for a
    // reachable directory without a match, 15 for a drive other than C, 206 for a part that is too
    // long. The 300 asterisks would match every name, yet the length is refused first.
    struct Case {
        std::string filespec;
        const char* result;
    } cases[] = {
        {in_tmp("nosuch\\*.*"), "error 3"},
        {in_tmp("README\\*.*"), "error 3"},  // a file is not a directory
        {in_tmp("*.zzz"), "error 18"},
        {in_tmp(""), "error 18"},
        {d_drive, "error 15"},
        {"a:\\*.*", "error 15"},
        {"\\\\server\\share\\*.*", "error 3"},
        {in_tmp(std::string(300, 'n') + "\\*.*"), "error 206"},
        {in_tmp(std::string(300, '*')), "error 206"},
        {"c" + in_tmp("README").substr(1), "README|"},  // the drive in either case
        {"C:" + tmp.path() + "/README", "README|"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, find_all(c.filespec)) << c.filespec;

    FILEFINDBUF buf;
    EXPECT_EQ(ERROR_INVALID_HANDLE, fs.find_next(999, &buf));
    EXPECT_EQ(ERROR_INVALID_HANDLE, fs.find_close(999));
    HDIR dir = HDIR_CREATE;
    // An assertion that ends the test, because the calls below need a live handle. The pattern
    // matches a single entry, so the very next find_next is already past the end.
    ASSERT_EQ(NO_ERROR,
              fs.find_first(typed_text_of(fs.code_page(), in_tmp("README")), &dir, kAll, &buf));
    EXPECT_EQ(ERROR_NO_MORE_FILES, fs.find_next(dir, &buf));
    EXPECT_EQ(ERROR_NO_MORE_FILES, fs.find_next(dir, &buf));  // stays at the end
    EXPECT_EQ(NO_ERROR, fs.find_close(dir));
    // Closing retires the handle: the same value that gave "no more files" a moment ago is now as
    // unknown as 999.
    EXPECT_EQ(ERROR_INVALID_HANDLE, fs.find_next(dir, &buf));
}

TEST_F(PosixSearchTest, FileModeSaysWhetherAPathExists) {
    make_file(tmp.at("README"));
    ASSERT_EQ(0, mkdir(tmp.at("sub").c_str(), 0555));
    ASSERT_EQ(0, symlink("nowhere", tmp.at("dangling").c_str()));
    // A missing last name gives ERROR_FILE_NOT_FOUND here, where a search for it gives
    // ERROR_NO_MORE_FILES; a missing or non-directory part before it gives ERROR_PATH_NOT_FOUND in
    // both. SUB is 0x10 for the directory plus 0x01 because mode 0555 has no write bit.
    struct Case {
        std::string path;
        int result;  // the attribute word, or -(error code)
    } cases[] = {
        {dos_path(tmp.path()), 0x10},
        {in_tmp("README"), 0x20},
        {in_tmp("readme"), 0x20},    // by its code-page form, case aside
        {in_tmp("SUB\\"), 0x11},     // read-only directory
        {in_tmp("dangling"), 0x00},  // the link itself
        {in_tmp("nosuch"), -ERROR_FILE_NOT_FOUND},
        {in_tmp("nosuch\\README"), -ERROR_PATH_NOT_FOUND},
        {in_tmp("README\\x"), -ERROR_PATH_NOT_FOUND},
        {in_tmp("READ?E"), -ERROR_FILE_NOT_FOUND},  // a pattern names no entry
        {in_tmp("*"), -ERROR_FILE_NOT_FOUND},
        {"C:\\", 0x10},
        {"c:/", 0x10},
        {"D:\\", -ERROR_INVALID_DRIVE},
        {"\\\\server\\share", -ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // No case expects this value, so a query that reports success without storing an attribute
        // fails the comparison.
        USHORT attribute = 0xFFFF;
        const USHORT rc = fs.query_file_mode(typed_text_of(fs.code_page(), c.path), &attribute);
        // Folds both outcomes into one int: both operands are promoted, so an error becomes a
        // negative number that cannot be mistaken for an attribute word.
        EXPECT_EQ(c.result, rc == NO_ERROR ? attribute : -rc) << c.path;
    }
}

// What a failed call's errno is reported as.
TEST(PosixErrors, EachErrnoItsCode) {
    // ENOENT maps to the path error, not the file error. The ERROR_FILE_NOT_FOUND that
    // query_file_mode gives for a missing last name therefore does not come from this mapping
    // alone.
    struct Case {
        int error;
        USHORT code;
    } cases[] = {
        {ENOENT, ERROR_PATH_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},  // a policy's refusal (a FUSE file system, seccomp)
        {EMFILE, ERROR_NO_MORE_SEARCH_HANDLES},
        {ENFILE, ERROR_NO_MORE_SEARCH_HANDLES},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EIO, ERROR_GEN_FAILURE},
        {ELOOP, ERROR_GEN_FAILURE},
    };
    for (const Case& c : cases) EXPECT_EQ(c.code, os2_error_of(c.error)) << std::strerror(c.error);
}

// Runs `body` in a child as the user and group nobody; its exit status, or
// -1 when the identity cannot be taken.
int as_nobody(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups. Status 255 is reserved for a failure here, so body must not return it.
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(255);
        // _exit keeps the child from returning into the test or running the exit handlers and
        // stdio buffers copied from the parent. Only the low eight bits of the result reach the
        // parent.
        _exit(body());
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child ended by a signal is reported as -1 too, like one that could not change its
    // identity.
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) == 255) return -1;
    return WEXITSTATUS(wstatus);
}

TEST_F(PosixSearchTest, UnreadableDirectoryIsAccessDenied) {
    // The user nobody needs search permission on the temporary directory itself to reach either
    // subdirectory.
    ASSERT_EQ(0, chmod(tmp.path().c_str(), 0755));
    ASSERT_EQ(0, mkdir(tmp.at("locked").c_str(), 0));
    ASSERT_EQ(0, mkdir(tmp.at("open").c_str(), 0755));
    make_file(tmp.at("open/file"));
    // Returns a callable instead of a result, so that the same search can run directly in this
    // process or inside the child of as_nobody, where its error code becomes the exit status.
    auto search = [this](const char* dir) {
        return [this, dir] {
            HDIR handle = HDIR_CREATE;
            FILEFINDBUF buf;
            return static_cast<int>(
                fs.find_first(typed_text_of(fs.code_page(), in_tmp(std::string(dir) + "\\*.*")),
                              &handle, kAll, &buf));
        };
    };
    // An ordinary user is bound by the permission bits, so the search can run right here. Root
    // passes over them and would be able to read "locked", hence the child below.
    if (geteuid() != 0) {
        EXPECT_EQ(ERROR_ACCESS_DENIED, search("locked")());
        EXPECT_EQ(NO_ERROR, search("open")());
        return;
    }
    const int open_rc = as_nobody(search("open"));
    if (open_rc == -1) GTEST_SKIP() << "cannot become the user nobody here";
    EXPECT_EQ(NO_ERROR, open_rc);  // so it is the directory that is refused, not the way to it
    EXPECT_EQ(ERROR_ACCESS_DENIED, as_nobody(search("locked")));
}

TEST_F(PosixSearchTest, TooManyOpenFilesIsOutOfSearchHandles) {
    make_file(tmp.at("file"));
    // The lowered limit and the used-up descriptors stay in the child; the test process keeps its
    // own.
    const pid_t pid = fork();
    if (pid == 0) {
        // One search first, while descriptors are left: the sanitizer's
        // check of a search object's type needs one the first time it runs.
        HDIR warm = HDIR_CREATE;
        FILEFINDBUF found;
        if (fs.find_first(typed_text_of(fs.code_page(), in_tmp("*.*")), &warm, kAll, &found) ==
            NO_ERROR)
            fs.find_close(warm);
        const rlimit limit{16, 16};
        setrlimit(RLIMIT_NOFILE, &limit);
        // Duplicates descriptor 0 until the limit of 16 is reached, so that the search finds no
        // descriptor left to open the directory with. That failure is EMFILE, which os2_error_of
        // turns into the code expected below; at 113 it fits an exit status.
        while (dup(0) >= 0) {
        }
        HDIR dir = HDIR_CREATE;
        FILEFINDBUF buf;
        _exit(fs.find_first(typed_text_of(fs.code_page(), in_tmp("*.*")), &dir, kAll, &buf));
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(ERROR_NO_MORE_SEARCH_HANDLES, WEXITSTATUS(wstatus));
}

TEST_F(PosixSearchTest, SymbolicLinksAreFollowedUnlessDangling) {
    ASSERT_EQ(0, mkdir(tmp.at("sub").c_str(), 0755));
    make_file(tmp.at("sub/inner"));
    make_file(tmp.at("data"), 10);
    ASSERT_EQ(0, symlink("sub", tmp.at("to_sub").c_str()));
    ASSERT_EQ(0, symlink("data", tmp.at("to_data").c_str()));
    ASSERT_EQ(0, symlink("nowhere", tmp.at("dangling").c_str()));
    // A link to itself can never be resolved, so it is reported like the dangling one, as the
    // link: size 4 for the four letters of "loop", just as "nowhere" gives 7.
    ASSERT_EQ(0, symlink("loop", tmp.at("loop").c_str()));
    struct Case {
        const char* name;
        USHORT attributes;
        ULONGLONG size;  // 0: not checked
    } cases[] = {
        {"to_sub", 0x10, 0},
        {"to_data", 0x20, 10},
        {"dangling", 0x00, 7},  // the link itself: its size is its target's name
        {"loop", 0x00, 4},
    };
    for (const Case& c : cases) {
        const Found found = find(c.name);
        EXPECT_EQ(c.attributes, found.attributes) << c.name;
        // A directory's own size depends on the file system, so to_sub is checked by its
        // attributes alone.
        if (c.size) {
            EXPECT_EQ(c.size, found.size) << c.name;
        }
    }
    EXPECT_EQ(".|..|dangling|data|loop|sub|to_data|to_sub|", find_all(in_tmp("*.*")));
    EXPECT_EQ(".|..|inner|", find_all(in_tmp("to_sub\\*.*")));
}

TEST_F(PosixSearchTest, Attributes) {
    ASSERT_EQ(0, mkfifo(tmp.at("fifo").c_str(), 0644));
    ASSERT_EQ(0, symlink("/dev/null", tmp.at("null").c_str()));
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string sock_path = tmp.at("sock");
    // Strictly less, so that the terminating zero copied by strcpy fits in sun_path as well.
    ASSERT_LT(sock_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, sock_path.c_str());
    ASSERT_EQ(0, bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address));
    // The name that bind created stays in the directory after the socket is closed, and it is this
    // entry that the search looks at.
    close(sock);
    make_file(tmp.at("plain"));
    make_file(tmp.at("rdonly"));
    ASSERT_EQ(0, chmod(tmp.at("rdonly").c_str(), 0444));
    make_file(tmp.at("groupro"));
    // Others may not write this file but its owner may, and it is not reported as read-only: 0x20,
    // against 0x21 for mode 0444.
    ASSERT_EQ(0, chmod(tmp.at("groupro").c_str(), 0644));
    make_file(tmp.at(".hidden"));
    ASSERT_EQ(0, mkdir(tmp.at("dir").c_str(), 0755));
    ASSERT_EQ(0, mkdir(tmp.at("rodir").c_str(), 0555));
    struct Case {
        const char* name;
        USHORT attributes;
    } cases[] = {
        {"fifo", 0x04},    {"null", 0x04},    {"sock", 0x04}, {"plain", 0x20}, {"rdonly", 0x21},
        {"groupro", 0x20}, {".hidden", 0x22}, {"dir", 0x10},  {"rodir", 0x11},
    };
    // The values add up from bits: .hidden is 0x20 + 0x02, rodir 0x10 + 0x01. "null" is a link
    // followed to a device, hence 0x04. In the listing with mask 0 below, rdonly still appears, so
    // the read-only and archive bits do not keep an entry out.
    for (const Case& c : cases) EXPECT_EQ(c.attributes, find(c.name).attributes) << c.name;
    // Without the mask's bits, directories, system entries and the dot names
    // (hidden, as Unix tools hide them) stay away.
    EXPECT_EQ("groupro|plain|rdonly|", find_all(in_tmp("*.*"), 0));
}

TEST_F(PosixSearchTest, SizesAre64Bit) {
    // 5,368,709,120 bytes, above the 32-bit maximum of 4,294,967,295. A size cut to 32 bits would
    // come out as 1 GiB.
    const ULONGLONG five_gib = 5ull << 30;
    make_file(tmp.at("sparse"), static_cast<off_t>(five_gib));
    make_file(tmp.at("small"));
    const std::string text(1000, 'x');
    FILE* f = std::fopen(tmp.at("small").c_str(), "w");
    ASSERT_NE(nullptr, f);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    for (const char* name : {"sparse", "small"}) {
        struct stat st;
        ASSERT_EQ(0, stat(tmp.at(name).c_str(), &st));
        const Found found = find(name);
        EXPECT_EQ(static_cast<ULONGLONG>(st.st_size), found.size) << name;
        // st_blocks counts units of 512 bytes whatever the file system's block size. The sparse
        // file can occupy far less than its length, so the allocation cannot be worked out from
        // the size.
        EXPECT_EQ(static_cast<ULONGLONG>(st.st_blocks) * 512, found.alloc) << name;
    }
    EXPECT_EQ(five_gib, find("sparse").size);
    EXPECT_EQ(1000u, find("small").size);
}

TEST_F(PosixSearchTest, DatesAreLocalAndHeldTo1980Through2107) {
    // The packed date counts years from 1980 in seven bits, so 1980 + 127 = 2107 is the last.
    // Times outside are held to the nearest end: one second before 1980 becomes its first moment,
    // and 2108 becomes 23:59:58 on the last day of 2107. Seconds are kept in steps of two, rounded
    // down: 31 becomes 30.
    struct Case {
        const char* name;
        time_t mtime;
        USHORT date, time;
    } cases[] = {
        {"epoch", 0, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
        {"sixties", -300000000, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
        {"before", local_time(1980, 1, 1, 0, 0, 0) - 1, pack_date(1980, 1, 1), pack_time(0, 0, 0)},
        {"first", local_time(1980, 1, 1, 0, 0, 0), pack_date(1980, 1, 1), pack_time(0, 0, 0)},
        {"odd", local_time(2021, 6, 15, 13, 45, 31), pack_date(2021, 6, 15), pack_time(13, 45, 30)},
        {"even", local_time(1999, 12, 31, 23, 59, 58), pack_date(1999, 12, 31),
         pack_time(23, 59, 58)},
        {"last", local_time(2107, 12, 31, 23, 59, 59), pack_date(2107, 12, 31),
         pack_time(23, 59, 58)},
        {"after", local_time(2108, 1, 1, 0, 0, 0), pack_date(2107, 12, 31), pack_time(23, 59, 58)},
        {"far", local_time(2400, 6, 1, 12, 0, 0), pack_date(2107, 12, 31), pack_time(23, 59, 58)},
    };
    for (const Case& c : cases) {
        make_file(tmp.at(c.name));
        const timespec times[2] = {{c.mtime, 0}, {c.mtime, 0}};
        ASSERT_EQ(0, utimensat(AT_FDCWD, tmp.at(c.name).c_str(), times, 0)) << c.name;
        struct stat st;
        ASSERT_EQ(0, stat(tmp.at(c.name).c_str(), &st));
        // The time is read back because a file system may store a narrower range than time_t. The
        // case is then passed over with a note, since the search could only report what was
        // stored.
        if (st.st_mtime != c.mtime) {
            std::printf("note: this file system cannot hold the time of \"%s\"\n", c.name);
            continue;
        }
        const Found found = find(c.name);
        EXPECT_EQ(c.date, found.date) << c.name;
        EXPECT_EQ(c.time, found.time) << c.name;
    }
}

TEST_F(PosixSearchTest, NamesComeOutInCodePage437) {
    // The names are café, über, Жук, 日本.txt and ok in UTF-8. Letters that code page 437 has become
    // one byte, é 0x82 and ü 0x81; the others become one '?' per character, not per byte. The
    // literals are split because "b" and "e" after \xBC or \x81 would be read as more hex digits.
    for (const char* name : {"caf\xC3\xA9",
                             "\xC3\xBC"
                             "ber",
                             "\xD0\x96\xD1\x83\xD0\xBA", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "ok"})
        make_file(tmp.at(name));
    EXPECT_EQ(
        ".|..|??.txt|???|caf\x82|ok|\x81"
        "ber|",
        find_all(in_tmp("*.*")));
    EXPECT_EQ("caf\x82|", find_all(in_tmp("CAF*")));
    EXPECT_EQ(
        "\x81"
        "ber|",
        find_all(in_tmp("\x81"
                        "BER")));
}

TEST_F(PosixSearchTest, DirectoriesAreFoundByTheirCodePageForm) {
    const char* dirs[] = {"work", "\xD0\x96\xD1\x83\xD0\xBA", "caf\xC3\xA9"};
    for (const char* d : dirs) ASSERT_EQ(0, mkdir(tmp.at(d).c_str(), 0755)) << d;
    make_file(tmp.at("work/inner.txt"));
    make_file(tmp.at(std::string(dirs[1]) + "/a.txt"));
    make_file(tmp.at(std::string(dirs[2]) + "/b.txt"));
    struct Case {
        const char* rest;
        const char* found;
    } cases[] = {
        {"WORK\\*.*", ".|..|inner.txt|"},
        {"work\\INNER.TXT", "inner.txt|"},
        {"???\\*.*", ".|..|a.txt|"},
        {"CAF\x82\\*.*", ".|..|b.txt|"},
        {"WORK", "work|"},
        {"nope\\*.*", "error 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.found, find_all(in_tmp(c.rest))) << c.rest;
}

TEST_F(PosixSearchTest, CurrentDirectoryWithCharactersOutsideTheCodePageLists) {
    const std::string dir = tmp.at("\xD0\x96\xD1\x83\xD0\xBA-\xE6\x97\xA5");  // Жук-日
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
    make_file(dir + "/inner.txt");
    const std::string header = "Filespec: " + dos_path(tmp.path()) +
                               "\\??"
                               "?-?\\*.*\n";
    // No argument and "." must both list the directory the program is started in.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"."}}) {
        const ProcessResult r = run_qv(args, Stdout::Capture, dir);
        EXPECT_EQ(0, r.status) << r.output;
        EXPECT_NE(std::string::npos, r.output.find(header)) << r.output;
        EXPECT_NE(std::string::npos, r.output.find("inner    txt")) << r.output;
    }
}

TEST_F(PosixSearchTest, NamesOutsideAsciiCanBeNamedOnTheCommandLine) {
    const std::string dir = tmp.at("na\xC3\xAFve");  // naïve
    ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
    make_file(dir + "/caf\xC3\xA9.txt", 7);  // café.txt

    // The program takes and prints UTF-8 here, unlike the code-page strings that FileSystem
    // delivers: é stays two bytes in both the header and the listing.
    ProcessResult r = run_qv({"/1", "C:" + dir});
    EXPECT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("Filespec: " + dos_path(dir) + "\\*.*\n"))
        << r.output;
    EXPECT_NE(std::string::npos, r.output.find("caf\xC3\xA9     txt      7")) << r.output;

    // Named as the shell hands over an absolute path.
    r = run_qv({dir + "/caf\xC3\xA9.txt", "/1"});
    EXPECT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos,
              r.output.find("Filespec: " + dos_path(dir) + "\\caf\xC3\xA9.txt\n"))
        << r.output;
    EXPECT_NE(std::string::npos, r.output.find("1 Files,  7 Used")) << r.output;

    // The file is found despite the capitals in its extension, and the header repeats the name as
    // typed, not as stored.
    r = run_qv({"/1", "caf\xC3\xA9.TXT"}, Stdout::Capture, dir);
    EXPECT_EQ(0, r.status) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("\\caf\xC3\xA9.TXT\n")) << r.output;
    EXPECT_NE(std::string::npos, r.output.find("1 Files,  7 Used")) << r.output;
}

// The search decides which file system the queries answer for.
class LabelTest : public ::testing::Test {
protected:
    // Declared first and so destroyed last: the volume outlives the objects that query it.
    LoopVolume volume;
    PosixDisk disk;
    FileSystem fs{disk, code_page_437()};
};

TEST_F(LabelTest, LevelTwoGivesTheLabelCutAndLevelOneTheFreeSpace) {
    std::string why;
    // Mounting an image may not be possible where the tests run; the test is then skipped with the
    // reason that mount gave.
    if (!volume.mount("Caf\xC3\xA9\xC3\x9C"
                      "berLabel",
                      &why))
        GTEST_SKIP() << why;
    const std::string mount_point = volume.path();
    make_file(mount_point + "/file.txt", 1000);

    HDIR dir = HDIR_CREATE;
    FILEFINDBUF buf;
    ASSERT_EQ(NO_ERROR,
              fs.find_first(typed_text_of(fs.code_page(), (dos_path(mount_point) + "\\*.*")), &dir,
                            kAll, &buf));
    // Fetched while the handle is still open, because find_close ends the search it belongs to.
    // The queries below need only this string.
    const std::string searched = fs.searched_volume(dir);
    EXPECT_EQ(NO_ERROR, fs.find_close(dir));
    FSINFO info;
    // Filled with a nonzero byte so that a label without its terminating zero, or a length never
    // stored, shows up in the checks.
    std::memset(&info, 'x', sizeof info);
    // The label is cut after conversion, so the limit of 11 counts characters: CaféÜberLabel
    // becomes CaféÜberLab. Cutting the UTF-8 form at 11 bytes would have ended at CaféÜberL.
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, searched, 2, &info, sizeof info));
    EXPECT_STREQ(
        "Caf\x82\x9A"
        "berLab",
        info.szVolLabel);  // 13 characters cut to 11
    EXPECT_EQ(11, int{info.cch});

    FSALLOCATE allocation{};
    EXPECT_EQ(NO_ERROR, fs.query_fs_info(3, searched, 1, &allocation, sizeof allocation));
    struct statvfs image, root;
    ASSERT_EQ(0, statvfs(mount_point.c_str(), &image));
    ASSERT_EQ(0, statvfs("/", &root));
    // Bytes per sector, times sectors per unit, times available units. The first factor is widened
    // so that the whole product is computed in 64 bits.
    const ULONGLONG free_bytes =
        ULONGLONG{allocation.cbSector} * allocation.cSectorUnit * allocation.cUnitAvail;
    EXPECT_EQ(ULONGLONG{image.f_bavail} * image.f_frsize, free_bytes);
    // The mount point also lies beneath "/", so a query that ignored the searched volume could
    // answer with the root's figures. The check relies on the two file systems having different
    // free space.
    EXPECT_NE(ULONGLONG{root.f_bavail} * root.f_frsize, free_bytes);  // not the root's
}

}  // namespace
