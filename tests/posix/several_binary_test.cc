// The real program given what a shell hands over: several names, patterns
// the shell expanded, paths that look like options, and directories past
// the entry table's default size.
#include <fcntl.h>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fs_support.h"
#include "support.h"
#include "time_and_space.h"

namespace {

// Whether each of `wanted` matches a line of `lines` (fnmatch, '*' for
// what varies, '\' a character as any other), one after the other.
::testing::AssertionResult lines_in_order(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& wanted) {
    std::size_t at = 0;
    for (const std::string& pattern : wanted) {
        while (at < lines.size() && fnmatch(pattern.c_str(), lines[at].c_str(), FNM_NOESCAPE) != 0)
            ++at;
        if (at == lines.size()) return ::testing::AssertionFailure() << "no line " << pattern;
        ++at;
    }
    return ::testing::AssertionSuccess();
}

void set_time(const std::string& path, int year, int month, int day, int hours) {
    const timespec t{local_time(year, month, day, hours, 0, 0), 0};
    const timespec times[2] = {t, t};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0)) << path;
}

// Runs `command_line` with sh -c in `directory`, in a new session, qv's
// path put in for "qv" at its start.
ProcessResult run_shell(const std::string& command_line, const std::string& directory) {
    Launch launch;
    launch.err = Stderr::Capture;
    launch.directory = directory;
    const std::string command = std::string("'") + QV_BINARY + "'" + command_line.substr(2);
    return run_program({"sh", "-c", command}, launch);
}

// a.txt, b.txt and c.txt, f1 and f2, and the directories sub1 and sub2
// with a file each; sizes of powers of two, so that each summary's "Used"
// tells which entries it counted. c.txt and f2 are of the newest day.
class ShellArguments : public ::testing::Test {
protected:
    ShellArguments() {
        const struct {
            const char* name;
            off_t size;
            int year, month, day, hours;
        } files[] = {
            {"a.txt", 1, 2020, 1, 1, 12},
            {"b.txt", 2, 2020, 1, 1, 12},
            {"c.txt", 4, 2021, 5, 5, 10},
            {"f1", 8, 2020, 1, 1, 12},
            {"f2", 16, 2021, 5, 5, 9},
            {"sub1/inner1.c", 32, 2020, 1, 1, 12},
            {"sub2/inner2.h", 64, 2020, 1, 1, 12},
        };
        mkdir(tmp.at("sub1").c_str(), 0755);
        mkdir(tmp.at("sub2").c_str(), 0755);
        for (const auto& f : files) {
            make_file(tmp.at(f.name), f.size);
            set_time(tmp.at(f.name), f.year, f.month, f.day, f.hours);
        }
        set_time(tmp.at("sub1"), 2020, 1, 1, 12);
        set_time(tmp.at("sub2"), 2020, 1, 1, 12);
    }

    TempDir tmp;
    const std::string at = dos_path(tmp.path());
};

