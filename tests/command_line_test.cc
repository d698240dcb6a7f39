// The command line, the usage text and the full-path service.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/version.h"
#include "core/records.h"
#include "doubles/memory_disk.h"
#include "platform/filesys.h"
#include "platform/process.h"
#include "platform/video.h"
#include "support.h"
#include "text/real_text.h"

namespace {

// Drives with a chosen current directory each; nothing else answers.
class FakeDrives : public Disk {
public:
    std::map<USHORT, std::vector<std::string>> current;  // drive -> names below its root
    USHORT current_drive = 3;

    USHORT open_root(const PathRoot&, const std::string&, std::unique_ptr<Directory>*) override {
        return ERROR_PATH_NOT_FOUND;
    }
    bool name_too_long(const std::string&) const override { return false; }
    USHORT current_disk(USHORT* drive, ULONG* map) override {
        *drive = current_drive;
        *map = 0;
        return NO_ERROR;
    }
    USHORT current_directory(USHORT drive, std::vector<std::string>* names) override {
        auto it = current.find(drive == 0 ? current_drive : drive);
        if (it == current.end()) return ERROR_INVALID_DRIVE;
        *names = it->second;
        return NO_ERROR;
    }
    USHORT free_space(USHORT, const std::string&, FSALLOCATE*) override {
        return ERROR_INVALID_DRIVE;
    }
    USHORT volume_label(USHORT, const std::string&, std::string*, ULONG*) override {
        return ERROR_INVALID_DRIVE;
    }
};

class CommandLineTest : public RunStateTest {
protected:
    CommandLineTest() { drives.current[3] = {"WORK", "SRC"}; }

    // Reads `args` over `files` (the fake drives unless told) and starts
    // the run on them, into `options` and `catalog`; the status if the
    // start ended the run, else -1.
    int parse(const std::vector<std::string>& args, FileSystem* files = nullptr,
              std::vector<std::string>* kept = nullptr) {
        FileSystem& over = files ? *files : drive_files;
        Environment env;
        env.slash_starts_paths = over.paths_begin_with_slash();
        const CommandLine line = read_command_line(args, env);
        options = line.options;
        catalog = Catalog{};
        if (kept) *kept = line.filespecs;
        return start_run(line, console, over, &catalog);
    }

    // The colours that `args` ask for.
    static ColorWhen colors_asked(const std::vector<std::string>& args) {
        return read_command_line(args, Environment{}).colors;
    }

    std::string options_text() const {
        return std::string{options.size_unit, options.show_filter,
                           static_cast<char>('0' + options.columns), options.newest_only,
                           options.sort_key};
    }

    FakeDrives drives;
    FileSystem drive_files{drives, code_page_437()};
    CapturedMessages messages;
};

// The command line as a value: what the run is to do, option C's clears
// before it, the filespecs, the colours and the page, from the arguments
// and the environment alone.
TEST(ReadCommandLine, TheValueOfTheArguments) {
    using Action = CommandLine::Action;
    const ColorWhen kUnasked = ColorWhen::unasked;
    struct Case {
        std::vector<std::string> args;
        const char* variable;  // QV_CODEPAGE, or null
        Action action;
        unsigned clears;
        std::vector<std::string> filespecs;
        ColorWhen colors;
        int page;
        bool page_asked;
    } cases[] = {
        {{}, nullptr, Action::list, 0, {}, kUnasked, 852, false},  // the environment's page
        {{"/C", "a", "/c", "b"}, nullptr, Action::list, 2, {"a", "b"}, kUnasked, 852, false},
        {{"/C?", "a"}, nullptr, Action::usage, 1, {}, kUnasked, 852, false},
        {{"/?C"}, nullptr, Action::usage, 0, {}, kUnasked, 852, false},
        {{"/C", "--help", "/C"}, nullptr, Action::help, 1, {}, kUnasked, 852, false},
        // The colours and the page are taken after the action too.
        {{"--version", "--color=never", "--cod=866"},
         nullptr,
         Action::version,
         0,
         {},
         ColorWhen::never,
         866,
         true},
        {{"/C", "--bogus"}, nullptr, Action::fail, 1, {}, kUnasked, 852, false},
        {{"--bogus", "/C"}, nullptr, Action::fail, 0, {}, kUnasked, 852, false},
        {{"--codepage=866", "x"}, nullptr, Action::list, 0, {"x"}, kUnasked, 866, true},
        {{"--codepage=866", "--codepage=auto"}, "850", Action::list, 0, {}, kUnasked, 850, true},
        {{"x"}, "cp737", Action::list, 0, {"x"}, kUnasked, 737, true},
        {{"--codepage=866", "--", "--codepage=850", "/C"},
         nullptr,
         Action::list,
         0,
         {"--codepage=850", "/C"},
         kUnasked,
         866,
         true},
        {{"--color", "--", "--color=never"},
         nullptr,
         Action::list,
         0,
         {"--color=never"},
         ColorWhen::always,
         852,
         false},
        // --color's value is optional: only "=" gives it one.
        {{"--color", "never"}, nullptr, Action::list, 0, {"never"}, ColorWhen::always, 852, false},
        {{"--codepage", "866", "x"}, nullptr, Action::list, 0, {"x"}, kUnasked, 866, true},
        // A wrong variable is as if it were not set.
        {{"/C", "x"}, "xyz", Action::list, 1, {"x"}, kUnasked, 852, false},
        {{"--codepage=437"}, "xyz", Action::list, 0, {}, kUnasked, 437, true},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined + (c.variable ? c.variable : "-"));
        Environment env;
        env.codepage = c.variable;
        env.native_page = 852;
        const CommandLine line = read_command_line(c.args, env);
        EXPECT_EQ(static_cast<int>(c.action), static_cast<int>(line.action));
        EXPECT_EQ(c.clears, line.clears);
        EXPECT_EQ(c.filespecs, line.filespecs);
        EXPECT_EQ(static_cast<int>(c.colors), static_cast<int>(line.colors));
        EXPECT_EQ(c.page, line.code_page.page);
        EXPECT_EQ(c.page_asked, line.code_page.asked);
        EXPECT_EQ(c.action == Action::fail, !line.error.empty());
    }
}

