// The real program on names and directories as today's Linux file systems
// have them: directories named with a leading '.', wildcards that match
// directories, names that code page 437 cannot show, and a current
// directory below a parent that may not be searched.
#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fs_support.h"

namespace {

// Cyrillic, which code page 437 lacks: each letter shows as '?'.
const std::string kTest = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";                    // тест
const std::string kAbvg = "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3";                    // абвг
const std::string kPrivet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет

bool shows(const ProcessResult& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
}

TEST(Names, DirectoriesBeginningWithADotAreListedWhenNamed) {
    TempDir tmp;
    for (const char* dir : {".config", ".git"}) {
        ASSERT_EQ(0, mkdir(tmp.at(dir).c_str(), 0755));
        make_file(tmp.at(std::string(dir) + "/settings.ini"), 5);
        make_file(tmp.at(std::string(dir) + "/.hidden"), 7);
    }
    struct Case {
        std::vector<std::string> args;
        std::string cwd;
        std::string dir;  // the directory listed
    } cases[] = {
        {{"/1"}, tmp.at(".config"), ".config"},
        {{"/1", ".config"}, tmp.path(), ".config"},
        {{"/1", "C:" + tmp.at(".git")}, tmp.path(), ".git"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const ProcessResult r = run_qv(c.args, Stdout::Capture, c.cwd);
        EXPECT_EQ(0, r.status) << r.output;
        EXPECT_TRUE(shows(r, "Filespec: " + dos_path(tmp.at(c.dir)) + "\\*.*\n")) << r.output;
        EXPECT_TRUE(shows(r, "settings ini      5")) << r.output;
        EXPECT_FALSE(shows(r, "hidden")) << r.output;  // names with a leading '.' stay out
        EXPECT_TRUE(shows(r, "1 Files,  5 Used")) << r.output;
    }
}

// The first match of a wildcard may be a directory, as the file system
// happens to order its entries: it is listed as an entry all the same.
TEST(Names, WildcardsAreNeverCompleted) {
    TempDir tmp;
    bool directory_first = false, file_first = false;
    // Both orders of making, and many names: readdir gives creation order
    // on some file systems and hash order on others.
    for (int i = 0; i < 16; ++i) {
        for (const bool dir_made_first : {true, false}) {
            const std::string suffix = i == 0 ? "" : std::to_string(i);
            const std::string dir =
                tmp.at("case" + std::to_string(i) + (dir_made_first ? "d" : "f"));
            ASSERT_EQ(0, mkdir(dir.c_str(), 0755));
            const std::string subdir = dir + "/old.txt";
            if (dir_made_first) {
                ASSERT_EQ(0, mkdir(subdir.c_str(), 0755));
            }
            make_file(dir + "/a" + suffix + ".txt");
            make_file(dir + "/b" + suffix + ".txt");
            if (!dir_made_first) {
                ASSERT_EQ(0, mkdir(subdir.c_str(), 0755));
            }

            DIR* d = opendir(dir.c_str());
            ASSERT_NE(nullptr, d);
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name.size() < 4 || name.compare(name.size() - 4, 4, ".txt") != 0) continue;
                (name == "old.txt" ? directory_first : file_first) = true;
                break;
            }
            closedir(d);

            const ProcessResult r = run_qv({"/1", "*.txt"}, Stdout::Capture, dir);
            SCOPED_TRACE(dir);
            EXPECT_EQ(0, r.status) << r.output;
            EXPECT_TRUE(shows(r, "Filespec: " + dos_path(dir) + "\\*.txt\n")) << r.output;
            EXPECT_TRUE(shows(r, "old      txt  <dir>")) << r.output;
            const std::string pad(8 - 1 - suffix.size(), ' ');
            EXPECT_TRUE(shows(r, "a" + suffix + pad + " txt      0")) << r.output;
            EXPECT_TRUE(shows(r, "b" + suffix + pad + " txt      0")) << r.output;
            EXPECT_TRUE(shows(r, "3 Files,  0 Used")) << r.output;
        }
    }
    EXPECT_TRUE(directory_first) << "no directory delivered the subdirectory first";
    EXPECT_TRUE(file_first) << "no directory delivered a file first";

