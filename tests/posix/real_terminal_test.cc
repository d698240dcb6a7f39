// The console through the production screen device, driven by
// qv_console_driver: on a real terminal (tmux at 80x25) and with none.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process_support.h"
#include "support.h"
#include "tmux.h"

namespace {

const std::string kDriver = QV_CONSOLE_DRIVER;
const std::string kPrompt = "<Press any key to continue>";

// The contents of a file ("" when missing).
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

// Whether `sig` is in the signal set of /proc/<pid>/status `field` (SigIgn, SigCgt).
bool in_signal_set(const std::string& status, const std::string& field, int sig) {
    const std::size_t at = status.find("\n" + field + ":");
    if (at == std::string::npos) return false;
    const unsigned long long set =
        std::strtoull(status.c_str() + at + field.size() + 2, nullptr, 16);
    return (set >> (sig - 1)) & 1;
}

// The number of characters (cells) in UTF-8 text.
std::size_t cells(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// A driver script: the driver's path, then the commands.
std::vector<std::string> driver(std::vector<std::string> commands) {
    commands.insert(commands.begin(), kDriver);
    return commands;
}

class RealTerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tmux.started()) FAIL() << tmux.error();
    }

    // Runs `script` at the shell, which then reports the status.
    void run(const std::vector<std::string>& script, const std::string& redirect = "") {
        tmux.write_script("run", script);
        tmux.run("./run" + redirect + "; echo status=$?");
    }

    ::testing::AssertionResult shows(const std::string& text) { return screen_shows(tmux, text); }

    // Waits until the shell's prompt is the last line on the screen.
    ::testing::AssertionResult shell_prompt_back() {
        for (int i = 0; i < 500; ++i) {
            const TmuxScreen s = tmux.capture();
            std::size_t last = s.text.size();
            while (last > 0 && s.text[last - 1].empty()) --last;
            if (last > 0 && s.text[last - 1] == "$") return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return ::testing::AssertionFailure() << "no prompt; the screen:\n"
                                             << tmux.capture().joined();
    }

    // The line that `text` is on.
    int row_of(const std::string& text) {
        const TmuxScreen s = tmux.capture();
        for (std::size_t r = 0; r < s.text.size(); ++r)
            if (s.text[r].find(text) != std::string::npos) return static_cast<int>(r);
        return -1;
    }

    // Waits until the program reads a key; then whether `text` is still
    // absent: it waits for the key before it writes any more.
    ::testing::AssertionResult waits_for_key_without(const std::string& text) {
        ::testing::AssertionResult reading = reading_key(tmux);
        if (!reading) return reading;
        if (tmux.capture().joined().find(text) == std::string::npos)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "\"" << text << "\" shown; the screen:\n"
                                             << tmux.capture().joined();
    }

    TmuxSession tmux;
};

TEST_F(RealTerminalTest, ColouredTextAndGlyphsInTheirCells) {
    // The driver starts on row 1, below the command line, where the cursor is.
    run(driver({"color", "14", "text", "\\xC9\\xCD\\xCD\\xBB",
                "color", "3",  "text", " ab",
                "color", "15", "text", "\\x01\\x10\\x11\\xE1\\n",
                "color", "12", "text", "\\xB3\\xC4\\xDA\\xBF\\xC0\\xD9\\xC3\\xB4",
                "color", "2",  "text", " end"}));
    ASSERT_TRUE(shows("status=0"));
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ("$ ./run; echo status=$?", s.text[0]);
    EXPECT_EQ("╔══╗ ab☺►◄ß", s.text[1]);
    EXPECT_EQ(colors("yellow*4 cyan*3 bright_white*4"), s.colors[1]);
    // The shell's output starts a line of its own, in its own colours.
    EXPECT_EQ("│─┌┐└┘├┤ end", s.text[2]);
    EXPECT_EQ(colors("light_red*8 green*4"), s.colors[2]);
    EXPECT_EQ("status=0", s.text[3]);
    EXPECT_EQ(colors("default*8"), s.colors[3]);
}

