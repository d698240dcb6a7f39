// The real program's listing with no terminal: the same listing, as text.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "display/display.h"
#include "listing_files.h"
#include "support.h"

namespace {

const char kRule1[] = "─────────────────────────────────────────────";

TEST(ListingWithoutTerminal, PlainTextOnStandardOutput) {
    ExampleDirectory dir;
    const unsigned long long free_before = dir.available();
    const ProcessResult r = run_qv({"/1", dir.argument()});
    const unsigned long long free_after = dir.available();
    EXPECT_EQ(0, r.status);
    // The empty line above the header holds nothing written, so it is not printed.
    const std::string used_and_alloc =
        "6 Files,  159,396 Used,  " + std::string(format_thousands(dir.allocated())) + " Alloc,  ";
    const std::vector<std::string> lines = lines_of(r.output);
    ASSERT_EQ(10u, lines.size()) << r.output;
    EXPECT_EQ((std::vector<std::string>{
                  dir.header(),
                  kRule1,
                  "BACKUP   ZIP 104857 10/09/1990 17:45:10 ---A",
                  "MAKE     CMD   1234 06/30/1990 07:07:14 ---A",
                  "NOTES             0 01/02/1991 08:00:04 ---A",
                  "REPORT   TXT  12345 03/07/1990 14:05:32 ---A",
                  "SETUP    EXE  40960 12/24/1990 23:59:58 R--A",
                  "SRC           <dir> 02/11/1990 09:30:00 ----",
                  kRule1,
              }),
              std::vector<std::string>(lines.begin(), lines.begin() + 9));
    const std::string& summary = lines[9];
    ASSERT_EQ(used_and_alloc, summary.substr(0, used_and_alloc.size())) << summary;
    const std::string free = summary.substr(used_and_alloc.size());
    ASSERT_GT(free.size(), 5u) << summary;
    EXPECT_EQ(" Free", free.substr(free.size() - 5));
    EXPECT_TRUE(free_figure_between(free.substr(0, free.size() - 5), free_before, free_after));
    // A text file for scripts: the summary's line ends in a newline too.
    EXPECT_EQ('\n', r.output.back());
}

// Option letters are options whatever the disk holds, and the directory is
// named as the shell hands it over: an absolute POSIX path.
TEST(ListingWithoutTerminal, OptionClustersAndAnAbsolutePath) {
    ExampleDirectory dir;
    const std::vector<std::string> newest_first = {
        "NOTES             0 01/02/1991 08:00:04 ---A",
        "SETUP    EXE  40960 12/24/1990 23:59:58 R--A",
        "BACKUP   ZIP 104857 10/09/1990 17:45:10 ---A",
        "MAKE     CMD   1234 06/30/1990 07:07:14 ---A",
        "REPORT   TXT  12345 03/07/1990 14:05:32 ---A",
        "SRC           <dir> 02/11/1990 09:30:00 ----",
    };
    for (const std::vector<std::string>& args : {
             std::vector<std::string>{"/1/D", dir.path},
             std::vector<std::string>{dir.path, "-1D"},
             std::vector<std::string>{"/d", dir.path + "/", "/1"},
         }) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const ProcessResult r = run_qv(args);
        EXPECT_EQ(0, r.status);
        const std::vector<std::string> lines = lines_of(r.output);
        ASSERT_EQ(10u, lines.size()) << r.output;
        EXPECT_EQ(dir.header(), lines[0]);
        EXPECT_EQ(newest_first, std::vector<std::string>(lines.begin() + 2, lines.begin() + 8));
    }
}

// Three sparse files of 2^63 - 1 bytes, the largest a file may be, on a
// tmpfs of the test's own (ext4 holds no file that large): their sum passes
// 2^64 and is shown whole, not modulo 2^64.
TEST(ListingWithoutTerminal, TotalsPastSixtyFourBitsAreShownWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    TempDir tmp;
    ASSERT_EQ(0, mount("tmpfs", tmp.path().c_str(), "tmpfs", 0, "size=1m")) << tmp.path();
    // Unmounted however the test ends, before the folder is removed.
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{tmp.path()};
    for (const char* name : {"A", "B", "C"}) make_file(tmp.at(name), INT64_MAX);
    const ProcessResult r = run_qv({"/1", tmp.path()});
    EXPECT_EQ(0, r.status);
    const std::vector<std::string> lines = lines_of(r.output);
    ASSERT_EQ(7u, lines.size()) << r.output;
    const std::string figures = "3 Files,  27,670,116,110,564,327,421 Used,  0 Alloc,  ";
    EXPECT_EQ(figures, lines[6].substr(0, figures.size()));
}

// --color=always into a pipe: the plain listing, line for line, with SGR
// colour changes and a reset at each line's end, and no other escape: no
// cursor movement, no clearing, no pause. --color=never and auto give the
// plain text alone.
TEST(ListingWithoutTerminal, ColoursIntoAPipeWhenAskedAlways) {
    ExampleDirectory dir;
    const ProcessResult plain = run_qv({"/1", dir.argument()});
    ASSERT_EQ(0, plain.status);
    // The free figure may change from one run to the next: left out.
    const auto but_free = [](const std::string& line) {
        return line.substr(0, line.find("Alloc,"));
    };
    for (const char* never : {"--color=never", "--color=auto"}) {
        const ProcessResult r = run_qv({never, "/1", dir.argument()});
        EXPECT_EQ(but_free(plain.output), but_free(r.output)) << never;
    }
    for (const char* always : {"--color=always", "--color"}) {
        SCOPED_TRACE(always);
        const ProcessResult r = run_qv({"/1", always, dir.argument()});
        EXPECT_EQ(0, r.status);
        const std::vector<std::string> lines = lines_of(r.output);
        const std::vector<std::string> plain_lines = lines_of(plain.output);
        ASSERT_EQ(plain_lines.size(), lines.size()) << r.output;
        // Each colour at most once in a row, and only where it changes.
        EXPECT_EQ("\x1b[0;96;40m" + dir.header() + "\x1b[0m", lines[0]);
        // An archive's name and its size in yellow, the date red, the time
        // green, the attributes magenta; the blanks between take no colour.
        EXPECT_EQ(
            "\x1b[0;93;40mBACKUP   ZIP 104857 \x1b[31m10/09/1990 \x1b[32m17:45:10 "
            "\x1b[35m---A\x1b[0m",
            lines[2]);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Take out every "ESC [ digits and ';' m": the plain line is left.
            std::string text;
            const std::string& line = lines[i];
            for (std::size_t k = 0; k < line.size(); ++k) {
                if (line[k] != '\x1b') {
                    text += line[k];
                    continue;
                }
                ASSERT_EQ('[', line[k + 1]) << line;
                std::size_t end = k + 2;
                while (end < line.size() &&
                       (std::isdigit(static_cast<unsigned char>(line[end])) || line[end] == ';'))
                    ++end;
                ASSERT_LT(end, line.size()) << line;
                ASSERT_EQ('m', line[end]) << line;  // SGR alone: no movement, no clearing
                k = end;
            }
            EXPECT_EQ(but_free(plain_lines[i]), but_free(text));
            if (text.empty()) continue;
            const std::string reset = "\x1b[0m";
            ASSERT_GE(line.size(), reset.size());
            EXPECT_EQ(reset, line.substr(line.size() - reset.size())) << line;
        }
    }
}

}  // namespace
