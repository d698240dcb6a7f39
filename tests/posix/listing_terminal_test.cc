// The real program on a real terminal (tmux at 80x25): the listing of real
// files with its colours, the pauses, the options, and the terminal left as
// it was found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "display/display.h"
#include "listing_files.h"
#include "listing_support.h"
#include "tmux.h"

namespace {

const std::string kPrompt = "<Press any key to continue>";

// A listing with the free figure of its summary taken out: it changes as
// other programs write.
std::string same_but_free(std::string listing) {
    const std::size_t alloc = listing.rfind(" Alloc,  ");
    const std::size_t free = listing.rfind(" Free");
    if (alloc == std::string::npos || free == std::string::npos || free < alloc) return listing;
    return listing.replace(alloc + 9, free - alloc - 9, "#");
}
const int kTimeoutMs = 30000;  // qv under the sanitizers, with the other tests running

// The number of characters (cells) in UTF-8 text.
std::size_t cells(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The screen as the text it shows: each row padded with blanks to the
// window's width, one after the other, so that a line that goes on in the
// next row reads on.
std::string page_text(const TmuxScreen& s, int columns) {
    std::string text;
    for (const std::string& row : s.text) {
        text += row;
        const std::size_t n = cells(row);
        if (n < static_cast<std::size_t>(columns)) text.append(columns - n, ' ');
    }
    return text;
}

class ListingOnTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux.started()) FAIL() << tmux.error();
    }

    // Runs qv with `args` at the shell, which then reports the status. The
    // shell in tmux starts with an empty environment: the test's time zone
    // goes along, so that both read the modification times alike.
    // `before` and `after` go around ./run on the command line.
    void run_qv_at_shell(const std::vector<std::string>& args, const std::string& before = "",
                         const std::string& after = "") {
        std::vector<std::string> argv = {QV_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        const char* zone = std::getenv("TZ");
        tmux.write_script("run", argv,
                          zone ? "TZ=" + TmuxSession::quote(zone) + "; export TZ" : "");
        free_before = dir.available();
        tmux.run(before + "./run" + after + "; echo status=$?");
    }

    // Files F01.TXT and on of 1, 2, ... bytes, for listings that pause.
    void make_files(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.TXT", i);
            dir.make_file(name, i, 2020, 1, 1, 12, 0, 0);
        }
    }

    ::testing::AssertionResult shows(const std::string& text) {
        return screen_shows(tmux, text, kTimeoutMs);
    }

    // Waits until qv has ended with status 0; then the free space after it.
    ::testing::AssertionResult ended_well() {
        ::testing::AssertionResult shown = shows("status=0");
        free_after = dir.available();
        return shown;
    }

    // "N Files,  ... Alloc,  " with the allocation of the files that match `files`.
    std::string summary_start(int count, const char* used, const char* files = "*") const {
        return std::to_string(count) + " Files,  " + used + " Used,  " +
               format_thousands(dir.allocated(files)) + " Alloc,  ";
    }

    // The summary on `row`, whole, in light cyan; the shell's "status=0" on the
    // line below, in the terminal's own colours.
    void expect_summary(const TmuxScreen& s, int row, const std::string& start) const {
        const std::string& text = s.text[row];
        ASSERT_EQ(start, text.substr(0, start.size())) << text;
        const std::string end = " Free";
        ASSERT_GT(text.size(), start.size() + end.size()) << text;
        const std::size_t figure = text.size() - start.size() - end.size();
        ASSERT_EQ(end, text.substr(start.size() + figure)) << text;
        EXPECT_TRUE(
            free_figure_between(text.substr(start.size(), figure), free_before, free_after));
        EXPECT_EQ(colors("light_cyan*" + std::to_string(text.size())), s.colors[row]);
        EXPECT_EQ("status=0", s.text[row + 1]);
        EXPECT_EQ(colors("default*8"), s.colors[row + 1]);  // the terminal's own colours
    }

    // Resizes the window to `rows` and waits until its terminal has that
    // size (and its programs have been sent SIGWINCH).
    ::testing::AssertionResult resized(int rows) { return resized(80, rows); }
    ::testing::AssertionResult resized(int columns, int rows) {
        tmux.resize(columns, rows);
        const int fd = open(tmux.terminal().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return ::testing::AssertionFailure() << "cannot open " << tmux.terminal();
        struct winsize size {};
        for (int i = 0; i < 1000; ++i) {
            if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row == rows && size.ws_col == columns)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        close(fd);
        if (size.ws_row == rows && size.ws_col == columns) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the terminal has " << size.ws_col << " x " << size.ws_row;
    }

    // Files F001.TXT and on of 1, 2, ... bytes in `sub`, a directory in
    // dir that the caller made ("" for dir itself); `letter` in place of F.
    void make_numbered_files(int count, const std::string& sub = "", char letter = 'F') {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%03d.TXT", letter, i);
            dir.make_file(sub.empty() ? name : sub + "/" + name, i, 2020, 1, 1, 12, 0, 0);
        }
    }

    // A new directory `sub` in dir, of `count` empty files F001.TXT and on:
    // its summary's figures but the free one are all short.
    void make_empty_files(int count, const std::string& sub) {
        ASSERT_EQ(0, mkdir((dir.path + "/" + sub).c_str(), 0755));
        for (int i = 1; i <= count; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "/F%03d.TXT", i);
            ::make_file(dir.path + "/" + sub + name);
            dir.set_time(sub + name, 2020, 1, 1, 12, 0, 0);
        }
    }

    // Reads the screen at each pause of the run in progress, a key after
    // each, and once more when the shell reports the status; `columns`
    // wide. False when a page or the end does not come.
    ::testing::AssertionResult read_every_page(int columns, std::vector<TmuxScreen>* pages) {
        std::string previous = pages->empty() ? "" : page_text(pages->back(), columns);
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        while (pages->size() < 500) {
            const TmuxScreen s = tmux.capture();
            const std::string text = page_text(s, columns);
            // The shell's report of the status, on a line of its own.
            if (std::any_of(s.text.begin(), s.text.end(),
                            [](const std::string& row) { return row.rfind("status=", 0) == 0; })) {
                pages->push_back(s);
                return ::testing::AssertionSuccess();
            }
            // A new page: the prompt on it, the key awaited, and all of
            // what qv sent before the key read shown.
            if (text != previous && text.find(kPrompt) != std::string::npos &&
                reading_key(tmux, 200)) {
                if (!tmux.caught_up(kTimeoutMs))
                    return ::testing::AssertionFailure() << "tmux never took in all qv sent";
                const TmuxScreen again = tmux.capture();
                pages->push_back(again);
                previous = page_text(again, columns);
                tmux.keys("x");
                deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
                continue;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return ::testing::AssertionFailure()
                       << "no page and no end after " << pages->size() << " pages:\n"
                       << s.joined();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << "more than 500 pages";
    }

    // Whether each of F001.TXT ... (`letter` in place of F) is on one of
    // `pages`, whole, and the header `header` on the first.
    void expect_every_entry_seen(const std::vector<TmuxScreen>& pages, int columns, int count,
                                 const std::string& header, char letter = 'F') const {
        ASSERT_FALSE(pages.empty());
        std::vector<std::string> texts;
        for (const TmuxScreen& s : pages) texts.push_back(page_text(s, columns));
        EXPECT_NE(std::string::npos, texts[0].find(header)) << pages[0].joined();
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%03d     TXT", letter, i);
            const bool seen = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
                return t.find(name) != std::string::npos;
            });
            EXPECT_TRUE(seen) << name << " on none of " << pages.size() << " pages";
        }
    }

    // Runs qv with `args` at the shell after an earlier command's line
    // ("earlier") and a nap, during which `typed` is typed, with Enter
    // where `enter`: qv starts with the keys waiting in the terminal.
    ::testing::AssertionResult run_qv_with_keys_typed_ahead(const std::vector<std::string>& args,
                                                            const std::string& typed, bool enter) {
        tmux.write_script("nap",
                          {"sh", "-c", "echo > napping; until [ -e go ]; do sleep 0.01; done"});
        std::remove((tmux.directory() + "/napping").c_str());
        std::remove((tmux.directory() + "/go").c_str());
        run_qv_at_shell(args, "echo earlier; ./nap; ");
        if (wait_for_line(tmux, "napping", kTimeoutMs) != "\n")
            return ::testing::AssertionFailure() << "the nap never ran";
        if (enter) {
            tmux.run(typed);
        } else {
            tmux.keys(typed);
        }
        // In the terminal's input once echoed; a line once it is whole.
        const int terminal = open(tmux.terminal().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (terminal < 0) return ::testing::AssertionFailure() << "cannot open " << tmux.terminal();
        const auto in_input = [&] {
            if (!enter)
                return tmux.capture().joined().find("\n" + typed + "\n") != std::string::npos;
            int waiting = 0;
            return ioctl(terminal, FIONREAD, &waiting) == 0 &&
                   waiting == static_cast<int>(typed.size()) + 1;
        };
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        bool in = in_input();
        while (!in && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            in = in_input();
        }
        close(terminal);
        if (!in) return ::testing::AssertionFailure() << "the keys never reached the terminal";
        std::ofstream(tmux.directory() + "/go");
        return ::testing::AssertionSuccess();
    }

    ExampleDirectory dir;
    TmuxSession tmux;
    unsigned long long free_before = 0;
    unsigned long long free_after = 0;
};