TEST_F(RealTerminalTest, RightEdgeWrapsAndScrollsOnce) {
    const std::string line(80, '=');
    std::string to_bottom;
    for (int i = 0; i < 22; ++i) to_bottom += "\\n";
    // Row 1 onwards: 80 columns and a line end take one line, as on every
    // terminal; on the bottom row a full line scrolls once.
    run(driver({"text", line + "\\nright below" + to_bottom, "text", line, "text", "tail", "key"}));
    ASSERT_TRUE(shows("tail"));
    const TmuxScreen s = tmux.capture();
    ASSERT_EQ(25u, s.text.size());
    // One scroll: the command line is gone, the full line below is the wrap.
    EXPECT_EQ(line, s.text[0]);
    EXPECT_EQ("right below", s.text[1]);
    EXPECT_EQ("", s.text[2]);
    EXPECT_EQ("", s.text[22]);
    EXPECT_EQ(line, s.text[23]);
    EXPECT_EQ("tail", s.text[24]);
    tmux.keys("x");
    ASSERT_TRUE(shows("status=0"));
}

TEST_F(RealTerminalTest, PauseWaitsForOneKeyAnArrowIncluded) {
    run(driver({"mode", "page", "24", "text", "one", "row", "1", "text",
                "second line, after the first pause", "page", "24", "row", "1", "text",
                "third line, after the second pause"}));
    ASSERT_TRUE(shows(kPrompt));
    EXPECT_EQ(2, row_of(kPrompt));
    EXPECT_TRUE(waits_for_key_without("second line"));
    tmux.keys("Up");
    ASSERT_TRUE(shows("second line"));
    ASSERT_TRUE(shows(kPrompt));
    // Nothing of the arrow key is left for the second pause.
    EXPECT_TRUE(waits_for_key_without("third line"));
    EXPECT_EQ(3, row_of(kPrompt));
    tmux.keys("x");
    ASSERT_TRUE(shows("status=0"));
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ("second line, after the first pause", s.text[2]);
    EXPECT_EQ("third line, after the second pause", s.text[3]);
    EXPECT_EQ("status=0", s.text[4]);
}