    ASSERT_EQ(0, mkdir(tmp.at("src").c_str(), 0755));
    make_file(tmp.at("src/inner.c"));
    const ProcessResult r = run_qv({"/1", "sr?"}, Stdout::Capture, tmp.path());
    EXPECT_EQ(0, r.status) << r.output;
    EXPECT_TRUE(shows(r, "Filespec: " + dos_path(tmp.path()) + "\\sr?\n")) << r.output;
    EXPECT_TRUE(shows(r, "src           <dir>")) << r.output;
    EXPECT_TRUE(shows(r, "1 Files,  0 Used")) << r.output;
}

// Siblings whose names all show as "????", each holding other files; the
// sizes, powers of two, tell from the "Used" figure which files were listed.
class Siblings : public ::testing::Test {
protected:
    Siblings() {
        for (const std::string& dir : {kTest, kAbvg, std::string("????")})
            EXPECT_EQ(0, mkdir(tmp.at(dir).c_str(), 0755)) << dir;
        const struct {
            std::string path;
            off_t size;
        } files[] = {
            {kTest + "/" + kTest + ".txt", 1},
            {kTest + "/abcd.txt", 2},
            {kTest + "/" + kPrivet + ".txt", 4},
            {kTest + "/" + kPrivet + "\xD1\x8B.txt", 8},  // Приветы
            {kTest + "/\xD0\x9F\xD1\x80\xD0\xBE\xD1\x89\xD0\xB0\xD0\xB9.txt", 16},  // Прощай
            {kTest + "/abcdefgh.txt", 32},
            {kAbvg + "/other.txt", 64},
            {std::string("????") + "/third.txt", 128},
        };
        for (const auto& f : files) make_file(tmp.at(f.path), f.size);
    }
    TempDir tmp;
};

// qv /1 with `args` in the directory `cwd` below `tmp`: the header shows
// `filespec` (after "C:\...\") and the summary shows `summary`.
struct SpellingCase {
    std::string cwd;
    std::vector<std::string> args;
    std::string filespec;
    std::string summary;
};