// What --help writes after the usage text.
const char kPortNotes[] =
    "\n"
    "This port also reads:\n"
    "  --              every later argument is a filespec\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "  --color[=WHEN]  colours: always (in a file or pipe too), auto (on a\n"
    "                  terminal only) or never; --color alone is always\n"
    "  --codepage=N    names in DOS code page N (437, 850, 852, 866 ...); without\n"
    "                  it, or with auto: QV_CODEPAGE, else the locale's page (on\n"
    "                  Windows the console's), else 437\n"
    "  --limit=N       list up to N entries a directory (2000 unless told; 0: all)\n"
    "  --long-names    names whole, the cells as wide as they need within the\n"
    "                  screen (a file or pipe: COLUMNS, else 80)\n"
    "  --short-names   names in the 8.3 cells (the default)\n"
    "Several filespecs are all listed: the names of one directory in one\n"
    "listing, then each directory named. On Linux C: is the root directory /,\n"
    "and an argument such as /usr/lib is a path (only /1, /DN and the like are\n"
    "options); on Windows the drives are Windows' own and '/' starts options.\n"
    "QV_OPTIONS holds options read before the command line's (its words, split\n"
    "at blanks); the command line's win.\n"
    "The manual: ";  // then where it is on this system

TEST_F(CommandLineTest, DefaultsWithNoArguments) {
    EXPECT_EQ(-1, parse({}));
    EXPECT_EQ("BB4 F", options_text());  // size, filter, columns, newest, sort
    EXPECT_STREQ("C:\\WORK\\SRC", catalog.filespec);
    EXPECT_EQ(3, catalog.drive_number);
    EXPECT_EQ("", messages.text());
}

TEST_F(CommandLineTest, OptionLetters) {
    struct Case {
        std::vector<std::string> args;
        const char* expected;  // size_unit, show_filter, columns, newest_only, sort_key
    } cases[] = {
        {{"/1"}, "BB1 F"},        {{"/2"}, "BB2 F"},
        {{"/6"}, "BB6 F"},        {{"/4"}, "BB4 F"},
        {{"/D"}, "BB4 D"},        {{"/F"}, "BF4 F"},
        {{"/S"}, "BS4 F"},        {{"/K"}, "KB4 F"},
        {{"/N"}, "BB4NF"},        {{"/dn"}, "BB4ND"},
        {{"-DN"}, "BB4ND"},       {{"/D/N"}, "BB4ND"},
        {{"/D", "/N"}, "BB4ND"},  {{"-2k"}, "KB2 F"},
        {{"/124"}, "BB4 F"},                                      // the last column count wins
        {{"/F", "/S"}, "BS4 F"},                                  // the last show filter wins
        {{"/SF"}, "BF4 F"},       {{"-X", "-3", "-5"}, "BB4 F"},  // ignored
        {{"-"}, "BB4 F"},          // alone: neither option nor filespec
        {{"-\xE4\xF6"}, "BB4 F"},  // bytes above ASCII are not upper-cased
        {{"-OS2"}, "BS2 F"},       // '-' reads every letter, O ignored
        {{"/1-K"}, "KB1 F"},      {{"/d/n"}, "BB4ND"},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        EXPECT_EQ(-1, parse(c.args)) << joined;
        EXPECT_EQ(c.expected, options_text()) << joined;
        EXPECT_STREQ("C:\\WORK\\SRC", catalog.filespec) << joined;
    }
}

// Several filespec arguments are all kept, in their order, with the
// options among them applying to all; the run resolves each itself.
TEST_F(CommandLineTest, EveryFilespecArgumentIsKept) {
    std::vector<std::string> kept;
    EXPECT_EQ(-1, parse({"A:\\", "/2", "B:\\", "--", "/K"}, nullptr, &kept));
    EXPECT_EQ((std::vector<std::string>{"A:\\", "B:\\", "/K"}), kept);
    EXPECT_EQ('\0', catalog.filespec[0]);  // the run resolves each
    EXPECT_EQ(2, options.columns);
    EXPECT_EQ('B', options.size_unit);  // "/K" after "--" is a filespec
}

TEST_F(CommandLineTest, FilespecArgumentIsReadAsUtf8) {
    EXPECT_EQ(-1, parse({"caf\xC3\xA9\\\xE2\x94\x80*"}));  // café\─*
    EXPECT_STREQ("C:\\WORK\\SRC\\caf\x82\\\xC4*", catalog.filespec);
}

TEST_F(CommandLineTest, DriveNumberComesFromTheFirstCharacter) {
    EXPECT_EQ(-1, parse({"a:\\"}));
    EXPECT_STREQ("a:\\", catalog.filespec);  // the letter's case is kept
    EXPECT_EQ(1, catalog.drive_number);
    EXPECT_EQ(28, drive_number("\\\\server\\share\\"));
}

TEST_F(CommandLineTest, HelpPrintsUsageAndEnds) {
    EXPECT_EQ(0, parse({"/?"}));
    EXPECT_EQ(kUsage, messages.text());
}

TEST_F(CommandLineTest, HelpStopsBeforeLaterOptionsAndAnInvalidFilespec) {
    EXPECT_EQ(0, parse({"/?C", "C:\\..", "/2"}));
    EXPECT_EQ(kUsage, messages.text());  // no clear, no "Invalid path"
    EXPECT_EQ(4, options.columns);
    EXPECT_EQ(0, screen.cursor_row() + screen.cursor_column());
    EXPECT_EQ('\0', catalog.filespec[0]);
}

// Which arguments are options and which filespecs, on a disk of C:\ETC
// (with HOSTS), C:\USR\LIB, and in some cases an entry C:\D or C:\1 named
// like an option; the current directory is C:\WORK\SRC. Where paths begin
// with '/' (POSIX), a '/' argument is options only when made of option
// letters; where '/' only starts options, always. Nothing is asked of the
// disk to tell them apart.
TEST_F(CommandLineTest, ArgumentRules) {
    const std::string usage = kUsage;
    const char* const kHere = "C:\\WORK\\SRC";
    enum RootEntry { kNone, kDirectoryD, kFileD, kDirectory1 };
    enum Side { kPosix, kWindows };
    struct Case {
        std::vector<std::string> args;
        RootEntry root_entry;
        Side side;
        int status;            // -1: the parse returned
        const char* filespec;  // resolved, when it returned with one filespec
        const char* options;   // size_unit, show_filter, columns, newest_only, sort_key
        std::string messages;
        const char* kept;  // the filespec arguments kept, each ended by '|', where several
    } cases[] = {
        // A '/' and anything but option letters: a path, existing or not.
        {{"/etc/hosts"}, kNone, kPosix, -1, "C:\\etc\\hosts", "BB4 F", "", ""},
        {{"/usr/lib"}, kNone, kPosix, -1, "C:\\usr\\lib", "BB4 F", "", ""},
        {{"/usr/lib/"}, kNone, kPosix, -1, "C:\\usr\\lib", "BB4 F", "", ""},
        {{"/etc/*.conf"}, kNone, kPosix, -1, "C:\\etc\\*.conf", "BB4 F", "", ""},
        {{"/missing/k"}, kNone, kPosix, -1, "C:\\missing\\k", "BB4 F", "", ""},
        {{"/e*"}, kNone, kPosix, -1, "C:\\e*", "BB4 F", "", ""},
        {{"/*.json"}, kNone, kPosix, -1, "C:\\*.json", "BB4 F", "", ""},
        {{"/*.c"}, kNone, kPosix, -1, "C:\\*.c", "BB4 F", "", ""},
        {{"/bo?t"}, kNone, kPosix, -1, "C:\\bo?t", "BB4 F", "", ""},
        {{"/etc"}, kNone, kPosix, -1, "C:\\etc", "BB4 F", "", ""},
        {{"/ETC"}, kNone, kPosix, -1, "C:\\ETC", "BB4 F", "", ""},
        {{"/bin"}, kNone, kPosix, -1, "C:\\bin", "BB4 F", "", ""},
        // A mistyped path is said, not read as the letters N and S.
        {{"/nonexistent"}, kNone, kPosix, -1, "C:\\nonexistent", "BB4 F", "", ""},
        {{"/data"}, kNone, kPosix, -1, "C:\\data", "BB4 F", "", ""},
        {{"/OS2"}, kNone, kPosix, -1, "C:\\OS2", "BB4 F", "", ""},
        {{"/35"}, kNone, kPosix, -1, "C:\\35", "BB4 F", "", ""},
        {{"/.."}, kNone, kPosix, 1, "", "", "Invalid path\n", ""},
        {{"/"}, kNone, kPosix, -1, "C:\\", "BB4 F", "", ""},
        {{"/", "/2"}, kNone, kPosix, -1, "C:\\", "BB2 F", "", ""},
        // Only option letters, in clusters after '/' or '-': options, whatever exists.
        {{"/1"}, kDirectory1, kPosix, -1, kHere, "BB1 F", "", ""},
        {{"/D"}, kDirectoryD, kPosix, -1, kHere, "BB4 D", "", ""},
        {{"/D"}, kFileD, kPosix, -1, kHere, "BB4 D", "", ""},
        {{"/N"}, kNone, kPosix, -1, kHere, "BB4NF", "", ""},
        {{"/D/N"}, kDirectoryD, kPosix, -1, kHere, "BB4ND", "", ""},
        {{"/DN"}, kNone, kPosix, -1, kHere, "BB4ND", "", ""},
        {{"/1/D"}, kNone, kPosix, -1, kHere, "BB1 D", "", ""},
        {{"/d/n"}, kNone, kPosix, -1, kHere, "BB4ND", "", ""},
        {{"/1-K"}, kNone, kPosix, -1, kHere, "KB1 F", "", ""},
        {{"/2k-s"}, kNone, kPosix, -1, kHere, "KS2 F", "", ""},
        {{"/c"}, kNone, kPosix, -1, kHere, "BB4 F", "\n\n", ""},
        {{"/?/D"}, kNone, kPosix, 0, "", "", usage, ""},
        {{"/?"}, kNone, kPosix, 0, "", "", usage, ""},
        // A root entry of such a name is reached with a separator after it, or a drive.
        {{"/D/"}, kDirectoryD, kPosix, -1, "C:\\D", "BB4 F", "", ""},
        {{"C:/D"}, kDirectoryD, kPosix, -1, "C:\\D", "BB4 F", "", ""},
        {{"/1/"}, kDirectory1, kPosix, -1, "C:\\1", "BB4 F", "", ""},
        // '-' always starts options, its unknown letters ignored.
        {{"-2k"}, kNone, kPosix, -1, kHere, "KB2 F", "", ""},
        {{"-etc"}, kNone, kPosix, -1, kHere, "BB4 F", "\n\n", ""},  // C clears the screen
        {{"-usr/lib"}, kNone, kPosix, -1, kHere, "BS4 F", "", ""},
        {{"-OS2"}, kNone, kPosix, -1, kHere, "BS2 F", "", ""},
        {{"-"}, kNone, kPosix, -1, kHere, "BB4 F", "", ""},  // alone: nothing at all
        // Several filespecs, options among them for all: each kept, in order.
        {{"/etc", "/2", "/usr/lib"}, kNone, kPosix, -1, "", "BB2 F", "", "/etc|/usr/lib|"},
        {{"a.txt", "b.txt", "-K", "c.txt"},
         kNone,
         kPosix,
         -1,
         "",
         "KB4 F",
         "",
         "a.txt|b.txt|c.txt|"},
        // Where '/' only starts options, nothing of it is a path.
        {{"/D"}, kDirectoryD, kWindows, -1, kHere, "BB4 D", "", ""},
        {{"/D/N"}, kDirectoryD, kWindows, -1, kHere, "BB4ND", "", ""},
        {{"/etc"}, kNone, kWindows, -1, kHere, "BB4 F", "\n\n", ""},
        {{"/usr/lib"}, kNone, kWindows, -1, kHere, "BS4 F", "", ""},
        {{"/*.json"}, kNone, kWindows, -1, kHere, "BS4NF", "", ""},
        {{"/nonexistent"}, kNone, kWindows, -1, kHere, "BS4NF", "", ""},
        {{"/"}, kNone, kWindows, -1, kHere, "BB4 F", "", ""},
        {{"\\etc", "/2"}, kNone, kWindows, -1, "C:\\etc", "BB2 F", "", ""},
        {{"C:/D"}, kDirectoryD, kWindows, -1, "C:\\D", "BB4 F", "", ""},
        // "--" ends the options.
        {{"--", "-2k"}, kNone, kPosix, -1, "C:\\WORK\\SRC\\-2k", "BB4 F", "", ""},
        {{"/2", "--", "/K", "/D/N"}, kNone, kPosix, -1, "", "BB2 F", "", "/K|/D/N|"},
        {{"/2", "--", "/D"}, kNone, kWindows, -1, "C:\\D", "BB2 F", "", ""},
        {{"--", "--"}, kNone, kPosix, -1, "C:\\WORK\\SRC\\--", "BB4 F", "", ""},
        {{"--", "--help", "--version"}, kNone, kPosix, -1, "", "BB4 F", "", "--help|--version|"},
        {{"--", "--no-color"}, kNone, kPosix, -1, "C:\\WORK\\SRC\\--no-color", "BB4 F", "", ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined + "/ root entry " + std::to_string(c.root_entry) +
                     (c.side == kPosix ? " / POSIX" : " / Windows"));
        MemoryDisk disk;
        disk.current_dir = "WORK\\SRC";
        disk.slash_paths = c.side == kPosix;
        disk.add("C:\\ETC", MemoryDisk::Entry{"HOSTS"});
        disk.add_directory("C:\\", "ETC");
        disk.add_directory("C:\\", "USR");
        disk.add_directory("C:\\USR", "LIB");
        if (c.root_entry == kDirectoryD) disk.add_directory("C:\\", "D");
        if (c.root_entry == kFileD) disk.add("C:\\", MemoryDisk::Entry{"D"});
        if (c.root_entry == kDirectory1) disk.add_directory("C:\\", "1");
        FileSystem files(disk, code_page_437());
        CapturedMessages output;
        std::vector<std::string> kept;
        EXPECT_EQ(c.status, parse(c.args, &files, &kept));
        EXPECT_EQ(c.messages, output.text());
        EXPECT_EQ("", disk.take_calls());  // no existence query
        if (c.status == -1) {
            EXPECT_STREQ(c.filespec, catalog.filespec);
            EXPECT_EQ(c.options, options_text());
            std::string several;
            if (kept.size() > 1)
                for (const std::string& k : kept) several += k + "|";
            EXPECT_EQ(c.kept, several);
        } else {
            EXPECT_EQ('\0', catalog.filespec[0]);  // never resolved
        }
    }
}

// The long options as GNU programs read them: each acts when it is met, a
// name may be cut to a prefix, and one not known ends the run on standard
// error.
TEST_F(CommandLineTest, LongOptions) {
    const std::string usage = kUsage;
    const std::string help = usage + kPortNotes + manual_hint() + "\n";
    const std::string version = "qv " QV_VERSION "\n";
    const std::string try_help = "Try 'qv --help' for more information.\n";
    const std::string valid =
        "Valid arguments are:\n"
        "  - 'always', 'yes', 'force'\n"
        "  - 'never', 'no', 'none'\n"
        "  - 'auto', 'tty', 'if-tty'\n";
    const std::string valid_pages =
        "Valid arguments are:\n"
        "  - '437', '720', '737', '775', '850', '852', '855', '857', '858', '860',\n"
        "    '861', '862', '863', '865', '866', '869', '1125'\n"
        "  - 'cpN' or 'ibmN' for each N above ('cp866', 'IBM866')\n"
        "  - 'auto'\n";
    struct Case {
        std::vector<std::string> args;
        int status;  // -1: the parse returned
        std::string messages;
        std::string errors;
    } cases[] = {
        {{"--help"}, 0, help, ""},
        {{"--h"}, 0, help, ""},
        {{"--help", "C:\\..", "--version"}, 0, help, ""},
        {{"/C", "--help"}, 0, "\n\n" + help, ""},
        {{"--version"}, 0, version, ""},
        {{"--vers"}, 0, version, ""},
        {{"--version", "C:\\..", "/?"}, 0, version, ""},
        {{"/C", "--version"}, 0, "\n\n" + version, ""},
        {{"/?", "--version"}, 0, usage, ""},
        {{"/?", "--bogus"}, 0, usage, ""},
        {{"--color", "--color=never", "--colo=auto", "--c"}, -1, "", ""},
        // Not known: nothing listed, status 1.
        {{"--no-color"}, 1, "", "qv: unrecognized option '--no-color'\n" + try_help},
        {{"--versions"}, 1, "", "qv: unrecognized option '--versions'\n" + try_help},
        {{"--helper", "/?"}, 1, "", "qv: unrecognized option '--helper'\n" + try_help},
        {{"--foo=bar"}, 1, "", "qv: unrecognized option '--foo=bar'\n" + try_help},
        {{"--=always"}, 1, "", "qv: unrecognized option '--=always'\n" + try_help},
        {{"---"}, 1, "", "qv: unrecognized option '---'\n" + try_help},
        {{"/C", "--colour"}, 1, "\n\n", "qv: unrecognized option '--colour'\n" + try_help},
        // What the terminal would act on is never written: C0 and C1 controls.
        {{"--\x1b[31m"}, 1, "", "qv: unrecognized option '--?[31m'\n" + try_help},
        {{"--\xC2\x9B"
          "31m"},
         1,
         "",
         "qv: unrecognized option '--?31m'\n" + try_help},
        {{"--help=me"}, 1, "", "qv: option '--help' doesn't allow an argument\n" + try_help},
        {{"--v=1"}, 1, "", "qv: option '--version' doesn't allow an argument\n" + try_help},
        {{"--color=bogus"},
         1,
         "",
         "qv: invalid argument 'bogus' for '--color'\n" + valid + try_help},
        {{"--col=x"}, 1, "", "qv: invalid argument 'x' for '--color'\n" + valid + try_help},
        {{"--color="}, 1, "", "qv: invalid argument '' for '--color'\n" + valid + try_help},
        {{"--color=a"}, 1, "", "qv: ambiguous argument 'a' for '--color'\n" + valid + try_help},
        {{"--color=always", "--color=Never"},
         1,
         "",
         "qv: invalid argument 'Never' for '--color'\n" + valid + try_help},
        // A long value is cut in the message.
        {{"--color=" + std::string(100000, 'z')},
         1,
         "",
         "qv: invalid argument '" + std::string(64, 'z') + "...' for '--color'\n" + valid +
             try_help},
        {{"--" + std::string(70, 'q')},
         1,
         "",
         "qv: unrecognized option '--" + std::string(62, 'q') + "...'\n" + try_help},
        // --limit: a count of entries, 0 for no limit.
        {{"--limit=5000"}, -1, "", ""},
        {{"--lim=0"}, -1, "", ""},
        {{"--limit"}, 1, "", "qv: option '--limit' requires an argument\n" + try_help},
        {{"--limit=-1"},
         1,
         "",
         "qv: invalid argument '-1' for '--limit'\nValid arguments are a count of entries, 0 for "
         "no limit.\n" +
             try_help},
        {{"--limit=4294967296"},
         1,
         "",
         "qv: invalid argument '4294967296' for '--limit'\nValid arguments are a count of "
         "entries, 0 for no limit.\n" +
             try_help},
        {{"--limit="},
         1,
         "",
         "qv: invalid argument '' for '--limit'\nValid arguments are a count of entries, 0 for "
         "no limit.\n" +
             try_help},
        // --codepage from "--cod" on; "--c" and "--co" are still --color.
        {{"--codepage=866", "--cod=cp850", "--codep=auto", "--codepage=", "--co=never", "--c"},
         -1,
         "",
         ""},
        {{"--co=cp866"}, 1, "", "qv: invalid argument 'cp866' for '--color'\n" + valid + try_help},
        {{"--codepage"}, 1, "", "qv: option '--codepage' requires an argument\n" + try_help},
        {{"--codepage", "866"}, -1, "", ""},
        {{"--codepage", "864"},
         1,
         "",
         "qv: invalid argument '864' for '--codepage'\n" + valid_pages + try_help},
        // The next argument is the value whatever it is; --color's is optional: none.
        {{"--limit", "--"},
         1,
         "",
         "qv: invalid argument '--' for '--limit'\nValid arguments are a count of entries, 0 for "
         "no limit.\n" +
             try_help},
        {{"--cod=864"},
         1,
         "",
         "qv: invalid argument '864' for '--codepage'\n" + valid_pages + try_help},
        {{"/C", "--codepage=874", "--help"},
         1,
         "\n\n",
         "qv: invalid argument '874' for '--codepage'\n" + valid_pages + try_help},
        {{"--help", "--codepage=874"}, 0, help, ""},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        CapturedMessages output;
        CapturedMessages errors(error_stream);
        EXPECT_EQ(c.status, parse(c.args));
        EXPECT_EQ(c.messages, output.text());
        EXPECT_EQ(c.errors, errors.text());
        if (c.status == -1) {
            EXPECT_STREQ("C:\\WORK\\SRC", catalog.filespec);
        }
    }
}

// The last --color before "--" is taken before any option acts, so that
// the console is opened as asked even when option C clears it first.
TEST_F(CommandLineTest, ColorsAsked) {
    struct Case {
        std::vector<std::string> args;
        ColorWhen asked;
    } cases[] = {
        {{}, ColorWhen::unasked},
        {{"--color"}, ColorWhen::always},
        {{"--color=always"}, ColorWhen::always},
        {{"--color=auto"}, ColorWhen::automatic},
        {{"--color=never"}, ColorWhen::never},
        {{"--color=yes"}, ColorWhen::always},
        {{"--color=force"}, ColorWhen::always},
        {{"--color=none"}, ColorWhen::never},
        {{"--color=n"}, ColorWhen::never},  // every word it begins means never
        {{"--color=if"}, ColorWhen::automatic},
        {{"--col=al"}, ColorWhen::always},
        {{"--c=never"}, ColorWhen::never},
        {{"/C", "--color=never"}, ColorWhen::never},
        {{"--color=never", "/2", "--color"}, ColorWhen::always},  // the last wins
        {{"--color", "--color=never"}, ColorWhen::never},
        {{"--color=never", "--", "--color"}, ColorWhen::never},
        {{"--", "--color=never"}, ColorWhen::unasked},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        SCOPED_TRACE(joined);
        EXPECT_EQ(-1, parse(c.args));
        EXPECT_EQ(static_cast<int>(c.asked), static_cast<int>(colors_asked(c.args)));
    }
}

// Two resolutions and a query between them (as the run of several
// filespecs makes them) leave each other's real text alone: each path
// carries its own.
TEST_F(CommandLineTest, ResolutionsAndAQueryBetweenThemKeepTheirRealTexts) {
    MemoryDisk disk;
    disk.add_directory("C:\\", "tmp");
    disk.add("C:\\tmp", MemoryDisk::Entry{"\xD0\xB6"});  // ж
    FileSystem files(disk, code_page_437());
    RealText first, second;
    ASSERT_TRUE(resolve_argument(files, "C:/tmp/\xD0\xB6", &first));
    USHORT attribute = 0;
    EXPECT_EQ(NO_ERROR, DosQFileMode(files, first, &attribute));     // ж is there
    ASSERT_TRUE(resolve_argument(files, "/tmp/\xD1\x8F", &second));  // я
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, DosQFileMode(files, second, &attribute));
    // Both show as C:\tmp\?, and each is still its own.
    EXPECT_EQ("C:\\tmp\\?", shown_form(first));
    EXPECT_EQ("C:\\tmp\\?", shown_form(second));
    EXPECT_EQ("C:\\tmp\\\xD0\xB6", real_form(first));
    EXPECT_EQ("C:\\tmp\\\xD1\x8F", real_form(second));
    EXPECT_EQ(NO_ERROR, DosQFileMode(files, first, &attribute));
    set_filespec(catalog, shown_form(first), first);
    EXPECT_EQ("C:\\tmp\\\xD0\xB6", real_form(catalog.real_filespec));
}