TEST_F(ListingOnTerminal, TwoColumnsOfRealFiles) {
    run_qv_at_shell({"/2", dir.argument()});
    ASSERT_TRUE(ended_well());
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ("$ ./run; echo status=$?", s.text[0]);
    EXPECT_EQ("", s.text[1]);  // the header's leading newline
    EXPECT_EQ(dir.header(), s.text[2]);
    EXPECT_EQ(colors("light_cyan*" + std::to_string(s.text[2].size())), s.colors[2]);
    const std::vector<Row> rows = {
        {"───────────────────────────────────────┬───────────────────────────────────────",
         "white*79"},
        {"BACKUP   ZIP 104857 10/09/1990 17:45:10│MAKE     CMD   1234 06/30/1990 07:07:14",
         "yellow*19 red*11 green*9 white red*12 yellow*7 red*11 green*9"},
        {"NOTES             0 01/02/1991 08:00:04│REPORT   TXT  12345 03/07/1990 14:05:32",
         "bright_white*12 yellow*7 red*11 green*9 white bright_white*12 yellow*7 red*11 green*9"},
        {"SETUP    EXE  40960 12/24/1990 23:59:58│SRC           <dir> 02/11/1990 09:30:00",
         "green*12 yellow*7 red*11 green*9 white light_magenta*19 red*11 green*9"},
        {"───────────────────────────────────────┴───────────────────────────────────────",
         "white*79"},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text, s.text[3 + i]) << "row " << 3 + i;
        EXPECT_EQ(colors(rows[i].colors), s.colors[3 + i]) << "row " << 3 + i;
    }
    expect_summary(s, 8, summary_start(6, "159,396"));
    EXPECT_EQ("$", s.text[10]);
    expect_line_modes(tmux, kTimeoutMs);
}