void expect_listing(const TempDir& tmp, const SpellingCase& c) {
    std::vector<std::string> args = {"/1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back() + " in " + c.cwd);
    const ProcessResult r = run_qv(args, Stdout::Capture, tmp.at(c.cwd));
    EXPECT_EQ(0, r.status) << r.output;
    EXPECT_TRUE(shows(r, "Filespec: " + dos_path(tmp.path()) + "\\" + c.filespec + "\n"))
        << r.output;
    EXPECT_TRUE(shows(r, c.summary)) << r.output;
}

TEST_F(Siblings, EachNameReachesTheEntryItCameFrom) {
    const SpellingCase cases[] = {
        {kTest, {}, "????\\*.*", "6 Files,  63 Used"},
        {kTest, {"C:" + tmp.at(kTest)}, "????\\*.*", "6 Files,  63 Used"},
        {kTest, {kTest + ".txt"}, "????\\????.txt", "1 Files,  1 Used"},
        {kTest, {kPrivet + "*"}, "????\\??????*", "2 Files,  12 Used"},
        {kTest, {"????.txt"}, "????\\????.txt", "2 Files,  3 Used"},  // typed: any four
        {kTest, {"../" + kAbvg}, "????\\*.*", "1 Files,  64 Used"},
        {kTest, {"C:" + tmp.at(kAbvg)}, "????\\*.*", "1 Files,  64 Used"},
        {kTest, {"../????"}, "????", "3 Files,  0 Used"},  // typed: the three directories
        {"????", {}, "????\\*.*", "1 Files,  128 Used"},   // a current directory's '?' is itself
    };
    for (const SpellingCase& c : cases) expect_listing(tmp, c);
}

// A directory whose name code page 437 lacks, beside siblings, reached by
// every spelling of its path: doubled separators, "." and "..", a wildcard
// after a doubled separator, from the directory itself and from a sibling.
// The sizes, powers of two, tell from the "Used" figure which files were
// listed; a '?' taken for a wildcard would list the siblings instead.
TEST(Names, EverySpellingReachesADirectoryNamedOutsideTheCodePage) {
    TempDir tmp;
    for (const std::string& dir : {kTest, kAbvg, std::string("abcd")})
        ASSERT_EQ(0, mkdir(tmp.at(dir).c_str(), 0755)) << dir;
    make_file(tmp.at(kTest + "/a.txt"), 1);
    make_file(tmp.at(kTest + "/b.dat"), 2);
    make_file(tmp.at(kAbvg + "/c.txt"), 4);
    make_file(tmp.at("abcd/d.txt"), 8);
    const std::string all = "2 Files,  3 Used", txt = "1 Files,  1 Used";
    const std::string c_tmp = "C:" + tmp.path();
    const SpellingCase cases[] = {
        {kTest, {}, "????\\*.*", all},
        {kTest, {"."}, "????\\*.*", all},
        {kTest, {"./"}, "????\\*.*", all},
        {kTest, {".//"}, "????\\*.*", all},
        {kTest, {"../" + kTest}, "????\\*.*", all},
        {kTest, {"../" + kTest + "//"}, "????\\*.*", all},
        {kTest, {"..//" + kTest}, "\\????\\*.*", all},
        {kTest, {".//*.txt"}, "????\\\\*.txt", txt},
        {kTest, {c_tmp + "/" + kTest + "/"}, "????\\*.*", all},
        {kTest, {c_tmp + "/" + kTest + "//"}, "????\\*.*", all},
        {kTest, {c_tmp + "//" + kTest}, "\\????\\*.*", all},
        {kTest, {c_tmp + "\\\\" + kTest + "\\\\"}, "\\????\\*.*", all},
        {kTest, {tmp.at(kTest) + "//"}, "????\\*.*", all},  // as the shell gives $DIR/
        {kTest, {tmp.path() + "//" + kTest + "//*.txt"}, "\\????\\\\*.txt", txt},
        {"abcd", {"../" + kTest}, "????\\*.*", all},
        {"abcd", {"../" + kTest + "/"}, "????\\*.*", all},
        {"abcd", {"../" + kTest + "//"}, "????\\*.*", all},
        {"abcd", {"..\\\\" + kTest + "\\\\"}, "\\????\\*.*", all},
        {"abcd", {"../" + kTest + "/."}, "????\\*.*", all},
        {"abcd", {"../" + kTest + "/../" + kTest}, "????\\*.*", all},
        {"abcd", {"./../." + std::string("/") + kTest}, "????\\*.*", all},
        {"abcd", {"../" + kTest + "//*.txt"}, "????\\\\*.txt", txt},
        {kAbvg, {"C:../" + kTest}, "????\\*.*", all},
    };
    for (const SpellingCase& c : cases) expect_listing(tmp, c);
}

// Takes the identity of the user nobody where the tests run as root: 0, or
// 255 when that identity cannot be taken.
int become_nobody() {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
        return 255;
    return 0;
}

// Runs qv in `dir` after taking search permission on the directory above it
// away (from the user nobody, when the tests run as root); status 255 when
// that identity cannot be taken.
ProcessResult run_below_locked_parent(const std::string& dir,
                                      const std::vector<std::string>& args) {
    return run_in_new_session(QV_BINARY, args, Stdout::Capture, dir, [] {
        if (chmod("..", 0644) != 0) return 126;
        return become_nobody();
    });
}

TEST(Names, CurrentDirectoryBelowAParentThatMayNotBeSearchedLists) {
    TempDir tmp;
    ASSERT_EQ(0, chmod(tmp.path().c_str(), 0755));
    const std::string locked = tmp.at("locked");
    const std::string inner = locked + "/inner";
    ASSERT_EQ(0, mkdir(locked.c_str(), 0755));
    ASSERT_EQ(0, mkdir(inner.c_str(), 0755));
    ASSERT_EQ(0, mkdir((inner + "/sub").c_str(), 0755));
    make_file(inner + "/here.txt", 3);
    make_file(inner + "/sub/below.txt", 5);
    struct Case {
        std::vector<std::string> args;
        std::string filespec;  // after "C:\...\locked\inner"
        std::string summary;
    } cases[] = {
        {{"/1"}, "\\*.*", "2 Files,  3 Used"},
        {{"/1", "C:" + inner}, "\\*.*", "2 Files,  3 Used"},
        {{"/1", "*.txt"}, "\\*.txt", "1 Files,  3 Used"},
        {{"/1", "sub"}, "\\sub\\*.*", "1 Files,  5 Used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        ASSERT_EQ(0, chmod(locked.c_str(), 0755));
        const ProcessResult r = run_below_locked_parent(inner, c.args);
        if (r.status == 255) GTEST_SKIP() << "cannot become the user nobody here";
        EXPECT_EQ(0, r.status) << r.output;
        EXPECT_TRUE(shows(r, "Filespec: " + dos_path(inner) + c.filespec + "\n")) << r.output;
        EXPECT_TRUE(shows(r, c.summary)) << r.output;
    }
    // The parent is refused indeed: qv says so of it, as ls does.
    const ProcessResult r = run_below_locked_parent(inner, {".."});
    EXPECT_EQ(1, r.status) << r.output;
    EXPECT_EQ("ERROR_ACCESS_DENIED", r.output);
}

// A last segment without wildcards that names an entry exactly lists that
// entry alone; only where none has that very name are names matched
// case-blind, over code page 437's letters. The sizes, powers of two, tell
// from the "Used" figure which files were listed.
TEST(Names, ExactNameFirstThenCaseBlind) {
    TempDir tmp;
    ASSERT_EQ(0, mkdir(tmp.at("two").c_str(), 0755));
    const struct {
        const char* name;
        off_t size;
    } files[] = {
        {"a.txt", 1},
        {"A.TXT", 2},
        {"A.txt", 4},
        {"two/A.TXT", 8},
        {"two/A.txt", 16},
        {"caf\xC3\xA9.txt", 32},
        {"\xC3\x9C"
         "ber",
         64},  // café.txt, Über
        {"NOTES", 128},
        {"NOTES.TXT", 256},
    };
    for (const auto& f : files) make_file(tmp.at(f.name), f.size);
    struct Case {
        std::string arg;
        std::string summary;
    } cases[] = {
        {"a.txt", "1 Files,  1 Used"},
        {"A.TXT", "1 Files,  2 Used"},
        {"A.txt", "1 Files,  4 Used"},
        {"a.TXT", "3 Files,  7 Used"},  // none exactly: the three, case-blind
        {"a.tx?", "3 Files,  7 Used"},  // a wildcard: every match
        {"two/a.txt", "2 Files,  24 Used"},
        {"CAF\xC3\x89.TXT", "1 Files,  32 Used"},  // CAFÉ.TXT
        {"\xC3\xBC"
         "BER",
         "1 Files,  64 Used"},                // üBER
        {"*\xC3\x89*", "1 Files,  32 Used"},  // *É*
        {"NOTES.", "1 Files,  128 Used"},
        {"*.", "3 Files,  192 Used"},  // the names without a dot: Über, NOTES and two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const ProcessResult r = run_qv({"/1", c.arg}, Stdout::Capture, tmp.path());
        EXPECT_EQ(0, r.status) << r.output;
        EXPECT_TRUE(shows(r, c.summary)) << r.output;
    }
}

// Names beginning with '.' are listed, hidden, when the last segment
// begins with '.' itself; never "." and ".."; otherwise they stay out.
TEST(Names, DotNamesWhenAskedFor) {
    TempDir tmp;
    make_file(tmp.at(".bashrc"), 1);
    make_file(tmp.at(".profile"), 2);
    make_file(tmp.at("README"), 4);
    ASSERT_EQ(0, mkdir(tmp.at(".config").c_str(), 0755));
    make_file(tmp.at(".config/inside"), 8);
    struct Case {
        std::string arg;
        std::string summary;
    } cases[] = {
        {".bashrc", "1 Files,  1 Used"},
        {".*", "3 Files,  3 Used"},  // .bashrc, .profile and .config
        {".p*", "1 Files,  2 Used"},
        {"*", "1 Files,  4 Used"},
        {".config", "1 Files,  8 Used"},  // a directory named: its entries
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const ProcessResult r = run_qv({"/1", c.arg}, Stdout::Capture, tmp.path());
        EXPECT_EQ(0, r.status) << r.output;
        EXPECT_TRUE(shows(r, c.summary)) << r.output;
    }
    // Hidden, so H; archive as every regular file: "-H-A".
    const ProcessResult r = run_qv({"/1", ".bashrc"}, Stdout::Capture, tmp.path());
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = r.output.find('\n', at)) != std::string::npos;
         at = end + 1)
        lines.push_back(r.output.substr(at, end - at));
    ASSERT_EQ(5u, lines.size()) << r.output;
    EXPECT_EQ("         bas      1 ", lines[2].substr(0, 20)) << r.output;
    EXPECT_EQ(" -H-A", lines[2].substr(lines[2].size() - 5)) << r.output;
    const ProcessResult dots = run_qv({"/1", ".*"}, Stdout::Capture, tmp.path());
    EXPECT_TRUE(shows(dots, "         con  <dir> ")) << dots.output;
    EXPECT_FALSE(shows(dots, "        <dir>")) << dots.output;  // no "." or ".." row
}