// The entries a listing holds: 2000 unless --limit says otherwise, 0 for all.
TEST_F(CommandLineTest, LimitSetsTheEntriesAListingHolds) {
    struct Case {
        std::vector<std::string> args;
        std::uint32_t limit;
    } cases[] = {
        {{}, 2000},
        {{"--limit=5000"}, 5000},
        {{"--limit=0"}, 0},
        {{"--limit=7", "--li=9"}, 9},
        {{"--limit=4294967295"}, 4294967295u},
        // A required value may be the next argument, as getopt_long reads it.
        {{"--limit", "0"}, 0},
        {{"--lim", "5000", "C:\\x"}, 5000},
        {{"--limit", "7", "--codepage", "866"}, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(-1, parse(c.args));
        EXPECT_EQ(c.limit, options.entry_limit) << c.args.size();
    }
}

TEST_F(CommandLineTest, ClearBeforeHelpClearsFirst) {
    screen.write_cells(5, 0, "old", 3, 7);
    screen.set_cursor(6, 10);
    EXPECT_EQ(0, parse({"/C?"}));
    EXPECT_EQ(std::string("\n\n") + kUsage, messages.text());
    EXPECT_EQ("", screen.row_text(5));
    EXPECT_EQ(0, screen.cursor_row());
    EXPECT_EQ(0, screen.cursor_column());
}

TEST_F(CommandLineTest, InvalidPathEndsWithStatusOne) {
    EXPECT_EQ(1, parse({"/C", "C:\\.."}));
    EXPECT_EQ("\n\nInvalid path\n", messages.text());
}

TEST_F(CommandLineTest, LongOptionArgumentIsReadLetterByLetter) {
    std::string arg = "-" + std::string(9998, 'x') + "K";
    EXPECT_EQ(-1, parse({arg}));
    EXPECT_EQ('K', options.size_unit);
    std::string help = "-" + std::string(9998, 'z') + "?";
    EXPECT_EQ(0, parse({help}));
    EXPECT_EQ(kUsage, messages.text());
}

TEST_F(CommandLineTest, LongFilespecArgument) {
    std::string long_path = "C:\\" + std::string(9997, 'a');
    EXPECT_EQ(1, parse({long_path}));
    EXPECT_EQ("Invalid path\n", messages.text());

    // Dot segments can bring it back under the limit.
    std::string climbing = "C:\\" + std::string(5000, 'b') + "\\..\\" + std::string(300, 'c');
    EXPECT_EQ(1, parse({climbing}));  // still too long after the climb
    std::string shortened;
    for (int i = 0; i < 2000; ++i) shortened += "abc\\..\\.\\";
    shortened = "C:\\" + shortened + "ok";
    ASSERT_GT(shortened.size(), 10000u);
    EXPECT_EQ(-1, parse({shortened}));
    EXPECT_STREQ("C:\\ok", catalog.filespec);
}

class FullPathTest : public CommandLineTest {
protected:
    // The resolved path, or "FAIL".
    std::string resolve(const std::string& source, size_t capacity = FULL_PATH_CAPACITY) {
        RealText out;
        if (!resolve_full_path(drive_files, typed_text_of(code_page_437(), source), capacity, &out))
            return "FAIL";
        return shown_form(out);
    }
};

TEST_F(FullPathTest, Rules) {
    drives.current[1] = {};  // A: is at its root
    struct Case {
        const char* source;
        const char* expected;
    } cases[] = {
        {"", "C:\\WORK\\SRC"},
        {"C:\\", "C:\\"},
        {"c:/", "c:\\"},
        {"x:\\Dir/Sub", "x:\\Dir\\Sub"},
        {"\\TOP\\*.TXT", "C:\\TOP\\*.TXT"},
        {"/top", "C:\\top"},
        {"NEW", "C:\\WORK\\SRC\\NEW"},
        {"a\\b/c", "C:\\WORK\\SRC\\a\\b\\c"},
        {"S???\\*.*", "C:\\WORK\\SRC\\S???\\*.*"},
        {"c:lib", "C:\\WORK\\SRC\\lib"},
        {"A:x", "A:\\x"},
        {"A:", "A:\\"},
        {"\\\\server\\share\\dir\\f", "\\\\server\\share\\dir\\f"},
        {"//server/share/dir", "\\\\server\\share\\dir"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\server", "\\\\server\\"},
        {"\\\\server\\", "\\\\server\\"},  // a root already: resolves to itself
        {"\\\\", "\\\\\\"},
        {"\\\\server\\share\\\\", "\\\\server\\share\\"},
        {"\\\\server\\share\\..", "FAIL"},
        {".", "C:\\WORK\\SRC"},
        {".\\x\\.", "C:\\WORK\\SRC\\x"},
        {"..", "C:\\WORK"},
        {"..\\..", "C:\\"},
        {"..\\..\\..", "FAIL"},
        {"C:\\..", "FAIL"},
        {"C:\\a\\..\\..", "FAIL"},
        {"C:\\a\\..\\b", "C:\\b"},
        {"C:\\a\\\\b", "C:\\a\\\\b"},  // repeated separators are kept
        {"C:\\WORK\\", "C:\\WORK"},
        {"C:\\WORK/", "C:\\WORK"},
        {"C:\\WORK\\\\", "C:\\WORK"},  // every trailing separator goes, not one
        {"C:\\WORK/\\/", "C:\\WORK"},
        {"C:\\\\", "C:\\"},
        {"C:\\.", "C:\\"},
        {"Q:rel", "FAIL"},  // no current directory on Q:
        {"Q:\\abs", "Q:\\abs"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.expected, resolve(c.source)) << c.source;
}

// Cyrillic, which code page 437 lacks: each letter shows as '?'.
const std::string kTest = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";  // тест

// Every spelling that reaches C:\data\тест, from that directory and from its
// sibling abcd as the current directory (kept, as the platform keeps it):
// the filespec shows '?' for the Cyrillic letters, and the real text behind
// it, and behind what the scan appends, is the directory itself.
TEST_F(FullPathTest, EverySpellingOfADirectoryNamedOutsideTheCodePage) {
    const std::string in_test = "C:\\[data]\\[" + kTest + "]";  // both from the current directory
    const std::string named = "C:\\data\\[" + kTest + "]";      // both from the argument
    struct Case {
        const char* cwd;  // below C:\data
        std::string source;
        const char* filespec;
        std::string real;  // marked
    } cases[] = {
        {kTest.c_str(), "", "C:\\data\\????", in_test},
        {kTest.c_str(), ".", "C:\\data\\????", in_test},
        {kTest.c_str(), "./", "C:\\data\\????", in_test},
        {kTest.c_str(), ".//", "C:\\data\\????", in_test},
        {kTest.c_str(), ".\\\\.", "C:\\data\\????", in_test},  // the empty segment ends it
        {kTest.c_str(), "../" + kTest, "C:\\data\\????", "C:\\[data]\\[" + kTest + "]"},
        {kTest.c_str(), "../" + kTest + "//", "C:\\data\\????", "C:\\[data]\\[" + kTest + "]"},
        {kTest.c_str(), "..//" + kTest, "C:\\data\\\\????", "C:\\[data]\\\\[" + kTest + "]"},
        {kTest.c_str(), "./../." + std::string("/") + kTest, "C:\\data\\????", in_test},
        {kTest.c_str(), "C:/data/" + kTest + "/", "C:\\data\\????", named},
        {kTest.c_str(), "C:/data/" + kTest + "//", "C:\\data\\????", named},
        {kTest.c_str(), "C:\\data\\" + kTest + "\\\\\\", "C:\\data\\????", named},
        {kTest.c_str(), "C:\\data\\\\" + kTest, "C:\\data\\\\????", "C:\\data\\\\[" + kTest + "]"},
        {kTest.c_str(), "\\data\\" + kTest + "\\.\\", "C:\\data\\????", named},
        {kTest.c_str(), "c:" + kTest + "\\..", "C:\\data\\????", in_test},
        {kTest.c_str(), ".//*.txt", "C:\\data\\????\\\\*.txt", in_test + "\\\\*.txt"},
        {kTest.c_str(), "\\\\srv\\share\\" + kTest + "\\\\", "\\\\srv\\share\\????",
         "\\\\srv\\share\\[" + kTest + "]"},
        {"abcd", "../" + kTest, "C:\\data\\????", "C:\\[data]\\[" + kTest + "]"},
        {"abcd", "..\\" + kTest + "\\\\", "C:\\data\\????", "C:\\[data]\\[" + kTest + "]"},
        {"abcd", "..//" + kTest + "//", "C:\\data\\\\????", "C:\\[data]\\\\[" + kTest + "]"},
        {"abcd", "../" + kTest + "/./", "C:\\data\\????", "C:\\[data]\\[" + kTest + "]"},
        {"abcd", "../" + kTest + "/../" + kTest, "C:\\data\\????", "C:\\[data]\\[" + kTest + "]"},
        {"abcd", "C:../" + kTest, "C:\\data\\????", "C:\\[data]\\[" + kTest + "]"},
        {"abcd", "../" + kTest + "//*.txt", "C:\\data\\????\\\\*.txt",
         "C:\\[data]\\[" + kTest + "]\\\\*.txt"},
        {"abcd", "../????", "C:\\data\\????", "C:\\[data]\\????"},  // typed: four wildcards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source + " in " + c.cwd);
        drives.current[3] = {"data", c.cwd};
        RealText resolved;
        ASSERT_TRUE(resolve_full_path(drive_files, real_text_of(code_page_437(), c.source, false),
                                      FULL_PATH_CAPACITY, &resolved));
        EXPECT_EQ(c.filespec, shown_form(resolved));
        EXPECT_EQ(c.real, marked(resolved));
        // What the scan appends goes to both forms of the filespec.
        catalog = Catalog{};
        std::strcpy(catalog.filespec, c.filespec);
        catalog.real_filespec = resolved;
        append_to_filespec(catalog, "\\*.*");
        EXPECT_EQ(c.filespec + std::string("\\*.*"), catalog.filespec);
        EXPECT_EQ(c.real + "\\*.*", marked(catalog.real_filespec));
    }
}

// The rules over real text are those over code page 437: a '?' or a '*'
// the code page lacks or a current directory holds is never a wildcard or
// a separator, and climbing above the root still fails.
TEST_F(FullPathTest, RealTextFollowsTheSameRules) {
    drives.current[3] = {"a*b", "x\\y"};  // '\' inside a POSIX name
    struct Case {
        std::string source;
        std::string filespec;  // or "FAIL"
        bool wildcards;        // in the last segment
    } cases[] = {
        {"", "C:\\a*b\\x\\y", false},
        {"..", "C:\\a*b", false},  // one segment up: "x\y" is one name
        {"../..", "C:\\", false},
        {"../../..", "FAIL", false},
        {"*.*", "C:\\a*b\\x\\y\\*.*", true},
        {kTest, "C:\\a*b\\x\\y\\????", false},
        {kTest + "?", "C:\\a*b\\x\\y\\?????", true},
        {"????", "C:\\a*b\\x\\y\\????", true},
        {"s?c/" + kTest, "C:\\a*b\\x\\y\\s?c\\????", false},  // only the last segment counts
        {"C:\\" + kTest + "\\..\\..", "FAIL", false},
        // Capacity counts the characters shown: 259 pass though their real
        // text is longer, 260 fail.
        {"C:\\" + kTest + std::string(252, 'n'), "C:\\????" + std::string(252, 'n'), false},
        {"C:\\" + kTest + std::string(253, 'n'), "FAIL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        RealText resolved;
        if (!resolve_full_path(drive_files, real_text_of(code_page_437(), c.source, false),
                               FULL_PATH_CAPACITY, &resolved)) {
            EXPECT_EQ("FAIL", c.filespec);
            continue;
        }
        EXPECT_EQ(c.filespec, shown_form(resolved));
        EXPECT_EQ(c.wildcards, last_segment_holds_wildcard(resolved));
        const RealText completed = typed_text_of(code_page_437(), "\\*.*");
        resolved.insert(resolved.end(), completed.begin(), completed.end());
        EXPECT_TRUE(last_segment_holds_wildcard(resolved));
    }
}

TEST_F(FullPathTest, DotDotInARootCurrentDirectoryFails) {
    drives.current[3] = {};
    EXPECT_EQ("C:\\", resolve(""));
    EXPECT_EQ("FAIL", resolve(".."));
    EXPECT_EQ("C:\\x", resolve("x"));
}

TEST_F(FullPathTest, LengthLimit) {
    // "C:\" and a name: 259 characters pass, 260 fail.
    EXPECT_EQ(259u, resolve("C:\\" + std::string(256, 'n')).size());
    EXPECT_EQ("FAIL", resolve("C:\\" + std::string(257, 'n')));
    EXPECT_EQ("FAIL", resolve("C:\\abc", 6));
    EXPECT_EQ("C:\\abc", resolve("C:\\abc", 7));
}

TEST_F(FullPathTest, LongCurrentDirectory) {
    drives.current[3] = {std::string(300, 'd')};
    EXPECT_EQ("FAIL", resolve(""));
    EXPECT_EQ("C:\\x", resolve("..\\x"));
}

}  // namespace
