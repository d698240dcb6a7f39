// Names as qv.exe finds them under wine, on folders made from the Linux
// side, where names that differ only in case can stand side by side: the
// entry named exactly alone, else every case-blind match; names beginning
// with '.' as names like any other; the DOS forms of a name; wine's own
// Z:\dev, Z:\proc and Z:\sys, and a folder below a parent that may not be
// listed; a sparse file's real allocation; and several filespecs as cmd
// hands them over.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "wine_support.h"

namespace {

bool shows(const ProcessResult& run, const std::string& text) {
    return run.output.find(text) != std::string::npos;
}

ProcessResult run_qv(const std::vector<std::string>& arguments) {
    return run_qv_without_terminal(arguments, {});
}

// The sizes, powers of two, tell from the "Used" figure which files were listed.
TEST(WineNames, ExactNameFirstThenCaseBlindOverTheCodePage) {
    ASSERT_FALSE(qv_exe().empty()) << "QV_EXE is not set: run the tests through ctest";
    DriveCFolder dir;
    dir.make_dir("two", 2021, 6, 15, 13, 45, 30);
    const struct {
        const char* name;
        unsigned long long size;
    } files[] = {
        {"a.txt", 1},      {"A.TXT", 2},         {"A.txt", 4},
        {"two/A.TXT", 8},  {"two/A.txt", 16},    {"caf\xC3\xA9.txt", 32},
        {"NOTES", 64},     {"NOTES.TXT", 128},   {".bashrc", 256},
        {".profile", 512}, {"readme.txt", 1024},
    };
    for (const auto& f : files) dir.make_file(f.name, f.size, 2021, 6, 15, 13, 45, 30);
    const std::string at = dir.dos() + "\\";
    struct Case {
        std::string arg;
        std::string summary;
    } cases[] = {
        {at + "a.txt", "1 Files,  1 Used"},  // beside A.TXT and A.txt
        {at + "A.TXT", "1 Files,  2 Used"},
        {at + "A.txt", "1 Files,  4 Used"},
        {at + "a.TXT", "3 Files,  7 Used"},        // none exactly: all three
        {at + "two\\a.txt", "2 Files,  24 Used"},  // none exactly: both
        {at + "CAF\xC3\x89.TXT", "1 Files,  32 Used"},
        {at + "NOTES.", "1 Files,  64 Used"},
        {at + "*.", "2 Files,  64 Used"},  // NOTES and the folder two
        {at + ".bashrc", "1 Files,  256 Used"},
        {at + ".*", "2 Files,  768 Used"},
        {at + "*", "10 Files,  2,023 Used"},  // the dot names too
        // Windows drops a name's trailing dots and spaces. A '"' at the end
        // comes from wine's launcher, which quotes by the C runtime's rules,
        // as \", which cmd's rule reads as the '\' after the folder's name.
        {at + "readme.txt ", "1 Files,  1,024 Used"},
        {at + "readme.txt.", "1 Files,  1,024 Used"},
        {at + "two\"", "2 Files,  24 Used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const ProcessResult run = run_qv({"/1", c.arg});
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_TRUE(shows(run, c.summary)) << run.output;
    }
    // Not hidden by its name: only the attribute hides.
    const ProcessResult dot = run_qv({"/1", at + ".bashrc"});
    EXPECT_TRUE(shows(dot, "         bas    256 06/15/2021 13:45:30 ---A")) << dot.output;
    const ProcessResult folder = run_qv({"/1", at + "two\""});
    EXPECT_TRUE(shows(folder, "Filespec: " + at + "two\\*.*")) << folder.output;
}

// Names beginning with '.' are names like any other, as dir lists them:
// listed and counted, hidden only where their attribute says so.
TEST(WineNames, DotNamesListedAndHiddenByTheirAttributeAlone) {
    ASSERT_FALSE(qv_exe().empty()) << "QV_EXE is not set: run the tests through ctest";
    DriveCFolder dir;
    dir.make_file(".gitignore", 1, 2021, 6, 15, 13, 45, 30);
    dir.make_file(".env", 2, 2021, 6, 15, 13, 45, 30);
    dir.make_file("main.c", 4, 2021, 6, 15, 13, 45, 30);
    ASSERT_TRUE(dir.attrib("+h", ".env"));
    const std::string rows[] = {
        "\r\n         env      2 06/15/2021 13:45:30 -H-A\r\n",
        "\r\n         git      1 06/15/2021 13:45:30 ---A\r\n",
        "\r\nmain     c        4 06/15/2021 13:45:30 ---A\r\n",
    };
    struct Case {
        std::string arg;
        std::string summary;
        std::vector<std::string> shown;
    } cases[] = {
        {dir.dos(), "\r\n3 Files,  7 Used,  ", {rows[0], rows[1], rows[2]}},
        {dir.dos() + "\\*", "\r\n3 Files,  7 Used,  ", {rows[0], rows[1], rows[2]}},
        {dir.dos() + "\\.*", "\r\n2 Files,  3 Used,  ", {rows[0], rows[1]}},
        {dir.dos() + "\\.env", "\r\n1 Files,  2 Used,  ", {rows[0]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const ProcessResult run = run_qv({"/1", c.arg});
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_TRUE(shows(run, c.summary)) << run.output;
        for (const std::string& row : c.shown) EXPECT_TRUE(shows(run, row)) << row << run.output;
    }
}

// A "\\?\" path is taken as written: its trailing dots and spaces are the
// name's own, where a path without it drops them.
TEST(WineNames, LongPathKeepsTrailingDotsAndSpaces) {
    ASSERT_FALSE(qv_exe().empty()) << "QV_EXE is not set: run the tests through ctest";
    DriveCFolder dir;
    dir.make_file("readme.txt", 1, 2021, 6, 15, 13, 45, 30);
    dir.make_file("readme.txt.", 2, 2021, 6, 15, 13, 45, 30);
    dir.make_file("readme.txt ", 4, 2021, 6, 15, 13, 45, 30);
    dir.make_file("odd. .", 8, 2021, 6, 15, 13, 45, 30);
    const std::string at = dir.dos() + "\\";
    const std::string long_at = "\\\\?\\" + at;
    struct Case {
        std::string arg;
        std::string filespec;
        std::string summary;
    } cases[] = {
        {long_at + "readme.txt.", long_at + "readme.txt.", "1 Files,  2 Used"},
        // The plain text's lines end in no blank: the header's space goes.
        {long_at + "readme.txt ", long_at + "readme.txt", "1 Files,  4 Used"},
        {long_at + "odd. .", long_at + "odd. .", "1 Files,  8 Used"},
        {long_at + "readme.txt", long_at + "readme.txt", "1 Files,  1 Used"},
        {long_at + "*", long_at + "*", "4 Files,  15 Used"},
        {dir.dos(), at + "*.*", "4 Files,  15 Used"},
        {at + "readme.txt.", at + "readme.txt", "1 Files,  1 Used"},
        {at + "readme.txt ", at + "readme.txt", "1 Files,  1 Used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const ProcessResult run = run_qv({"/1", c.arg});
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_TRUE(shows(run, "Filespec: " + c.filespec + "\r\n")) << run.output;
        EXPECT_TRUE(shows(run, c.summary)) << run.output;
    }
}

// Wine leaves dev, proc and sys out of the list of Z:\, but each is found by
// its name and lists.
TEST(WineNames, FoldersLeftOutOfTheirParentsListAreFoundByName) {
    for (const std::string folder : {"Z:\\dev", "Z:\\proc", "Z:\\sys"}) {
        SCOPED_TRACE(folder);
        const ProcessResult run = run_qv({"/1", folder});
        EXPECT_EQ(0, run.status) << run.output;
        EXPECT_TRUE(shows(run, "Filespec: " + folder + "\\*.*")) << run.output;
        EXPECT_FALSE(shows(run, " 0 Files,")) << run.output;
    }
}

// The allocation is the file system's own: a sparse 5 GiB file takes none
// of it (the Linux side's st_blocks), not 5 GiB rounded to clusters.
TEST(WineNames, SparseFileAllocatesWhatItHolds) {
    DriveCFolder dir;
    dir.make_file("sparse.bin", 5ull << 30, 2021, 6, 15, 13, 45, 30);
    for (const std::string& arg : {dir.dos(), dir.dos() + "\\sparse.bin"}) {
        SCOPED_TRACE(arg);
        const ProcessResult run = run_qv({"/1", arg});
        EXPECT_EQ(0, run.status) << run.output;
        const std::string used = "1 Files,  5,368,709,120 Used,  ";
        const std::size_t at = run.output.find(used);
        ASSERT_NE(std::string::npos, at) << run.output;
        const std::size_t end = run.output.find(" Alloc", at);
        ASSERT_NE(std::string::npos, end) << run.output;
        std::string figure = run.output.substr(at + used.size(), end - at - used.size());
        std::string digits;
        for (char c : figure)
            if (c != ',') digits += c;
        ASSERT_FALSE(digits.empty()) << run.output;
        EXPECT_LT(std::stoull(digits), 1ull << 20) << run.output;
    }
}

// Runs `argv` in the prefix `prefix` without the capabilities that let root
// pass over permissions, so that a folder's mode binds wine (and the wine
// server the prefix starts for it) as it binds any user. Status 255 where
// they cannot be given up.
ProcessResult run_bound_by_permissions(const std::string& prefix,
                                       const std::vector<std::string>& argv) {
    Launch launch;
    launch.err = Stderr::Null;
    launch.environment = {{"WINEPREFIX", prefix}, {"WINEDEBUG", "-all"}, {"LC_ALL", "C.UTF-8"}};
    launch.in_child = [] {
        // Out of the bounding set, the program started has them no more.
        if (geteuid() == 0 && (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                               prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            return 255;
        return 0;
    };
    return run_program(argv, launch);
}

// A folder below a parent that may be traversed but not listed: named, it
// is found by its name, and lists; the parent itself is refused.
TEST(WineNames, FolderBelowAParentThatMayNotBeListedLists) {
    ASSERT_FALSE(qv_exe().empty()) << "QV_EXE is not set: run the tests through ctest";
    // A prefix of its own, made once: its wine server must start bound too.
    const std::string prefix = wine_prefix() + "-bound";
    const ProcessResult made = run_bound_by_permissions(prefix, {QV_PREPARE_PREFIX, prefix});
    if (made.status == 255) GTEST_SKIP() << "the capabilities cannot be given up here";
    ASSERT_EQ(0, made.status) << "no prefix made in " << prefix;
    const std::string name = "qv-bound-" + std::to_string(getpid());
    const std::string parent = prefix + "/drive_c/" + name;
    std::error_code ignored;
    std::filesystem::remove_all(parent, ignored);
    ASSERT_TRUE(std::filesystem::create_directories(parent + "/child"));
    std::ofstream(parent + "/child/inside.txt") << "12345";
    ASSERT_EQ(0, chmod(parent.c_str(), 0311));  // traverse, no list
    const std::string dos = "C:\\" + name;
    struct Case {
        std::string arg;
        int status;
        std::string shown;
    } cases[] = {
        {dos + "\\child", 0, "1 Files,  5 Used"},
        {dos + "\\child\\*.txt", 0, "1 Files,  5 Used"},
        {dos + "\\child\\inside.txt", 0, "1 Files,  5 Used"},
        {dos, 1, "ERROR_ACCESS_DENIED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const ProcessResult run = run_bound_by_permissions(prefix, {"wine", qv_exe(), "/1", c.arg});
        EXPECT_EQ(c.status, run.status) << run.output;
        EXPECT_TRUE(shows(run, c.shown)) << run.output;
    }
    chmod(parent.c_str(), 0755);
    std::filesystem::remove_all(parent, ignored);
}

// Several filespecs, as typed at cmd, which hands the patterns over as
// they are: the names of one folder in one listing, its header the
// include list; folders named each in a listing of their own, in order.
TEST(WineNames, SeveralFilespecsTypedAtCmd) {
    ASSERT_FALSE(qv_exe().empty()) << "QV_EXE is not set: run the tests through ctest";
    DriveCFolder dir;
    dir.make_dir("a", 2021, 6, 15, 13, 45, 30);
    dir.make_dir("b", 2021, 6, 15, 13, 45, 30);
    const struct {
        const char* name;
        unsigned long long size;
    } files[] = {
        {"one.c", 1},     {"two.c", 2},       {"one.h", 4},
        {"notes.txt", 8}, {"a/in_a.txt", 16}, {"b/in_b.txt", 32},
    };
    for (const auto& f : files) dir.make_file(f.name, f.size, 2021, 6, 15, 13, 45, 30);
    std::string qv = "Z:" + qv_exe();
    for (char& c : qv)
        if (c == '/') c = '\\';
    struct Case {
        std::string typed;               // after qv.exe, at cmd in the folder
        std::vector<std::string> shown;  // in this order
        std::size_t listings;
    } cases[] = {
        {"/1 *.c *.h",
         {"Filespec: " + dir.dos() + "\\*.c;*.h\r\n", "\r\none      c        1 ",
          "\r\none      h        4 ", "\r\ntwo      c        2 ", "\r\n3 Files,  7 Used,  "},
         1},
        {"/1 " + dir.dos() + "\\a " + dir.dos() + "\\b",
         {"Filespec: " + dir.dos() + "\\a\\*.*\r\n", "\r\n1 Files,  16 Used,  ",
          "Filespec: " + dir.dos() + "\\b\\*.*\r\n", "\r\n1 Files,  32 Used,  "},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Launch launch;
        launch.err = Stderr::Null;
        const ProcessResult run = run_program(
            {wine_run(), "cmd", "/c", "cd /d " + dir.dos() + " & " + qv + " " + c.typed}, launch);
        EXPECT_EQ(0, run.status) << run.output;
        std::size_t at = 0;
        for (const std::string& text : c.shown) {
            at = run.output.find(text, at);
            ASSERT_NE(std::string::npos, at) << text << " not in order in\n" << run.output;
        }
        std::size_t listings = 0;
        for (at = run.output.find("Vol:"); at != std::string::npos;
             at = run.output.find("Vol:", at + 1))
            ++listings;
        EXPECT_EQ(c.listings, listings) << run.output;
    }
}

}  // namespace