TEST_F(ListingOnTerminal, SixtyEntriesInOneColumnPauseTwice) {
    make_files(60);
    run_qv_at_shell({"/1", "/F", dir.argument() + "/F*.TXT"});
    // The prompt on the bottom row, in the attribute cell's colour; above it
    // the header, the top rule and 22 entries.
    ASSERT_TRUE(shows(kPrompt));
    TmuxScreen s = tmux.capture();
    EXPECT_EQ(dir.header("F*.TXT"), s.text[0]);
    EXPECT_EQ("F01      TXT      1 01/01/2020 12:00:00 ---A", s.text[2]);
    EXPECT_EQ("F22      TXT     22 01/01/2020 12:00:00 ---A", s.text[23]);
    EXPECT_EQ(kPrompt, s.text[24]);
    EXPECT_EQ(colors("magenta*27"), s.colors[24]);
    EXPECT_EQ(std::string::npos, s.joined().find("F23"));
    // A key ends the pause; 24 more lines, then the next.
    tmux.keys("x");
    ASSERT_TRUE(shows("F46      TXT"));
    ASSERT_TRUE(shows(kPrompt));
    s = tmux.capture();
    EXPECT_EQ("F23      TXT     23 01/01/2020 12:00:00 ---A", s.text[0]);
    EXPECT_EQ("F46      TXT     46 01/01/2020 12:00:00 ---A", s.text[23]);
    EXPECT_EQ(kPrompt, s.text[24]);
    EXPECT_EQ(std::string::npos, s.joined().find("F47"));
    tmux.keys("Space");
    ASSERT_TRUE(ended_well());
    // The last 14 rows, the bottom rule and the summary with no further
    // pause, then the shell's lines below it.
    s = tmux.capture();
    EXPECT_EQ(std::string::npos, s.joined().find(kPrompt));
    EXPECT_EQ("F47      TXT     47 01/01/2020 12:00:00 ---A", s.text[7]);
    EXPECT_EQ("F60      TXT     60 01/01/2020 12:00:00 ---A", s.text[20]);
    EXPECT_EQ("─────────────────────────────────────────────", s.text[21]);
    expect_summary(s, 22, summary_start(60, "1,830", "F*.TXT"));
    EXPECT_EQ("$", s.text[24]);
    expect_line_modes(tmux, kTimeoutMs);
}

// Full rows of the widest size cells stay at 79 characters, so each is one
// screen line, as the pause counts them: no row scrolls away unseen and
// the header stays on the first page.
TEST_F(ListingOnTerminal, FortyRowsOfTheWidestSizesPauseWithTheHeaderOnTheFirstPage) {
    const struct {
        unsigned long long size;
        const char* cell;
    } sizes[] = {
        {1023998976, "999999K"},
        {9999999, "9999999"},
        {5368709120, "  5120M"},
        {99999999, " 97657K"},
    };
    for (const int columns : {2, 4}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        ExampleDirectory big;
        std::vector<std::string> rows(40);
        for (int i = 0; i < 40 * columns; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d.DAT", i + 1);
            ::make_file(big.path + "/" + name, static_cast<off_t>(sizes[i % 4].size));  // sparse
            big.set_time(name, 2020, 1, 1, 12, 0, 0);
            std::string& row = rows[i / columns];
            if (!row.empty()) row += "│";
            row += std::string(name, 4) + "     DAT" + sizes[i % 4].cell;
            if (columns == 2) row += " 01/01/2020 12:00:00";
        }
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        run_qv_at_shell({"/" + std::to_string(columns), big.argument() + "/F*.DAT"});
        ASSERT_TRUE(shows(kPrompt));
        TmuxScreen s = tmux.capture();
        EXPECT_EQ(big.header("F*.DAT"), s.text[0]);
        for (int r = 0; r < 22; ++r) EXPECT_EQ(rows[r], s.text[2 + r]) << "row " << r + 1;
        EXPECT_EQ(kPrompt, s.text[24]);
        // The other 18 rows, the bottom rule and the summary follow the first
        // 22 with no row missing and no further pause.
        tmux.keys("x");
        ASSERT_TRUE(shows("status=0"));
        s = tmux.capture();
        for (int r = 19; r < 40; ++r) EXPECT_EQ(rows[r], s.text[r - 19]) << "row " << r + 1;
        EXPECT_EQ(std::string::npos, s.joined().find(kPrompt));
        EXPECT_EQ(0u, s.text[22].find(std::to_string(40 * columns) + " Files,  ")) << s.text[22];
    }
    expect_line_modes(tmux, kTimeoutMs);
}

