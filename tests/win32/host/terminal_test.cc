// qv.exe under wine on a real terminal (tmux at 80x25): wine's console
// draws the cells with their attributes (7 in the terminal's own colour),
// the pause waits for one keystroke, and Ctrl-C at a pause leaves the
// console usable and the shell's prompt on a line of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tmux.h"
#include "wine_support.h"

namespace {

const std::string kPrompt = "<Press any key to continue>";
const int kTimeoutMs = 30000;  // wine starting, with the other tests running

class WineTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux.started()) FAIL() << tmux.error();
        ASSERT_FALSE(qv_exe().empty()) << "QV_EXE is not set: run the tests through ctest";
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
    }

    // Starts qv.exe at the shell with `args`, through the build's wine-run,
    // with the screen cleared just before: wine's console on a terminal
    // takes its start for the top-left corner. Wine draws in the terminal's
    // character set, so the shell's locale is UTF-8.
    // F01.TXT to F60.TXT, of 1 to 60 bytes, written 2020-01-01 12:00:00.
    void make_sixty_files() {
        for (int i = 1; i <= 60; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%02d.TXT", i);
            dir.make_file(name, static_cast<unsigned long long>(i), 2020, 1, 1, 12, 0, 0);
        }
    }

    void start_qv(const std::vector<std::string>& args, const std::string& after = "") {
        std::vector<std::string> argv = {wine_run(), qv_exe()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string before = "LC_ALL=C.UTF-8; export LC_ALL";
        if (const char* zone = std::getenv("TZ"))
            before += "; TZ=" + TmuxSession::quote(zone) + "; export TZ";
        tmux.write_script("run", argv, before);
        tmux.run("printf '\\033[H\\033[2J'; ./run" + after);
    }

    ::testing::AssertionResult shows(const std::string& text) {
        return screen_shows(tmux, text, kTimeoutMs);
    }

    // Waits until the shell's prompt ends the last line on the screen; that
    // line's number in *row.
    ::testing::AssertionResult shell_prompt_back(std::size_t* row) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            const TmuxScreen s = tmux.capture();
            std::size_t last = s.text.size();
            while (last > 0 && s.text[last - 1].empty()) --last;
            if (last > 0 && s.text[last - 1].back() == '$') {
                *row = last - 1;
                return ::testing::AssertionSuccess();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << "no prompt; the screen:\n"
                                             << tmux.capture().joined();
    }

    DriveCFolder dir;
    TmuxSession tmux;
};

TEST_F(WineTerminal, TwoColumnsWithTheColourOfEachCell) {
    dir.make_file("BACKUP.ZIP", 104857, 1990, 10, 9, 17, 45, 10);
    dir.make_file("MAKE.CMD", 1234, 1990, 6, 30, 7, 7, 14);
    dir.make_file("NOTES", 0, 1991, 1, 2, 8, 0, 4);
    dir.make_file("REPORT.TXT", 12345, 1990, 3, 7, 14, 5, 32);
    dir.make_file("SETUP.EXE", 40960, 1990, 12, 24, 23, 59, 58);
    dir.make_dir("SRC", 1990, 2, 11, 9, 30, 0);
    ASSERT_TRUE(dir.attrib("+h", "NOTES"));
    ASSERT_TRUE(dir.attrib("+r", "SETUP.EXE"));
    const unsigned long long free_before = dir.available();
    start_qv({"/2", dir.dos()}, "; echo status=$?");
    ASSERT_TRUE(shows("status=0"));
    const unsigned long long free_after = dir.available();
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ("", s.text[0]);  // the header's leading newline
    const std::string header = "Vol: QV TEST   Filespec: " + dir.dos() + "\\*.*";
    EXPECT_EQ(header, s.text[1]);
    EXPECT_EQ(std::string(header.size(), 'B'), s.foregrounds[1]);
    struct Row {
        std::string text, colors;
    } rows[] = {
        {"───────────────────────────────────────┬───────────────────────────────────────", "7*79"},
        // Hidden and read-only entries are green, whatever their extension.
        {"BACKUP   ZIP 104857 10/09/1990 17:45:10│MAKE     CMD   1234 06/30/1990 07:07:14",
         "E*19 4*11 2*9 7 4*12 E*7 4*11 2*9"},
        {"NOTES             0 01/02/1991 08:00:04│REPORT   TXT  12345 03/07/1990 14:05:32",
         "2*12 E*7 4*11 2*9 7 F*12 E*7 4*11 2*9"},
        {"SETUP    EXE  40960 12/24/1990 23:59:58│SRC           <dir> 02/11/1990 09:30:00",
         "2*12 E*7 4*11 2*9 7 D*19 4*11 2*9"},
        {"───────────────────────────────────────┴───────────────────────────────────────", "7*79"},
    };
    for (std::size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ(rows[i].text, s.text[2 + i]) << "row " << 2 + i;
        EXPECT_EQ(wine_colors(rows[i].colors), s.foregrounds[2 + i]) << "row " << 2 + i;
    }
    // The summary with the drive's free space; the shell's prompt on a line
    // of its own below it.
    const std::string start = "6 Files,  159,396 Used,  ";
    const std::string& summary = s.text[7];
    ASSERT_EQ(start, summary.substr(0, start.size())) << summary;
    const std::size_t alloc = summary.find(" Alloc,  ");
    const std::size_t free = summary.rfind(" Free");
    ASSERT_NE(std::string::npos, alloc);
    ASSERT_EQ(summary.size() - 5, free) << summary;
    const std::size_t figure = alloc + 9;
    EXPECT_TRUE(
        free_figure_between(summary.substr(figure, free - figure), free_before, free_after));
    EXPECT_EQ(std::string(summary.size(), 'B'), s.foregrounds[7]);
    EXPECT_EQ("status=0", s.text[8]);
    EXPECT_EQ("--------", s.foregrounds[8]);
    expect_line_modes(tmux, kTimeoutMs);
}