// Every way out at a pause leaves the terminal's modes and colours as found,
// and the program dies of its signal.
TEST_F(RealTerminalTest, SignalAtAPauseRestoresTheTerminal) {
    struct Case {
        int sig;
        const char* keys;  // typed, or empty: sent with kill
    } cases[] = {
        {SIGINT, "C-c"}, {SIGQUIT, "C-\\"}, {SIGTERM, ""}, {SIGHUP, ""},    {SIGPIPE, ""},
        {SIGALRM, ""},   {SIGUSR1, ""},     {SIGUSR2, ""}, {SIGVTALRM, ""}, {SIGPROF, ""},
        {SIGXCPU, ""},   {SIGXFSZ, ""},     {SIGPOLL, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        ASSERT_TRUE(clear_shell_screen(tmux));
        tmux.write_script("run",
                          driver({"pid", "pid.txt", "color", "12", "text", "red", "mode", "page",
                                  "24", "row", "1", "text", "never shown"}),
                          "ulimit -c 0");
        tmux.run("./run");
        ASSERT_TRUE(shows(kPrompt));
        ASSERT_TRUE(reading_key(tmux));  // the signal comes in the key read's mode
        if (*c.keys) {
            tmux.keys(c.keys);
        } else {
            const pid_t pid = std::atoi(tmux.read_file("pid.txt").c_str());
            ASSERT_GT(pid, 1);
            ASSERT_EQ(0, kill(pid, c.sig));
        }
        // Typed only when the shell is back: a dying program could still read it.
        ASSERT_TRUE(shell_prompt_back());
        tmux.run("echo status=$?");
        const std::string status = "status=" + std::to_string(128 + c.sig);
        ASSERT_TRUE(shows(status));
        const TmuxScreen s = tmux.capture();
        const int row = row_of(status);
        const std::size_t at = s.text[row].find(status);
        EXPECT_EQ(colors("default*" + std::to_string(status.size())), s.colors[row].substr(at));
        EXPECT_EQ(std::string::npos, s.joined().find("never shown"));
        // What the shell says of the signal comes on a line of its own.
        EXPECT_EQ(kPrompt, s.text[row_of(kPrompt)]) << s.joined();
        expect_line_modes(tmux);
    }
}

// A fault (a crash, an abort) at a pause leaves the terminal's modes as they
// were before the run, and the program dies of it as it would without qv.
// The sanitizer build leaves faults to the sanitizer's own handlers.
TEST_F(RealTerminalTest, FaultAtAPauseRestoresTheTerminal) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer handles the faults here";
#endif
    const int faults[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};
    for (const int sig : faults) {
        SCOPED_TRACE(sig);
        ASSERT_TRUE(clear_shell_screen(tmux));
        tmux.run("stty -g > before.txt; echo saved=$?");
        ASSERT_TRUE(shows("saved=0"));
        tmux.write_script("run",
                          driver({"pid", "pid.txt", "color", "12", "text", "red", "mode", "page",
                                  "24", "row", "1", "text", "never shown"}),
                          "ulimit -c 0");
        tmux.run("./run");
        ASSERT_TRUE(shows(kPrompt));
        ASSERT_TRUE(reading_key(tmux));
        const pid_t pid = std::atoi(tmux.read_file("pid.txt").c_str());
        ASSERT_GT(pid, 1);
        // Caught, and not held back while the key is read.
        const std::string status = read_text("/proc/" + std::to_string(pid) + "/status");
        EXPECT_TRUE(in_signal_set(status, "SigCgt", sig)) << status;
        EXPECT_FALSE(in_signal_set(status, "SigBlk", sig)) << status;
        ASSERT_EQ(0, kill(pid, sig));
        ASSERT_TRUE(shell_prompt_back());
        tmux.run("echo status=$?; stty -g > after.txt; echo compared=$?");
        ASSERT_TRUE(shows("compared=0"));
        EXPECT_TRUE(shows("status=" + std::to_string(128 + sig)));
        EXPECT_EQ(tmux.read_file("before.txt"), tmux.read_file("after.txt"));
        EXPECT_EQ(std::string::npos, tmux.capture().joined().find("never shown"));
    }
}