// Runs qv in `dir` as the user nobody (when the tests run as root); status
// 255 when that identity cannot be taken.
ProcessResult run_as_nobody(const std::string& dir, const std::vector<std::string>& args) {
    return run_in_new_session(QV_BINARY, args, Stdout::Capture, dir,
                              [] { return become_nobody(); });
}

// A directory the user may search but not read: what is named in it is
// found by its name, as ls -l finds it; what would need its list is refused.
TEST(Names, EntriesOfADirectoryThatMayBeSearchedButNotReadCanBeNamed) {
    TempDir tmp;
    ASSERT_EQ(0, chmod(tmp.path().c_str(), 0755));
    const std::string closed = tmp.at("closed");
    ASSERT_EQ(0, mkdir(closed.c_str(), 0755));
    ASSERT_EQ(0, mkdir((closed + "/sub").c_str(), 0755));
    make_file(closed + "/f.txt", 3);
    make_file(closed + "/sub/below.txt", 5);
    ASSERT_EQ(0, chmod(closed.c_str(), 0711));  // others: search, no read
    struct Case {
        std::string arg;
        int status;
        std::string shown;  // the summary, or the message
    } cases[] = {
        {"closed/f.txt", 0, "1 Files,  3 Used"},
        {"C:" + closed + "/f.txt", 0, "1 Files,  3 Used"},
        {"closed/sub", 0, "1 Files,  5 Used"},
        {"closed/sub/*.txt", 0, "1 Files,  5 Used"},
        {"closed", 1, "ERROR_ACCESS_DENIED"},
        {"closed/*.txt", 1, "ERROR_ACCESS_DENIED"},
        {"closed/F.TXT", 1, "ERROR_ACCESS_DENIED"},  // case-blind needs the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const ProcessResult r = run_as_nobody(tmp.path(), {"/1", c.arg});
        if (r.status == 255) GTEST_SKIP() << "cannot become the user nobody here";
        EXPECT_EQ(c.status, r.status) << r.output;
        EXPECT_TRUE(shows(r, c.shown)) << r.output;
    }
    const ProcessResult r = run_as_nobody(tmp.path(), {"/1", "closed/sub"});
    EXPECT_TRUE(shows(r, "Filespec: " + dos_path(closed) + "\\sub\\*.*\n")) << r.output;
}