// A name beginning with '.' is listed as any other: white, or green where
// its attribute hides it.
TEST_F(WineTerminal, DotNamesInTheColourOfTheirAttributes) {
    dir.make_file(".gitignore", 1, 2021, 6, 15, 13, 45, 30);
    dir.make_file(".env", 2, 2021, 6, 15, 13, 45, 30);
    dir.make_file("main.c", 4, 2021, 6, 15, 13, 45, 30);
    ASSERT_TRUE(dir.attrib("+h", ".env"));
    start_qv({"/1", dir.dos()}, "; echo status=$?");
    ASSERT_TRUE(shows("status=0"));
    const TmuxScreen s = tmux.capture();
    struct Row {
        std::string text, name_colors;
    } rows[] = {
        {"         env      2 06/15/2021 13:45:30 -H-A", "2*12"},
        {"         git      1 06/15/2021 13:45:30 ---A", "F*12"},
        {"main     c        4 06/15/2021 13:45:30 ---A", "F*12"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::size_t at = 0;
        while (at < s.text.size() && s.text[at] != row.text) ++at;
        ASSERT_LT(at, s.text.size()) << s.joined();
        EXPECT_EQ(wine_colors(row.name_colors), s.foregrounds[at].substr(0, 12));
    }
    EXPECT_NE(std::string::npos, s.joined().find("\n3 Files,  7 Used,  ")) << s.joined();
}

TEST_F(WineTerminal, SixtyEntriesPauseAndEachPauseTakesOneKey) {
    make_sixty_files();
    start_qv({"/1", "/F", dir.dos() + "\\F*.TXT"}, "; echo status=$?");
    // The prompt on the bottom row in the attribute cell's colour; above it
    // the header, the top rule and 22 entries.
    ASSERT_TRUE(shows(kPrompt));
    TmuxScreen s = tmux.capture();
    EXPECT_EQ("Vol: QV TEST   Filespec: " + dir.dos() + "\\F*.TXT", s.text[0]);
    EXPECT_EQ("F01      TXT      1 01/01/2020 12:00:00 ---A", s.text[2]);
    EXPECT_EQ("F22      TXT     22 01/01/2020 12:00:00 ---A", s.text[23]);
    EXPECT_EQ(kPrompt, s.text[24]);
    EXPECT_EQ(std::string(27, '5'), s.foregrounds[24]);
    EXPECT_EQ(std::string::npos, s.joined().find("F23"));
    // An arrow key, which the console reports with a scan code, ends this
    // pause only: the next one waits again.
    tmux.keys("Up");
    ASSERT_TRUE(shows("F46      TXT"));
    ASSERT_TRUE(shows(kPrompt));
    s = tmux.capture();
    EXPECT_EQ("F23      TXT     23 01/01/2020 12:00:00 ---A", s.text[0]);
    EXPECT_EQ("F46      TXT     46 01/01/2020 12:00:00 ---A", s.text[23]);
    EXPECT_EQ(kPrompt, s.text[24]);
    EXPECT_EQ(std::string::npos, s.joined().find("F47"));
    tmux.keys("x");
    ASSERT_TRUE(shows("status=0"));
    // The last 14 rows, the bottom rule and the summary with no further
    // pause; the shell goes on below.
    s = tmux.capture();
    EXPECT_EQ(std::string::npos, s.joined().find(kPrompt));
    EXPECT_EQ("F47      TXT     47 01/01/2020 12:00:00 ---A", s.text[7]);
    EXPECT_EQ("F60      TXT     60 01/01/2020 12:00:00 ---A", s.text[20]);
    EXPECT_EQ("─────────────────────────────────────────────", s.text[21]);
    EXPECT_EQ(0u, s.text[22].find("60 Files,  1,830 Used,  ")) << s.text[22];
    EXPECT_EQ("status=0", s.text[23]);
    expect_line_modes(tmux, kTimeoutMs);
}

// Standard output redirected in a console: the listing goes there as text
// (Windows line ends) in the console's output code page, 437 in wine's
// console here, so that `type` shows the frame; nothing is painted and
// nothing waits for a key.
TEST_F(WineTerminal, RedirectedOutputGetsTheListingAsText) {
    make_sixty_files();
    start_qv({"/1", "/F", dir.dos() + "\\F*.TXT"}, " > out.txt; echo status=$?");
    ASSERT_TRUE(shows("status=0"));
    const std::string screen = tmux.capture().joined();
    EXPECT_EQ(std::string::npos, screen.find("F01")) << screen;
    EXPECT_EQ(std::string::npos, screen.find(kPrompt)) << screen;
    const std::string text = tmux.read_file("out.txt");
    const std::string first = "Vol: QV TEST   Filespec: " + dir.dos() + "\\F*.TXT\r\n" +
                              std::string(45, '\xC4') + "\r\n" +  // ─ in code page 437
                              "F01      TXT      1 01/01/2020 12:00:00 ---A\r\n";
    EXPECT_EQ(first, text.substr(0, first.size()));
    EXPECT_NE(std::string::npos, text.find("F60      TXT     60 01/01/2020 12:00:00 ---A\r\n"));
    std::size_t lines = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(64u, lines);  // header, rule, 60 rows, rule, summary
}

// Redirected in a console whose output code page chcp changed: the listing
// in that code page, UTF-8 in 65001, '?' where a page lacks a glyph.
TEST_F(WineTerminal, RedirectedOutputIsInTheConsolesOutputCodePage) {
    dir.make_file("caf\xC3\xA9.txt", 5, 2020, 1, 1, 12, 0, 0);  // café.txt
    std::string qv = "Z:" + qv_exe();
    for (char& c : qv)
        if (c == '/') c = '\\';
    std::string utf8_rule;
    for (int i = 0; i < 45; ++i) utf8_rule += "\xE2\x94\x80";
    struct Case {
        std::string page;
        std::string rule;  // 45 of '─'
        std::string name;  // café
    } cases[] = {
        {"65001", utf8_rule, "caf\xC3\xA9"},
        {"850", std::string(45, '\xC4'), "caf\x82"},
        {"1252", std::string(45, '?'), "caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code page " + c.page);
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        const std::string out = "out" + c.page + ".txt";
        tmux.write_script("run",
                          {wine_run(), "cmd", "/c",
                           "chcp " + c.page + " > nul & " + qv + " /1 " + dir.dos() + " > " + out},
                          "LC_ALL=C.UTF-8; export LC_ALL");
        tmux.run("./run; echo status=$?");
        ASSERT_TRUE(shows("status=0"));
        const std::string text = tmux.read_file(out);
        EXPECT_NE(std::string::npos, text.find("\r\n" + c.rule + "\r\n")) << text;
        EXPECT_NE(std::string::npos, text.find("\r\n" + c.name + "     txt      5 ")) << text;
    }
}

// A console whose code page chcp set to 866 or 850: that is the page in
// force, so its cells show the names' own letters, and a redirected listing
// holds the names' bytes in it, with the frame's bytes of every page.
TEST_F(WineTerminal, ConsolesCodePageIsThePageInForce) {
    dir.make_file("ОТЧЁТ.ДОК", 1, 2020, 1, 1, 12, 0, 0);
    dir.make_file("readme.txt", 2, 2020, 1, 1, 12, 0, 0);
    dir.make_file("ÁPICE.TXT", 3, 2020, 1, 1, 12, 0, 0);
    dir.make_file("søn.txt", 4, 2020, 1, 1, 12, 0, 0);
    std::string qv = "Z:" + qv_exe();
    for (char& c : qv)
        if (c == '/') c = '\\';
    struct Case {
        std::string page;
        std::string cells;                    // the row of the four entries on the screen
        std::vector<std::string> redirected;  // the names in the text, as bytes
    } cases[] = {
        {"866",
         "?PICE    TXT      3│readme   txt      2│s?n      txt      4│ОТЧЁТ    ДОК      1",
         {"\x8E\x92\x97\xF0\x92    \x84\x8E\x8A      1 ", "s?n      txt      4 ",
          "?PICE    TXT      3 "}},
        {"850",
         "?????    ???      1│readme   txt      2│søn      txt      4│ÁPICE    TXT      3",
         {"?????    ???      1 ", "s\x9Bn      txt      4 ", "\xB5PICE    TXT      3 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("code page " + c.page);
        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        tmux.write_script(
            "run",
            {wine_run(), "cmd", "/c", "chcp " + c.page + " > nul & " + qv + " /4 " + dir.dos()},
            "LC_ALL=C.UTF-8; export LC_ALL");
        tmux.run("printf '\\033[H\\033[2J'; ./run; echo status=$?");
        ASSERT_TRUE(shows("status=0"));
        const TmuxScreen s = tmux.capture();
        std::size_t row = 0;
        while (row < s.text.size() && s.text[row].find("readme") == std::string::npos) ++row;
        ASSERT_TRUE(row > 0 && row + 1 < s.text.size()) << s.joined();
        EXPECT_EQ(c.cells, s.text[row]);
        EXPECT_EQ("───────────────────┬───────────────────┬───────────────────┬───────────────────",
                  s.text[row - 1]);
        EXPECT_EQ("───────────────────┴───────────────────┴───────────────────┴───────────────────",
                  s.text[row + 1]);

        ASSERT_TRUE(clear_shell_screen(tmux, kTimeoutMs));
        const std::string out = "out" + c.page + ".txt";
        tmux.write_script("run",
                          {wine_run(), "cmd", "/c",
                           "chcp " + c.page + " > nul & " + qv + " /1 " + dir.dos() + " > " + out},
                          "LC_ALL=C.UTF-8; export LC_ALL");
        tmux.run("./run; echo status=$?");
        ASSERT_TRUE(shows("status=0"));
        const std::string text = tmux.read_file(out);
        EXPECT_NE(std::string::npos, text.find("\r\n" + std::string(45, '\xC4') + "\r\n")) << text;
        for (const std::string& name : c.redirected)
            EXPECT_NE(std::string::npos, text.find("\r\n" + name)) << name << "\n" << text;
    }
}

TEST_F(WineTerminal, ControlCAtAPauseEndsItsLineAndLeavesTheConsoleUsable) {
    for (int i = 1; i <= 30; ++i) dir.make_file("F" + std::to_string(i), 0, 2020, 1, 1, 12, 0, 0);
    start_qv({"/1", dir.dos()});
    ASSERT_TRUE(shows(kPrompt));
    tmux.keys("C-c");
    // The shell's prompt on a line of its own, below the pause's, which stays whole.
    std::size_t prompt_row = 0;
    ASSERT_TRUE(shell_prompt_back(&prompt_row));
    const TmuxScreen back = tmux.capture();
    EXPECT_EQ("$", back.text[prompt_row]) << back.joined();
    ASSERT_GT(prompt_row, 0u);
    EXPECT_EQ(kPrompt, back.text[prompt_row - 1]) << back.joined();
    // The program ends as Windows ends it on Ctrl-C: STATUS_CONTROL_C_EXIT,
    // of which wine passes the low byte on.
    tmux.run("echo status=$?");
    ASSERT_TRUE(shows("status=58"));
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ(std::string::npos, s.joined().find("F30"));
    // In the terminal's own colours.
    for (std::size_t r = 0; r < s.text.size(); ++r) {
        if (s.text[r] == "status=58") {
            EXPECT_EQ("---------", s.foregrounds[r]);
        }
    }
    expect_line_modes(tmux, kTimeoutMs);
}

}  // namespace