// Signals the parent left ignored stay ignored, at a pause too; the others
// are caught.
TEST_F(RealTerminalTest, SignalsLeftIgnoredStayIgnored) {
    tmux.write_script("run",
                      driver({"mode", "page", "24", "text", "one", "row", "1", "text",
                              "a line after the pause, longer than the prompt"}),
                      "trap '' INT HUP TSTP PIPE USR1");
    tmux.run("./run; echo status=$?");
    ASSERT_TRUE(shows(kPrompt));
    ASSERT_TRUE(reading_key(tmux));
    const pid_t pid = tmux.foreground_pid();
    ASSERT_GT(pid, 1);
    const std::string status = read_text("/proc/" + std::to_string(pid) + "/status");
    struct Case {
        int sig;
        bool ignored;
    } cases[] = {
        {SIGINT, true},   {SIGHUP, true},   {SIGTSTP, true},   {SIGPIPE, true},
        {SIGUSR1, true},  {SIGTERM, false}, {SIGQUIT, false},  {SIGUSR2, false},
        {SIGALRM, false}, {SIGXFSZ, false}, {SIGWINCH, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        EXPECT_EQ(c.ignored, in_signal_set(status, "SigIgn", c.sig)) << status;
        EXPECT_EQ(!c.ignored, in_signal_set(status, "SigCgt", c.sig)) << status;
        if (c.ignored) {
            EXPECT_EQ(0, kill(pid, c.sig));
        }
    }
    // The pause goes on, and the key ends it.
    ASSERT_TRUE(reading_key(tmux));
    tmux.keys("x");
    ASSERT_TRUE(shows("status=0"));
    EXPECT_EQ(2, row_of("a line after the pause"));
}

// Ctrl-Z gives the shell the terminal as found; after fg the program goes on
// in its own modes and places its cursor anew, since the shell has written
// on the screen meanwhile.
TEST_F(RealTerminalTest, StopRestoresTheTerminalAndFgGoesOn) {
    const std::string after = "a line after the pause, longer than the prompt";
    struct Case {
        const char* name;
        std::vector<std::string> script;
        bool at_pause;                  // stopped by Ctrl-Z in a key read, else while painting
        std::vector<std::string> rows;  // how rows 1 on begin
    } cases[] = {
        // The prompt follows text and ends on the last column; after the
        // key it goes, and the line after the pause follows that text.
        {"at a pause",
         driver({"mode", "page", "24", "text", std::string(53, '='), "row", "0", "text", after}),
         true,
         {std::string(53, '=') + after.substr(0, 27), after.substr(27)}},
        {"while painting",
         driver({"text", "painted", "signal", std::to_string(SIGTSTP), "text", " and more"}),
         false,
         {"painted and more"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clear_shell_screen(tmux));
        tmux.write_script("run", c.script);
        tmux.run("./run");
        if (c.at_pause) {
            ASSERT_TRUE(shows(kPrompt));
            ASSERT_TRUE(reading_key(tmux));
            tmux.keys("C-z");
        }
        ASSERT_TRUE(shows("Stopped"));
        expect_line_modes(tmux);
        tmux.run("fg; echo status=$?");
        if (c.at_pause) {
            ASSERT_TRUE(reading_key(tmux));
            EXPECT_EQ(std::string(53, '=') + kPrompt, tmux.capture().text[1]);  // shown again
            tmux.keys("x");  // not echoed, and enough without Enter
        }
        ASSERT_TRUE(shows("status=0"));
        const TmuxScreen s = tmux.capture();
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(0u, s.text[1 + r].find(c.rows[r])) << s.joined();
        expect_line_modes(tmux);
    }
}

// With option C the screen is cleared and the listing starts at the top-left
// corner, although the two line ends went to standard output.
TEST_F(RealTerminalTest, ClearAndStandardOutputBesideTheScreen) {
    run(driver({"cli", "/C", "color", "11", "text", "\\nheader", "mode", "page", "24", "row", "1",
                "text", "a line after the pause, longer than the prompt"}));
    ASSERT_TRUE(shows(kPrompt));
    TmuxScreen s = tmux.capture();
    EXPECT_EQ("", s.text[0]);
    EXPECT_EQ("header", s.text[1]);
    EXPECT_EQ(colors("light_cyan*6"), s.colors[1]);
    EXPECT_EQ(kPrompt, s.text[2]);
    EXPECT_EQ(std::string::npos, s.joined().find("./run"));  // cleared
    EXPECT_TRUE(waits_for_key_without("a line after"));
    tmux.keys("Enter");
    ASSERT_TRUE(shows("status=0"));
    s = tmux.capture();
    EXPECT_EQ("a line after the pause, longer than the prompt", s.text[2]);
    EXPECT_EQ("status=0", s.text[3]);
}

// qv itself: the cleared screen is there before the message that follows it.
TEST_F(RealTerminalTest, ClearBeforeAMessage) {
    run({QV_BINARY, "/C", "C:\\.."});
    ASSERT_TRUE(shows("status=1"));
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ("", s.text[0]);
    EXPECT_EQ("", s.text[1]);
    EXPECT_EQ("Invalid path", s.text[2]);
    EXPECT_EQ("status=1", s.text[3]);
}

TEST_F(RealTerminalTest, ControlBytesInTextAreGlyphsAndDoNothing) {
    run(driver({"color", "2", "text", "kept\\n", "text",
                "\\x1b[2J\\x1b[1;1H\\x1b[31mX\\x9b"
                "2J\\x9b"
                "33m\\x07\\x08\\x09\\x0b\\x0c\\x0e\\x7f"
                "\\x1b]0;title\\x07\\x1bc"
                "end"}));
    ASSERT_TRUE(shows("status=0"));
    const TmuxScreen s = tmux.capture();
    EXPECT_EQ("kept", s.text[1]);
    const std::string glyphs = "←[2J←[1;1H←[31mX¢2J¢33m•◘○♂♀♫⌂←]0;title•←cend";
    EXPECT_EQ(glyphs, s.text[2]);
    EXPECT_EQ(std::string(cells(glyphs), '2'), s.colors[2]);
    EXPECT_EQ("status=0", s.text[3]);
}

// Painting a screenful and pausing costs a handful of writes.
TEST_F(RealTerminalTest, OutputGoesOutInLargeWrites) {
    ProcessResult probe = run_in_new_session("/usr/bin/strace", {"-o", "/dev/null", "true"});
    if (probe.status != 0) GTEST_SKIP() << "strace cannot trace here (ptrace not permitted?)";
    std::vector<std::string> script = {"/usr/bin/strace", "-f",    "-o",   "trace.txt", "-e",
                                       "trace=write",     kDriver, "mode", "page",      "3"};
    for (int r = 0; r < 23; ++r) {
        // Four cells of 19 columns between frame bars: 79 columns, as a listing row.
        for (int cell = 0; cell < 4; ++cell) {
            const std::string name = "FILE" + std::to_string(r * 4 + cell) + ".TXT";
            script.insert(script.end(), {"color", cell % 2 ? "14" : "11", "text",
                                         name + std::string(12 - name.size(), ' '), "color", "7",
                                         "text", "  1,234"});
            if (cell < 3) script.insert(script.end(), {"color", "3", "text", "\\xB3"});
        }
        script.insert(script.end(), {"row", "1"});
    }
    script.insert(script.end(), {"text", "  92 Files  113,528 Bytes Free", "row", "0"});
    // LeakSanitizer cannot stop the world under a tracer.
    tmux.write_script("run", script, "export ASAN_OPTIONS=detect_leaks=0");
    tmux.run("./run; echo status=$?");
    ASSERT_TRUE(shows(kPrompt));
    tmux.keys("x");
    ASSERT_TRUE(shows("status=0"));
    // The writes to the terminal: those on the descriptor that carries the
    // escape sequences (a sanitizer writes on others of its own).
    const std::string trace = tmux.read_file("trace.txt");
    struct Write {
        long fd;
        std::size_t bytes;
        bool escapes;
    };
    std::vector<Write> all;
    for (std::size_t at = trace.find("write("); at != std::string::npos;
         at = trace.find("write(", at + 1)) {
        const long fd = std::strtol(trace.c_str() + at + 6, nullptr, 10);
        const std::size_t line_end = trace.find('\n', at);
        const std::size_t result = trace.rfind("= ", line_end);  // strace pads before it
        if (result == std::string::npos || result < at) continue;
        const bool escapes = trace.compare(trace.find('"', at), 4, "\"\\33") == 0;
        all.push_back({fd, std::strtoul(trace.c_str() + result + 2, nullptr, 10), escapes});
    }
    long terminal = -1;
    for (const Write& w : all)
        if (w.escapes) terminal = w.fd;
    int writes = 0;
    std::size_t bytes = 0;
    for (const Write& w : all) {
        if (w.fd != terminal) continue;
        ++writes;
        bytes += w.bytes;
    }
    // The position query, the screenful before the pause, the rest at the end.
    EXPECT_LE(writes, 4) << trace;
    EXPECT_GT(bytes, 23u * 4 * 20);
    RecordProperty("writes", writes);
    RecordProperty("bytes", static_cast<int>(bytes));
    std::printf("write calls: %d, bytes: %zu\n", writes, bytes);
}

// With no terminal the in-memory screen is the screen: its rows come out on
// standard output as plain text, and nothing waits for a key.
TEST(NoTerminal, PaintedRowsGoToStandardOutputAsText) {
    ProcessResult r = run_in_new_session(
        kDriver, {"mode", "color", "14", "text", "\\nhead \\xC9\\xCD\\xBB \\x1b[31m\\x9b\\x07   ",
                  "row", "1", "key", "page", "65534", "color", "12", "text", "last", "row", "1",
                  "text", "after the pause, longer than the prompt"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(
        "head ╔═╗ ←[31m¢•\n"
        "last\n"
        "after the pause, longer than the prompt\n",
        r.output);
    EXPECT_EQ(std::string::npos, r.output.find('\x1b'));
}

}  // namespace