// One entry never hides the rest: a link into a directory the user may not
// search is listed as the link itself, as ls -l lists it, and so are the
// links of a process the user may not follow (as /proc/1's cwd, exe, root).
TEST(Names, LinkIntoAPrivateDirectoryIsListedAsTheLinkItself) {
    TempDir tmp;
    ASSERT_EQ(0, chmod(tmp.path().c_str(), 0755));
    const std::string shared = tmp.at("shared");
    const std::string secret = tmp.at("private");
    ASSERT_EQ(0, mkdir(shared.c_str(), 0755));
    ASSERT_EQ(0, mkdir(secret.c_str(), 0700));
    make_file(secret + "/x", 1);
    make_file(shared + "/A.TXT", 3);
    make_file(shared + "/B.TXT", 5);
    ASSERT_EQ(0, symlink((secret + "/x").c_str(), (shared + "/trap").c_str()));
    ASSERT_EQ(0, symlink(secret.c_str(), (shared + "/dir").c_str()));
    for (const std::string arg : {"shared", "shared/*.*", "shared/trap"}) {
        SCOPED_TRACE(arg);
        const ProcessResult r = run_as_nobody(tmp.path(), {"/1", arg});
        if (r.status == 255) GTEST_SKIP() << "cannot become the user nobody here";
        EXPECT_EQ(0, r.status) << r.output;
        const std::size_t link_size = secret.size() + 2;  // a link's size: its target's length
        const std::string trap = "trap        " +
                                 std::string(7 - std::to_string(link_size).size(), ' ') +
                                 std::to_string(link_size) + " ";
        EXPECT_TRUE(shows(r, "\n" + trap)) << r.output;
        if (arg != "shared/trap") {
            EXPECT_TRUE(shows(r, "\nA        TXT      3 ")) << r.output;
            EXPECT_TRUE(shows(r, "\nB        TXT      5 ")) << r.output;
            EXPECT_TRUE(shows(r, "\ndir ")) << r.output;
            EXPECT_TRUE(shows(r, "4 Files")) << r.output;
        }
    }
    const ProcessResult r = run_as_nobody(tmp.path(), {"/1", "/proc/1"});
    EXPECT_EQ(0, r.status) << r.output;
    for (const char* link : {"\ncwd ", "\nexe ", "\nroot "})
        EXPECT_TRUE(shows(r, link)) << link << r.output;
}