TEST_F(ShellArguments, EveryNameListedInItsPlace) {
    const std::string blank = "                   ";
    // The rest of a six-column row that holds one entry.
    const std::string six_blanks = "│            │            │            │            │";
    struct Case {
        std::string command_line;  // "qv ..."
        int status;
        std::vector<std::string> lines;  // in this order
        std::size_t listings;
    } cases[] = {
        // The shell expands the pattern: one listing of the three.
        {"qv /1 *.txt",
         0,
         {"*   Filespec: " + at + "\\a.txt;b.txt;c.txt", "─*",
          "a        txt      1 01/01/2020 12:00:00 ---A",
          "b        txt      2 01/01/2020 12:00:00 ---A",
          "c        txt      4 05/05/2021 10:00:00 ---A", "─*", "3 Files,  7 Used,  * Free"},
         1},
        {"qv /6 sub1 sub2",
         0,
         {"*   Filespec: " + at + "\\sub1\\*.*", "inner1   c  " + six_blanks,
          "1 Files,  32 Used,  *", "", "*   Filespec: " + at + "\\sub2\\*.*",
          "inner2   h  " + six_blanks, "1 Files,  64 Used,  *"},
         2},
        // The names first, together; then the directory.
        {"qv f1 sub1 f2",
         0,
         {"*   Filespec: " + at + "\\f1;f2", "f1                8│f2               16│*",
          "2 Files,  24 Used,  *", "*   Filespec: " + at + "\\sub1\\*.*", "1 Files,  32 Used,  *"},
         2},
        // What names nothing is said on a line of its own, at its directory's place.
        {"qv /1 a.txt nothere.txt b.txt",
         1,
         {"nothere.txt: ERROR_NO_MORE_FILES", "", "*   Filespec: " + at + "\\a.txt;b.txt",
          "2 Files,  3 Used,  *"},
         1},
        {"qv /1 sub2 nothere.txt",
         1,
         {"nothere.txt: ERROR_NO_MORE_FILES", "", "*   Filespec: " + at + "\\sub2\\*.*",
          "1 Files,  64 Used,  *"},
         1},
        // Option letters, whatever else there is: the current directory,
        // the newest day's entries, newest first; O is no option.
        {"qv /DN",
         0,
         {"*   Filespec: " + at + "\\*.*", "c        txt      4│f2               16│" + blank + "│",
          "7 Files,  31 Used,  *"},
         1},
        {"qv -OS2",
         0,
         {"*   Filespec: " + at + "\\*.*",
          "sub1          <dir> 01/01/2020 12:00:00│sub2          <dir> 01/01/2020 12:00:00",
          "2 Files,  0 Used,  *"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        const ProcessResult r = run_shell(c.command_line, tmp.path());
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ("", r.errors);
        const std::vector<std::string> lines = lines_of(r.output);
        EXPECT_TRUE(lines_in_order(lines, c.lines)) << r.output;
        std::size_t headers = 0;
        for (const std::string& line : lines) headers += line.rfind("Vol: ", 0) == 0;
        EXPECT_EQ(c.listings, headers) << r.output;
    }
}

// One directory however it is written, a link to it included, is one
// listing of its entries, each once; the header shows the spelling that
// came first. A name in another case reaches it by the name it shows.
TEST_F(ShellArguments, SpellingsOfOneDirectoryAreOneListing) {
    ASSERT_EQ(0, symlink("sub1", tmp.at("link").c_str()));
    struct Case {
        std::string command_line;
        std::string header;
    } cases[] = {
        {"qv /1 sub1/inner1.c sub1//inner1.c ./sub1/inner1.c SUB1/inner1.c link/inner1.c",
         at + "\\sub1\\inner1.c"},
        {"qv /1 SUB1/inner1.c sub1/inner1.c", at + "\\SUB1\\inner1.c"},
        {"qv /1 link/inner1.c " + tmp.path() + "/sub1/inner1.c", at + "\\link\\inner1.c"},
        // A pattern and a name through two spellings: each entry once.
        {"qv /1 'sub1/*.c' link/inner1.c", at + "\\sub1\\*.c;inner1.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        const ProcessResult r = run_shell(c.command_line, tmp.path());
        EXPECT_EQ(0, r.status);
        EXPECT_EQ("", r.errors);
        const std::vector<std::string> lines = lines_of(r.output);
        EXPECT_TRUE(lines_in_order(lines, {"*   Filespec: " + c.header, "─*",
                                           "inner1   c       32 01/01/2020 12:00:00 ---A", "─*",
                                           "1 Files,  32 Used,  * Free"}))
            << r.output;
        std::size_t headers = 0;
        for (const std::string& line : lines) headers += line.rfind("Vol: ", 0) == 0;
        EXPECT_EQ(1u, headers) << r.output;
    }
}

// A '/' argument that is no cluster of option letters is a path: a
// missing one is the search's error, an existing one is listed.
TEST_F(ShellArguments, SlashPathsThatAreNoOptions) {
    const ProcessResult missing = run_shell("qv /nonexistent", tmp.path());
    EXPECT_EQ(1, missing.status);
    EXPECT_EQ("ERROR_NO_MORE_FILES", missing.output);
    // With no limit, however many entries /bin holds here.
    const ProcessResult bin = run_shell("qv /bin --limit=0", tmp.path());
    EXPECT_EQ(0, bin.status) << bin.output;
    const std::vector<std::string> lines = lines_of(bin.output);
    EXPECT_TRUE(lines_in_order(lines, {"*   Filespec: C:\\bin\\*.*", "* Files,  * Free"}))
        << bin.output;
}

// Directories of 2,001 and 6,000 entries, made once for the suite: on a
// tmpfs of its own where the test may mount one, it takes a blink.
class BigDirectories : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new TempDir;
        mounted = geteuid() == 0 &&
                  mount("tmpfs", scratch->path().c_str(), "tmpfs", 0, "size=4m,nr_inodes=16k") == 0;
        for (const auto& big : {std::make_pair("e2001", 2001), std::make_pair("e6000", 6000)}) {
            const std::string dir = scratch->at(big.first);
            mkdir(dir.c_str(), 0755);
            char name[16];
            for (int i = 0; i < big.second; ++i) {
                std::snprintf(name, sizeof name, "/f%05d", i);
                close(open((dir + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            }
        }
    }
    static void TearDownTestSuite() {
        if (mounted) umount(scratch->path().c_str());
        delete scratch;
        scratch = nullptr;
    }

    static TempDir* scratch;
    static bool mounted;
};

TempDir* BigDirectories::scratch = nullptr;
bool BigDirectories::mounted = false;

// Past the limit in force: the error alone on standard output, then the
// hint on standard error, status 1; a limit that holds them all lists them.
TEST_F(BigDirectories, PastTheLimitTheErrorThenTheHint) {
    struct Case {
        std::string command_line;
        int status;
        std::string output;                  // all of it, where it fails
        std::vector<std::string> summaries;  // in order, where it lists
        std::string errors;
    } cases[] = {
        {"qv e2001",
         1,
         "Undefined Error 1000",
         {},
         "qv: more than 2000 entries; --limit=N lists up to N, --limit=0 all\n"},
        {"qv --limit=5000 e6000",
         1,
         "Undefined Error 1000",
         {},
         "qv: more than 5000 entries; --limit=N lists up to N, --limit=0 all\n"},
        {"qv e6000 --limit=6000", 0, "", {"6,000 Files,  0 Used,  * Free"}, ""},
        {"qv /1 --limit=0 e2001 e6000",
         0,
         "",
         {"2,001 Files,  0 Used,  * Free", "6,000 Files,  0 Used,  * Free"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command_line);
        const ProcessResult r = run_shell(c.command_line, scratch->path());
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.errors, r.errors);
        if (c.status != 0) {
            EXPECT_EQ(c.output, r.output);
        } else {
            EXPECT_TRUE(lines_in_order(lines_of(r.output), c.summaries)) << r.output.substr(0, 300);
        }
    }
    // The hint comes after the error, standard output flushed first, and on
    // a line of its own where both streams share one pipe.
    Launch together;
    together.err = Stderr::WithOutput;
    together.directory = scratch->path();
    const ProcessResult r = run_program({QV_BINARY, "e2001"}, together);
    EXPECT_EQ(1, r.status);
    EXPECT_EQ(
        "Undefined Error 1000\n"
        "qv: more than 2000 entries; --limit=N lists up to N, --limit=0 all\n",
        r.output);
}

}  // namespace