TEST_F(ListingOnTerminal, Options) {
    const std::string blank = "                   ";
    struct Case {
        const char* option;
        std::vector<std::string> rows;  // between the rules, four columns
        std::string summary_start;
    } cases[] = {
        // Only the newest day's entries, but the whole catalogue's figures.
        {"/N", {"NOTES             0│" + blank + "│" + blank + "│"}, summary_start(6, "159,396")},
        {"/D",
         {"NOTES             0│SETUP    EXE  40960│BACKUP   ZIP 104857│MAKE     CMD   1234",
          "REPORT   TXT  12345│SRC           <dir>│" + blank + "│"},
         summary_start(6, "159,396")},
        {"/F",
         {"BACKUP   ZIP 104857│MAKE     CMD   1234│NOTES             0│REPORT   TXT  12345",
          "SETUP    EXE  40960│" + blank + "│" + blank + "│"},
         summary_start(5, "159,396")},
        {"/S", {"SRC           <dir>│" + blank + "│" + blank + "│"}, summary_start(1, "0", "")},
        {"/K",
         {"BACKUP   ZIP   103K│MAKE     CMD     2K│NOTES            0K│REPORT   TXT    13K",
          "SETUP    EXE    40K│SRC           <dir>│" + blank + "│"},
         summary_start(6, "159,396")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        run_qv_at_shell({c.option, dir.argument()});
        ASSERT_TRUE(ended_well());
        const TmuxScreen s = tmux.capture();
        EXPECT_EQ(dir.header(), s.text[2]);
        EXPECT_EQ("───────────────────┬───────────────────┬───────────────────┬───────────────────",
                  s.text[3]);
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(c.rows[i], s.text[4 + i]);
        const int bottom = 4 + static_cast<int>(c.rows.size());
        EXPECT_EQ("───────────────────┴───────────────────┴───────────────────┴───────────────────",
                  s.text[bottom]);
        expect_summary(s, bottom + 1, c.summary_start);
    }
    expect_line_modes(tmux, kTimeoutMs);
}

// Standard output that is no terminal, and a terminal that cannot place the
// cursor, get the listing as plain text, as with no terminal at all: no
// colour, no cursor movement, no pause, nothing painted on the screen.
TEST_F(ListingOnTerminal, PlainTextWhereStandardOutputIsNoTerminalOrTermIsDumb) {
    make_files(30);  // more rows than the screen: no pause either
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string before, after;
        bool to_file;  // else through the screen
    } cases[] = {
        {"a file, option C too", {"/C", "/1", dir.argument()}, "", " > out.txt", true},
        {"a pipe", {"/1", dir.argument()}, "", " | cat", false},
        {"TERM=dumb", {"/1", dir.argument()}, "TERM=dumb ", "", false},
        {"TERM empty", {"/1", dir.argument()}, "TERM= ", "", false},
        {"TERM unset", {"/1", dir.argument()}, "env -u TERM ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        const ProcessResult plain = run_qv(c.args);  // with no terminal at all
        ASSERT_EQ(0, plain.status);
        run_qv_at_shell(c.args, c.before, c.after);
        ASSERT_TRUE(ended_well());
        const TmuxScreen s = tmux.capture();
        EXPECT_EQ(std::string::npos, s.joined().find(kPrompt));
        for (const std::string& colours : s.colors)
            EXPECT_EQ(std::string(colours.size(), '-'), colours);
        if (c.to_file) {
            EXPECT_EQ(same_but_free(plain.output), same_but_free(tmux.read_file("out.txt")));
            EXPECT_EQ(0u, s.joined().find("$ ./run > out.txt"));  // not cleared
            EXPECT_EQ(std::string::npos, s.joined().find("Vol:"));
            continue;
        }
        // As many of the listing's last lines as the screen holds, right
        // above the shell's.
        std::vector<std::string> lines;
        std::istringstream in(plain.output);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        const std::size_t status =
            std::find(s.text.begin(), s.text.end(), "status=0") - s.text.begin();
        ASSERT_GE(status, 20u) << s.joined();
        for (std::size_t k = 1; k <= status; ++k)
            EXPECT_EQ(same_but_free(lines[lines.size() - k]), same_but_free(s.text[status - k]));
    }
}

// NO_COLOR and --color=never: the listing on the terminal as ever, frame,
// layout and pauses, in the terminal's own colours; a --color on the
// command line wins over NO_COLOR, the last one over those before it.
TEST_F(ListingOnTerminal, ColoursAsTheEnvironmentAndTheCommandLineAsk) {
    make_files(30);
    struct Case {
        const char* before;  // of the command, at the shell
        std::vector<std::string> args;
        bool colours;
    } cases[] = {
        {"NO_COLOR=1 ", {"/1"}, false},
        {"", {"--color=never", "/1"}, false},
        {"", {"/1", "--color", "--col=no"}, false},
        {"NO_COLOR=1 ", {"--color=always", "/1"}, true},
        {"NO_COLOR=1 ", {"--color=auto", "/1"}, true},
        {"", {"--color=never", "/1", "--color=auto"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(dir.argument());
        SCOPED_TRACE(c.before + args[0] + " " + args[1]);
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        run_qv_at_shell(args, c.before);
        ASSERT_TRUE(shows(kPrompt));
        TmuxScreen s = tmux.capture();
        EXPECT_EQ(dir.header(), s.text[0]);
        EXPECT_EQ("─────────────────────────────────────────────", s.text[1]);
        EXPECT_EQ(kPrompt, s.text[24]);
        tmux.keys("x");
        ASSERT_TRUE(ended_well());
        s = tmux.capture();
        bool any_colour = false;
        for (const std::string& colours : s.colors)
            any_colour = any_colour || colours.find_first_not_of('-') != std::string::npos;
        EXPECT_EQ(c.colours, any_colour) << s.joined();
        EXPECT_NE(std::string::npos, s.joined().find("36 Files,  "));
    }
}

// Whatever the run wrote last, the shell's prompt starts a line of its own;
// a file keeps the bytes exactly.
TEST_F(ListingOnTerminal, ShellPromptGetsALineOfItsOwn) {
    make_files(14);  // 20 entries: in one column the summary's row end is the 22nd, a pause
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string after;
        std::vector<std::string> rows;  // rows 1 on
    } cases[] = {
        {"an error name",
         {"C:/no/such/dir"},
         "",
         {"ERROR_PATH_NOT_FOUND", "qv: C:/no/such/dir: no such file or directory", "status=1",
          "$"}},
        {"an error name after option C",
         {"/C", "C:/no/such/dir"},
         "",
         {"", "ERROR_PATH_NOT_FOUND", "qv: C:/no/such/dir: no such file or directory", "status=1",
          "$"}},
        {"an error name in a file",
         {"C:/no/such/dir"},
         " > out.txt",
         {"qv: C:/no/such/dir: no such file or directory", "status=1", "$"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        run_qv_at_shell(c.args, "", c.after);
        ASSERT_TRUE(shows("status=1\n$\n"));
        const TmuxScreen s = tmux.capture();
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(c.rows[r], s.text[1 + r]) << s.joined();
    }
    EXPECT_EQ("ERROR_PATH_NOT_FOUND", tmux.read_file("out.txt"));

    // The summary fills the screen: no pause after it, the summary whole,
    // and the shell's lines below.
    ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
    run_qv_at_shell({"/1", dir.argument()});
    ASSERT_TRUE(ended_well());
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ(std::string::npos, s.joined().find("<Press"));
    EXPECT_EQ("SRC           <dir> 02/11/1990 09:30:00 ----", s.text[20]);
    expect_summary(s, 22, summary_start(20, "159,501"));
    EXPECT_EQ("$", s.text[24]);
}

// Whole names on a terminal of 80 columns: the name field is cut so that
// the rule fits the width, a longer name ends in '~', and every row stays
// within the window.
TEST_F(ListingOnTerminal, LongNamesInOneColumnFitTheWindow) {
    const std::string longest(100, 'n');
    dir.make_file(longest + ".txt", 1, 2020, 1, 1, 12, 0, 0);
    dir.make_file("a-rather-long-file-name-of-a-release.tar.gz", 30, 2020, 9, 13, 12, 26, 40);
    run_qv_at_shell({"--long-names", "/1", dir.argument()});
    ASSERT_TRUE(ended_well());
    const TmuxScreen s = tmux.capture();
    bool cut = false, whole = false;
    for (const std::string& row : s.text) {
        EXPECT_LE(cells(row), 80u) << row;
        if (row.compare(0, 10, "nnnnnnnnnn") == 0) {
            // 80 columns: the rule of 80 is the field (46) and 34 more.
            EXPECT_EQ(std::string(45, 'n') + "~ " + "      1 01/01/2020 12:00:00 ---A", row);
            cut = true;
        }
        if (row.compare(0, 44, "a-rather-long-file-name-of-a-release.tar.gz ") == 0) whole = true;
    }
    EXPECT_TRUE(cut) << s.joined();
    EXPECT_TRUE(whole) << s.joined();
}

// Keys typed before qv starts, while the shell waits for a command, are the
// shell's: they reach it once qv has ended.
TEST_F(ListingOnTerminal, KeysTypedBeforeQvReachTheShell) {
    // The nap holds qv back until the keys are in the terminal's input.
    tmux.write_script("nap", {"sh", "-c", "echo > napping; until [ -e go ]; do sleep 0.01; done"});
    run_qv_at_shell({"/1", dir.argument()}, "./nap; ");
    // Typed only once the nap runs: the shell must not read them itself.
    ASSERT_EQ("\n", wait_for_line(tmux, "napping", kTimeoutMs)) << "the nap never ran";
    const std::string typed = "echo TYP''ED";  // echoed as typed; only the command prints TYPED
    tmux.run(typed);
    const int terminal = open(tmux.terminal().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(terminal, 0) << tmux.terminal();
    int waiting = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
    while (ioctl(terminal, FIONREAD, &waiting) == 0 &&
           waiting < static_cast<int>(typed.size()) + 1 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close(terminal);
    EXPECT_EQ(static_cast<int>(typed.size()) + 1, waiting) << "the line never reached the terminal";
    std::ofstream(tmux.directory() + "/go");
    ASSERT_TRUE(ended_well());
    EXPECT_TRUE(shows("status=0\n$ TYPED\n$\n"));
}

// Keys typed ahead, while an earlier command runs, keep qv from asking
// where the cursor is (the answer would come after them); the listing
// starts right under the command all the same, as without them, the
// earlier output stays on the screen, and the keys reach the shell once
// qv has ended.
TEST_F(ListingOnTerminal, KeysTypedAheadLeaveTheListingUnderTheCommand) {
    const std::string typed = "echo TYP''ED";  // echoed as typed; only the command prints TYPED
    const struct {
        const char* name;
        bool enter;
        std::vector<std::string> rows;  // rows 1 on
        std::string after;              // the shell's lines from the status on
    } cases[] = {
        // The echo of a whole line stands alone; below it the listing's empty first line.
        {"a whole line", true, {"earlier", typed, ""}, "status=0\n$ TYPED\n$\n"},
        // The cursor after the echo: the listing's first line is that line.
        {"keys without Enter", false, {"earlier", typed}, "status=0\n$\nTYPED\n$\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        ASSERT_TRUE(run_qv_with_keys_typed_ahead({"/6", dir.argument()}, typed, c.enter));
        ASSERT_TRUE(ended_well());
        std::vector<std::string> rows = c.rows;
        rows.insert(
            rows.end(),
            {dir.header(),
             "────────────┬────────────┬────────────┬────────────┬────────────┬────────────",
             "BACKUP   ZIP│MAKE     CMD│NOTES       │REPORT   TXT│SETUP    EXE│SRC",
             "────────────┴────────────┴────────────┴────────────┴────────────┴────────────"});
        const TmuxScreen s = tmux.capture();
        EXPECT_EQ("$ echo earlier; ./nap; ./run; echo status=$?", s.text[0]) << s.joined();
        for (std::size_t r = 0; r < rows.size(); ++r)
            EXPECT_EQ(rows[r], s.text[1 + r]) << "row " << 1 + r << ":\n" << s.joined();
        expect_summary(s, 1 + static_cast<int>(rows.size()), summary_start(6, "159,396"));
        if (!c.enter) tmux.keys("Enter");
        EXPECT_TRUE(shows(c.after));
    }
}

// A key typed ahead answers the first pause, as a key typed at it would:
// the listing starts under the command, goes on to the second pause with
// no row lost, and the shell gets no key of it.
TEST_F(ListingOnTerminal, KeyTypedAheadAnswersTheFirstPause) {
    make_files(60);
    ASSERT_TRUE(run_qv_with_keys_typed_ahead({"/1", "/F", dir.argument() + "/F*.TXT"}, "x", false));
    ASSERT_TRUE(shows("F46      TXT"));  // past the first pause without a key from here
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    ASSERT_TRUE(tmux.caught_up(kTimeoutMs));
    // The second page, as at a pause without keys typed ahead.
    TmuxScreen s = tmux.capture();
    EXPECT_EQ("F23      TXT     23 01/01/2020 12:00:00 ---A", s.text[0]) << s.joined();
    EXPECT_EQ("F46      TXT     46 01/01/2020 12:00:00 ---A", s.text[23]);
    EXPECT_EQ(kPrompt, s.text[24]);
    // Above it, every line from the command on, once and in order.
    s = tmux.capture(true);
    std::vector<std::string> lines = {"$ echo earlier; ./nap; ./run; echo status=$?", "earlier",
                                      "x", dir.header("F*.TXT"),
                                      "─────────────────────────────────────────────"};
    for (int i = 1; i <= 46; ++i) {
        char row[64];
        std::snprintf(row, sizeof row, "F%02d      TXT     %2d 01/01/2020 12:00:00 ---A", i, i);
        lines.push_back(row);
    }
    lines.push_back(kPrompt);
    const auto command = std::find(s.text.rbegin(), s.text.rend(), lines[0]);
    ASSERT_NE(s.text.rend(), command) << s.joined();
    const std::vector<std::string> shown(command.base() - 1, s.text.end());
    EXPECT_EQ(lines, shown);
    tmux.keys("x");
    ASSERT_TRUE(ended_well());
    tmux.run("echo after");
    EXPECT_TRUE(shows("$ echo after\nafter\n$\n"));
}

// Ctrl-Z at a pause gives the shell the terminal; after fg the page is
// painted again as it stood, the prompt on the bottom row, and a key goes on.
TEST_F(ListingOnTerminal, FgAtAPauseShowsThePageAgain) {
    make_files(60);
    run_qv_at_shell({"/1", "/F", dir.argument() + "/F*.TXT"});
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    const TmuxScreen page = tmux.capture();
    ASSERT_EQ(kPrompt, page.text[24]);
    tmux.keys("C-z");
    ASSERT_TRUE(shows("Stopped"));
    expect_line_modes(tmux, kTimeoutMs);
    tmux.run("fg; echo status=$?");
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    // The shell's lines were written over it; all of the page is back.
    TmuxScreen again;
    for (int i = 0; i < 500; ++i) {
        again = tmux.capture();
        if (again.text == page.text) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(page.text, again.text);
    EXPECT_EQ(page.colors, again.colors);
    tmux.keys("x");
    ASSERT_TRUE(shows("F46      TXT"));
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ("F23      TXT     23 01/01/2020 12:00:00 ---A", s.text[0]);
    EXPECT_EQ("F46      TXT     46 01/01/2020 12:00:00 ---A", s.text[23]);
    EXPECT_EQ(kPrompt, s.text[24]);
    tmux.keys("x");
    ASSERT_TRUE(ended_well());
    expect_line_modes(tmux, kTimeoutMs);
}

// A window resized at a pause: the next page is as long as the window is
// then, smaller or larger, so that no row scrolls away unseen.
TEST_F(ListingOnTerminal, PageAfterAResizeFollowsTheWindow) {
    make_files(60);
    run_qv_at_shell({"/1", "/F", dir.argument() + "/F*.TXT"});
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    ASSERT_TRUE(resized(15));
    tmux.keys("x");
    ASSERT_TRUE(shows("F36      TXT"));
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    TmuxScreen s = tmux.capture();
    ASSERT_EQ(15u, s.text.size());
    EXPECT_EQ("F23      TXT     23 01/01/2020 12:00:00 ---A", s.text[0]);
    EXPECT_EQ("F36      TXT     36 01/01/2020 12:00:00 ---A", s.text[13]);
    EXPECT_EQ(kPrompt, s.text[14]);

    ASSERT_TRUE(resized(25));
    tmux.keys("x");
    ASSERT_TRUE(shows("F60      TXT"));
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    s = tmux.capture();
    ASSERT_EQ(25u, s.text.size());
    EXPECT_EQ("F37      TXT     37 01/01/2020 12:00:00 ---A", s.text[0]);
    EXPECT_EQ("F60      TXT     60 01/01/2020 12:00:00 ---A", s.text[23]);
    EXPECT_EQ(kPrompt, s.text[24]);
    tmux.keys("x");
    ASSERT_TRUE(ended_well());
}

// A write into a pipe that nobody reads any more, and a signal at a pause:
// either way the shell gets the terminal in its line modes, with its own
// colours, and its prompt on a line of its own.
TEST_F(ListingOnTerminal, SignalsLeaveTheTerminalAsFound) {
    make_files(30);
    // The reader is gone before qv writes: SIGPIPE. Until a write into the
    // pipe fails, the reader is still there.
    tmux.write_script("no_reader",
                      {"sh", "-c", "trap '' PIPE; while echo 2>/dev/null; do sleep 0.01; done"});
    run_qv_at_shell({"/C", "/1", dir.argument()}, "{ ./no_reader; ",
                    "; echo qv=$? > qv.txt; } | true");
    ASSERT_TRUE(shows("status=0"));
    EXPECT_EQ("qv=141\n", wait_for_line(tmux, "qv.txt", kTimeoutMs));
    EXPECT_EQ(0u, tmux.capture().joined().find("$ { ./no_reader; ./run"));  // not cleared
    expect_line_modes(tmux, kTimeoutMs);

    ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
    run_qv_at_shell({"/1", dir.argument()});
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    ASSERT_EQ(0, kill(tmux.foreground_pid(), SIGUSR1));
    ASSERT_TRUE(shows("status=138"));
    const TmuxScreen s = tmux.capture();
    // The shell's words on the line below the prompt, not after it.
    const auto prompt = std::find_if(s.text.begin(), s.text.end(), [](const std::string& row) {
        return row.find("<Press") != std::string::npos;
    });
    ASSERT_NE(s.text.end(), prompt) << s.joined();
    EXPECT_EQ(kPrompt, *prompt) << s.joined();
    const auto status = std::find(s.text.begin(), s.text.end(), "status=138");
    ASSERT_NE(s.text.end(), status);
    EXPECT_EQ(colors("default*10"), s.colors[status - s.text.begin()]);
    expect_line_modes(tmux, kTimeoutMs);
}

// A terminal that hangs up at a pause, with the hang-up signal ignored: the
// pause ends, the rest of the listing cannot be shown, and qv says so.
TEST_F(ListingOnTerminal, HangUpAtAPauseEndsWithStatusOne) {
    for (int i = 1; i <= 30; ++i) dir.make_file("F" + std::to_string(i), 0, 2020, 1, 1, 12, 0, 0);
    // In place of the interactive shell, which would die of the hang-up,
    // and whose job control would end the command line with it.
    tmux.write_script("run", {"sh", "-c", "trap '' HUP; \"$0\" \"$@\"; echo $? > status.txt",
                              QV_BINARY, "/1", dir.argument()});
    tmux.run("exec ./run");
    ASSERT_TRUE(shows(kPrompt));
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    tmux.hang_up();
    EXPECT_EQ("1\n", wait_for_line(tmux, "status.txt", kTimeoutMs));
}

// A window of any size: each page is read at its pause; every entry is on
// one of them and the header on the first, a page holds more than a row,
// and a row that exactly fills the width leaves no blank line.
TEST_F(ListingOnTerminal, EveryEntryIsSeenAtAnyWindowSize) {
    make_numbered_files(94);  // 100 entries with the example's six
    const struct {
        const char* option;
        int columns, rows;
    } cases[] = {
        {"/1", 40, 25}, {"/4", 40, 25}, {"/2", 60, 25},
        {"/6", 20, 10}, {"/4", 79, 8},  {"/6", 10, 25},  // narrower than a cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " at " + std::to_string(c.columns) + "x" +
                     std::to_string(c.rows));
        ASSERT_TRUE(resized(c.columns, c.rows));
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        run_qv_at_shell({c.option, dir.argument()});
        std::vector<TmuxScreen> pages;
        ASSERT_TRUE(read_every_page(c.columns, &pages));
        expect_every_entry_seen(pages, c.columns, 94, dir.header());
        const int listing_columns = c.option[1] - '0';
        const int rows = (100 + listing_columns - 1) / listing_columns;
        EXPECT_GT(pages.size(), 1u);
        EXPECT_LT(pages.size(), static_cast<std::size_t>(rows)) << "a pause for each row";
        // Between the first line and the prompt of a page, no line is blank.
        for (std::size_t p = 0; p + 1 < pages.size(); ++p) {
            const std::vector<std::string>& text = pages[p].text;
            std::size_t first = 0;
            while (first < text.size() && text[first].empty()) ++first;
            std::size_t last = text.size();
            while (last > first && text[last - 1].find("<Press") == std::string::npos) --last;
            for (std::size_t r = first; r < last; ++r)
                EXPECT_NE("", text[r]) << "page " << p << " row " << r << ":\n"
                                       << pages[p].joined();
        }
    }
}

// A header that wraps on every screen stays on the first page with the
// rows after it, and no row is lost.
TEST_F(ListingOnTerminal, LongFilespecKeepsItsHeaderOnTheFirstPage) {
    std::string sub;
    while (dir.filespec(sub + "/*.*").size() < 228) {
        sub += sub.empty() ? "deep" : "/deep";
        ASSERT_EQ(0, mkdir((dir.path + "/" + sub).c_str(), 0755));
    }
    make_numbered_files(60, sub);
    const std::string header = dir.header(sub + "/*.*");
    ASSERT_GE(cells(header), 228u);
    for (const int columns : {80, 40}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        ASSERT_TRUE(resized(columns, 25));
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        run_qv_at_shell({"/1", dir.argument() + "/" + sub});
        std::vector<TmuxScreen> pages;
        ASSERT_TRUE(read_every_page(columns, &pages));
        expect_every_entry_seen(pages, columns, 60, header);
        // The rule and the first row follow the header on that page.
        EXPECT_NE(std::string::npos, page_text(pages[0], columns).find("F001     TXT"));
    }
}

// A window resized at the first pause, narrower or wider, shorter or
// taller: the pages that follow are counted at the new size, and none of
// their rows scrolls away unseen.
TEST_F(ListingOnTerminal, ResizedAtAPauseLosesNoRow) {
    make_numbered_files(94);
    const struct {
        int columns, rows, new_columns, new_rows;
    } cases[] = {
        {80, 25, 40, 25},
        {40, 25, 80, 25},
        {80, 25, 80, 10},
        {40, 10, 60, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows) + " to " +
                     std::to_string(c.new_columns) + "x" + std::to_string(c.new_rows));
        ASSERT_TRUE(resized(c.columns, c.rows));
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        run_qv_at_shell({"/1", dir.argument()});
        ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
        std::vector<TmuxScreen> pages = {tmux.capture()};
        ASSERT_NE(std::string::npos, page_text(pages[0], c.columns).find(kPrompt));
        ASSERT_TRUE(resized(c.new_columns, c.new_rows));
        tmux.keys("x");
        ASSERT_TRUE(read_every_page(c.new_columns, &pages));
        // The first page as it was read, at the old width.
        pages[0].text = {page_text(pages[0], c.columns)};
        expect_every_entry_seen(pages, c.new_columns, 94, dir.header());
    }
}

// Ctrl-Z at a pause, the window made shorter while the shell has it, and
// fg: the screen shows the page's last lines that fit, ending with the
// prompt, and the pages that follow lose no row.
TEST_F(ListingOnTerminal, ShorterWhileStoppedShowsThePagesEnd) {
    make_numbered_files(94);
    run_qv_at_shell({"/1", dir.argument()});
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    std::vector<TmuxScreen> pages = {tmux.capture()};
    const std::vector<std::string>& page = pages[0].text;
    ASSERT_EQ(kPrompt, page[24]);
    tmux.keys("C-z");
    ASSERT_TRUE(shows("Stopped"));
    // The shell's words on a line of their own, below the prompt.
    const TmuxScreen stopped = tmux.capture();
    for (const std::string& row : stopped.text) {
        if (row.find("Stopped") != std::string::npos) {
            EXPECT_EQ(std::string::npos, row.find("<Press")) << stopped.joined();
        }
    }
    ASSERT_TRUE(resized(80, 12));
    tmux.run("fg; echo status=$?");
    ASSERT_TRUE(reading_key(tmux, kTimeoutMs));
    TmuxScreen again;
    for (int i = 0; i < 500; ++i) {
        again = tmux.capture();
        if (again.text.size() == 12 && again.text[11] == kPrompt && again.text[0] == page[13])
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(12u, again.text.size());
    for (int r = 0; r < 12; ++r) EXPECT_EQ(page[13 + r], again.text[r]) << "row " << r;
    pages.push_back(again);
    tmux.keys("x");
    ASSERT_TRUE(read_every_page(80, &pages));
    expect_every_entry_seen(pages, 80, 94, dir.header());
    // Each later page as long as the window.
    for (std::size_t p = 2; p + 1 < pages.size(); ++p) EXPECT_EQ(kPrompt, pages[p].text[11]);
}

// Two directories of 30 rows each: the pause counts on from the one to the
// other, so that every row of both is seen at a pause or at the end, and
// the shell's words stand on a clean line after the last summary.
TEST_F(ListingOnTerminal, TwoListingsLoseNoRowAcrossThePauses) {
    ASSERT_EQ(0, mkdir((dir.path + "/one").c_str(), 0755));
    ASSERT_EQ(0, mkdir((dir.path + "/two").c_str(), 0755));
    make_numbered_files(30, "one", 'A');
    make_numbered_files(30, "two", 'B');
    for (const int columns : {80, 40}) {
        SCOPED_TRACE(std::to_string(columns) + " columns");
        ASSERT_TRUE(resized(columns, 25));
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        run_qv_at_shell({"/1", dir.argument() + "/one", dir.argument() + "/two"});
        std::vector<TmuxScreen> pages;
        ASSERT_TRUE(read_every_page(columns, &pages));
        EXPECT_GE(pages.size(), 3u);  // a pause in each listing, and the end
        expect_every_entry_seen(pages, columns, 30, dir.header("one/*.*"), 'A');
        // The second header on whichever page it came.
        expect_every_entry_seen(pages, columns, 30, "", 'B');
        const std::string second = dir.header("two/*.*");
        EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](const TmuxScreen& s) {
            return page_text(s, columns).find(second) != std::string::npos;
        })) << second;
        ASSERT_TRUE(shows("status=0\n$\n"));
        const TmuxScreen end = tmux.capture();
        const auto status = std::find(end.text.begin(), end.text.end(), "status=0");
        ASSERT_NE(end.text.end(), status) << end.joined();
        ASSERT_NE(end.text.begin(), status) << end.joined();
        const std::string& above = *(status - 1);
        EXPECT_EQ("Free", above.substr(above.size() - std::min<std::size_t>(4, above.size())))
            << end.joined();
        EXPECT_EQ("$", *(status + 1)) << end.joined();
        const std::string text = page_text(end, columns);
        EXPECT_NE(std::string::npos, text.find("30 Files,  465 Used,  ")) << end.joined();
        EXPECT_EQ(std::string::npos, text.find("any key")) << end.joined();
    }
}

// The line end that puts the shell on a line of its own is no line of the
// listing, and the run's last line never brings a pause: where the last
// screenful is one line short of full, and where the summary fills it, the
// run ends after the summary without one. Either way the shell's first
// words stand alone below the summary.
TEST_F(ListingOnTerminal, TheShellFollowsTheSummaryOnALineOfItsOwn) {
    struct Case {
        std::vector<std::string> options;
        int columns, rows, files;
        std::size_t pauses;
        bool pause_at_summary;  // the last pause
    } cases[] = {
        // Four columns: the 3 lines of the header, 18 rows, the rule and
        // the summary make 23 of 24 lines.
        {{}, 80, 24, 70, 0, false},
        // One column: 3 + 19 + 2 = 24 of 25.
        {{"/1"}, 80, 25, 19, 0, false},
        // Two columns at 60: the top rule, each full row and the bottom
        // rule take two lines. A pause after row 8 (4 + 16 = 20), and from
        // then on one each 9 rows, before the row that would not fit, the
        // last before row 144: it and 6 rows, the half row, the rule and
        // the summary make 1 + 2 + 12 + 1 + 2 + 1 = 19 of 20.
        {{"/2"}, 60, 20, 301, 16, false},
        // 3 + 20 + 2 = 25 of 25: the summary fills the screen, and ends the run.
        {{"/1"}, 80, 25, 20, 0, false},
    };
    for (const Case& c : cases) {
        const std::string sub = "n" + std::to_string(c.files);
        SCOPED_TRACE(sub + " at " + std::to_string(c.columns) + "x" + std::to_string(c.rows));
        ASSERT_NO_FATAL_FAILURE(make_empty_files(c.files, sub));
        // The counts above are for a header of one line.
        ASSERT_LT(cells(dir.header(sub + "/*.*")), static_cast<std::size_t>(c.columns));
        ASSERT_TRUE(resized(c.columns, c.rows));
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        std::vector<std::string> args = c.options;
        args.push_back(dir.argument() + "/" + sub);
        run_qv_at_shell(args);
        std::vector<TmuxScreen> pages;
        ASSERT_TRUE(read_every_page(c.columns, &pages));
        EXPECT_EQ(c.pauses, pages.size() - 1);
        if (pages.size() > 1) {
            const std::string last = page_text(pages[pages.size() - 2], c.columns);
            EXPECT_EQ(c.pause_at_summary, last.find(" Free" + kPrompt) != std::string::npos)
                << pages[pages.size() - 2].joined();
        }
        ASSERT_TRUE(shows("status=0\n$\n"));
        const TmuxScreen end = tmux.capture();
        const auto status = std::find(end.text.begin(), end.text.end(), "status=0");
        ASSERT_NE(end.text.end(), status) << end.joined();
        ASSERT_NE(end.text.begin(), status) << end.joined();
        const std::string& summary = *(status - 1);
        EXPECT_EQ(0u, summary.find(std::to_string(c.files) + " Files,  0 Used,  0 Alloc,  "))
            << end.joined();
        EXPECT_EQ(" Free",
                  summary.substr(summary.size() - std::min<std::size_t>(5, summary.size())));
        EXPECT_EQ("$", *(status + 1)) << end.joined();
        EXPECT_EQ(std::string::npos, end.joined().find("any key")) << end.joined();
    }
}

}  // namespace