// A file named alone carries the attributes its file system keeps for it,
// as it does in a list (here those that Samba and wine store).
TEST(Names, FileNamedAloneHasItsOwnAttributes) {
    TempDir tmp;
    make_file(tmp.at("SYS.TXT"), 3);
    // Samba's version 5: attributes 0x24, system and archive.
    const unsigned char dosattrib[] = {0x00, 0x00, 0x05, 0x00, 0x05, 0x00, 0x00, 0x00,
                                       0x11, 0x00, 0x00, 0x00, 0x24, 0x00, 0x00, 0x00,
                                       0x7c, 0x59, 0x11, 0xe5, 0x7e, 0xa6, 0xd7, 0x01};
    if (setxattr(tmp.at("SYS.TXT").c_str(), "user.DOSATTRIB", dosattrib, sizeof dosattrib, 0) != 0)
        GTEST_SKIP() << "the file system of " << tmp.path() << " takes no user attributes";
    for (const std::string arg : {"SYS.TXT", "*.TXT"}) {
        SCOPED_TRACE(arg);
        const ProcessResult r = run_qv({"/1", arg}, Stdout::Capture, tmp.path());
        EXPECT_EQ(0, r.status) << r.output;
        EXPECT_TRUE(shows(r, "SYS      TXT      3 ")) << r.output;
        EXPECT_TRUE(shows(r, " --SA\n")) << r.output;
    }
}

}  // namespace
