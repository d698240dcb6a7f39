/*
 * Runs a shell inside a private tmux server so that tests can type at a real terminal and look at
 * what it painted. The constructor starts the server and learns the pane's terminal and the
 * shell's process id; until then the other methods have nothing to work on. Commands and keys go
 * in through tmux's send-keys, and the screen comes back through capture, which turns tmux's
 * escape sequences into rows of text with one colour character for each cell. Waiting is done by
 * polling against a deadline, on the screen, a file, the pane's title or the terminal's modes with
 * the program's state.
 */
#include "tmux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "process_support.h"

namespace {

// Runs argv with LC_ALL=C.UTF-8 (tmux reads the panes as UTF-8 then);
// its standard output and error, and the exit status in *status.
std::string run_tmux(const std::vector<std::string>& argv, int* status) {
    Launch launch;
    launch.new_session = false;
    launch.err = Stderr::WithOutput;
    launch.environment = {{"LC_ALL", "C.UTF-8"}};
    const ProcessResult run = run_program(argv, launch);
    if (status) *status = run.status;
    return run.output;
}

// The PC palette index of ANSI colour k (0-7): bits 0 and 2 swapped.
int pc_color(int k) { return ((k & 1) << 2) | (k & 2) | ((k >> 2) & 1); }

// One position on the captured screen. ch holds a whole UTF-8 sequence, so a cell can be several
// bytes but counts once in the colour strings.
struct Cell {
    std::string ch;
    int fg = -1;  // PC index, -1 default, -2 other
    int bg = -1;
};

// Folds the parameters of one colour sequence into the running colours, left to right. "0;93;40"
// first resets both, then 93 gives 8 + pc_color(3) = 14 and 40 gives background 0. Codes with no
// branch here, such as 1 for bold, change nothing.
void apply_sgr(const std::string& params, int* fg, int* bg) {
    std::vector<int> p;
    std::stringstream in(params);
    std::string item;
    while (std::getline(in, item, ';')) p.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
    // A sequence without parameters, ESC [ m, is a reset; the loop above yields no items for it,
    // so the 0 is put in here.
    if (p.empty()) p.push_back(0);
    for (std::size_t i = 0; i < p.size(); ++i) {
        const int v = p[i];
        if (v == 0) {
            *fg = *bg = -1;
        } else if (v >= 30 && v <= 37) {
            *fg = pc_color(v - 30);
        } else if (v >= 90 && v <= 97) {
            *fg = 8 + pc_color(v - 90);
        } else if (v == 39) {
            *fg = -1;
        } else if (v >= 40 && v <= 47) {
            *bg = pc_color(v - 40);
        } else if (v >= 100 && v <= 107) {
            *bg = 8 + pc_color(v - 100);
        } else if (v == 49) {
            *bg = -1;
        } else if (v == 38 || v == 48) {
            int* target = v == 38 ? fg : bg;
            // The bounds check keeps a cut-off sequence from reading past the end of p.
            if (i + 2 < p.size() && p[i + 1] == 5) {
                const int n = p[i + 2];
                *target = n < 8 ? pc_color(n) : n < 16 ? 8 + pc_color(n - 8) : -2;
                // Steps over the 5 and the palette index; otherwise the 31 in "38;5;31" would be
                // read again as a foreground code of its own.
                i += 2;
            } else if (i + 4 < p.size() && p[i + 1] == 2) {
                *target = -2;
                // The same for the 2 and the three colour components, which could also look like
                // codes.
                i += 4;
            }
        }
    }
}

// A hex digit stands for a foreground on an explicitly black background. A coloured foreground on
// the default background gives '?', as does a default foreground on black; foregrounds in the
// captured screen tells those apart.
char color_char(const Cell& c) {
    if (c.fg == -1 && c.bg == -1) return '-';
    if (c.fg >= 0 && c.bg == 0) return "0123456789ABCDEF"[c.fg];
    return '?';
}

// The fields of /proc/<pid>/stat after the command's name: [0] the state,
// [5] the terminal's foreground process group.
std::vector<std::string> process_stat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    std::vector<std::string> fields;
    // The name stands in parentheses and may itself hold spaces or a ')', so the fields are
    // counted from the last one.
    const std::size_t name_end = line.rfind(')');
    if (name_end == std::string::npos) return fields;
    std::istringstream rest(line.substr(name_end + 1));
    for (std::string field; rest >> field;) fields.push_back(field);
    return fields;
}

// Whether `terminal` is in the key read's mode; its local modes and VMIN in *seen.
bool in_key_read_mode(const std::string& terminal, std::string* seen) {
    // O_NOCTTY keeps the test from taking the pane's terminal as its controlling terminal.
    const int fd = open(terminal.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *seen = "cannot open " + terminal;
        return false;
    }
    struct termios mode {};
    const bool read = tcgetattr(fd, &mode) == 0;
    close(fd);
    if (!read) {
        *seen = "no modes for " + terminal;
        return false;
    }
    *seen = "lflag " + std::to_string(mode.c_lflag) + ", VMIN " + std::to_string(mode.c_cc[VMIN]);
    return (mode.c_lflag & (ICANON | ECHO)) == 0 && mode.c_cc[VMIN] == 1;
}

}  // namespace

std::string TmuxScreen::joined() const {
    std::string out;
    for (const std::string& row : text) out += row + "\n";
    return out;
}

TmuxSession::TmuxSession(int columns, int rows) {
    static std::atomic<int> counter{0};
    // A server of its own too (its socket in the scratch directory): tests
    // run in parallel, and killing one kills nothing else.
    name_ = "qvtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    char scratch[] = "/tmp/qvtmux-XXXXXX";
    if (!mkdtemp(scratch)) {
        error_ = "mkdtemp failed";
        return;
    }
    // Set only once the directory exists: the destructor takes an empty name to mean that there is
    // nothing to stop or remove.
    directory_ = scratch;
    {
        // The block closes the stream, so the configuration is written out before tmux reads it.
        std::ofstream conf(directory_ + "/tmux.conf");
        conf << "set -g status off\n";
    }
    int status = -1;
    // env -i gives the shell a fixed environment whatever the tests run in, and PS1 sets the "$ "
    // prompt that the wait below and clear_shell_screen look for.
    const std::string out =
        tmux({"-f", directory_ + "/tmux.conf", "new-session", "-d", "-s", name_, "-x",
              std::to_string(columns), "-y", std::to_string(rows), "-c", directory_,
              "env -i 'PS1=$ ' PATH=/usr/local/bin:/usr/bin:/bin TERM=screen sh -i"},
             &status);
    if (status != 0) {
        error_ = "tmux new-session failed: " + out;
        return;
    }
    std::istringstream pane(
        tmux({"display-message", "-p", "-t", name_, "#{pane_tty} #{pane_pid}"}));
    pane >> terminal_ >> shell_;
    started_ = true;
    if (!wait_for("$")) {
        error_ = "the shell in tmux did not start";
        started_ = false;
    }
}

TmuxSession::~TmuxSession() {
    if (directory_.empty()) return;
    // The server is reached through its socket in the scratch directory, so it must be stopped
    // before the directory goes.
    tmux({"kill-server"});
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::string TmuxSession::tmux(const std::vector<std::string>& args, int* status) {
    std::vector<std::string> argv = {"tmux", "-S", directory_ + "/socket"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_tmux(argv, status);
}

// Single quotes keep the shell from expanding anything inside. A quote in s closes the string,
// adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string TmuxSession::quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

void TmuxSession::write_script(const std::string& name, const std::vector<std::string>& argv,
                               const std::string& before) {
    const std::string path = directory_ + "/" + name;
    {
        std::ofstream script(path);
        // before goes in unquoted, as shell code. exec then replaces the shell with the program,
        // which so keeps the script's process id.
        script << "#!/bin/sh\n" << before << "\nexec";
        for (const std::string& a : argv) script << ' ' << quote(a);
        script << '\n';
    }
    chmod(path.c_str(), 0755);
}

// A file that cannot be opened reads as empty, which wait_for_line takes as not written yet.
std::string TmuxSession::read_file(const std::string& name) const {
    std::ifstream in(directory_ + "/" + name, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void TmuxSession::run(const std::string& command) {
    // -l types the text as it stands, even where it spells a key's name. Enter needs a call of its
    // own, since with -l it would be typed as a word.
    tmux({"send-keys", "-t", name_, "-l", command});
    tmux({"send-keys", "-t", name_, "Enter"});
}

void TmuxSession::keys(const std::string& names) { tmux({"send-keys", "-t", name_, names}); }

void TmuxSession::hang_up() { tmux({"kill-pane", "-t", name_}); }

void TmuxSession::resize(int columns, int rows) {
    tmux({"resize-window", "-t", name_, "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

// The group's id is the process id of its leader, normally the program that the shell started.
// Gives -1 when the shell's stat can no longer be read.
pid_t TmuxSession::foreground_pid() const {
    const std::vector<std::string> shell = process_stat(shell_);
    return shell.size() > 5 ? std::atoi(shell[5].c_str()) : -1;
}

// Tells whether tmux has taken in what was written to the pane before this call. Output is handled
// in order, so once the new title can be read back, everything ahead of it has been handled too.
// The number makes each mark new, so an earlier call's title cannot match.
bool TmuxSession::caught_up(int timeout_ms) {
    static std::atomic<int> marks{0};
    const std::string mark = "qvtest-mark-" + std::to_string(marks++);
    const std::string title =
        "\x1b]2;" + mark + "\x07";  // OSC 2: the pane's title, nothing painted
    const int fd = open(terminal_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool sent = write(fd, title.data(), title.size()) == static_cast<ssize_t>(title.size());
    close(fd);
    if (!sent) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (tmux({"display-message", "-p", "-t", name_, "#{pane_title}"}) == mark + "\n")
            return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

TmuxScreen TmuxSession::capture(bool with_history) {
    std::vector<std::string> args = {"capture-pane", "-p", "-e", "-t", name_};
    if (with_history) args.insert(args.end(), {"-S", "-"});
    const std::string raw = tmux(args);
    TmuxScreen screen;
    std::vector<Cell> row;
    // Kept across rows, because a colour set on one row holds on the next until another sequence
    // changes it.
    int fg = -1, bg = -1;
    // Closes a row without its trailing blanks, coloured ones included. text grows by bytes but
    // the two colour strings by cells: "é" adds two bytes to text and one character to each of
    // them.
    auto end_row = [&] {
        while (!row.empty() && row.back().ch == " ") row.pop_back();
        std::string text, colors, foregrounds;
        for (const Cell& c : row) {
            text += c.ch;
            colors += color_char(c);
            foregrounds += c.fg >= 0 ? "0123456789ABCDEF"[c.fg] : c.fg == -1 ? '-' : '?';
        }
        screen.text.push_back(text);
        screen.colors.push_back(colors);
        screen.foregrounds.push_back(foregrounds);
        row.clear();
    };
    for (std::size_t i = 0; i < raw.size();) {
        const auto c = static_cast<unsigned char>(raw[i]);
        if (c == '\n') {
            end_row();
            ++i;
        } else if (c == 0x1B && i + 1 < raw.size() && raw[i + 1] == '[') {
            // A sequence ends at its first byte from 0x40 to 0x7E; those ending in other than 'm'
            // are skipped. If the end is missing, j stops at raw.size() and the outer loop ends.
            std::size_t j = i + 2;
            while (j < raw.size() && !(raw[j] >= 0x40 && raw[j] <= 0x7E)) ++j;
            if (j < raw.size() && raw[j] == 'm') apply_sgr(raw.substr(i + 2, j - i - 2), &fg, &bg);
            i = j + 1;
        } else {
            // The first byte gives the length of the UTF-8 sequence: 0xE2, which starts a
            // box-drawing line, means three bytes.
            const std::size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            row.push_back(Cell{raw.substr(i, len), fg, bg});
            i += len;
        }
    }
    if (!row.empty()) end_row();
    return screen;
}

// Looks before checking the deadline, so even a timeout of 0 gets one look. Rows are joined by
// line feeds, so text that wraps onto a second row is not found.
bool TmuxSession::wait_for(const std::string& text, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (capture().joined().find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

::testing::AssertionResult screen_shows(TmuxSession& tmux, const std::string& text,
                                        int timeout_ms) {
    if (tmux.wait_for(text, timeout_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" not shown; the screen:\n"
                                         << tmux.capture().joined();
}

::testing::AssertionResult clear_shell_screen(TmuxSession& tmux, int timeout_ms) {
    tmux.run("printf '\\033[H\\033[2J'");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        const TmuxScreen s = tmux.capture();
        std::string rest;
        for (std::size_t r = 1; r < s.text.size(); ++r) rest += s.text[r];
        // The prompt is "$ ", but capture drops trailing blanks, so a lone "$" on the first row is
        // the fresh prompt.
        if (!s.text.empty() && s.text[0] == "$" && rest.empty())
            return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ::testing::AssertionFailure() << "the screen was not cleared:\n"
                                         << tmux.capture().joined();
}

::testing::AssertionResult reading_key(TmuxSession& tmux, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string seen;
    std::string state;
    for (;;) {
        // The mode before and after the program's state: it was asleep in it.
        if (in_key_read_mode(tmux.terminal(), &seen)) {
            const std::vector<std::string> stat = process_stat(tmux.foreground_pid());
            state = stat.empty() ? "gone" : stat[0];
            if (state == "S" && in_key_read_mode(tmux.terminal(), &seen))
                return ::testing::AssertionSuccess();
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ::testing::AssertionFailure()
           << "no key read: " << seen << ", program " << state << "; the screen:\n"
           << tmux.capture().joined();
}

std::string wait_for_line(const TmuxSession& tmux, const std::string& name, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const std::string content = tmux.read_file(name);
        // The line feed at the end shows that the line was written whole; a partial line is read
        // again. On a timeout the result is empty.
        if (!content.empty() && content.back() == '\n') return content;
        if (std::chrono::steady_clock::now() >= deadline) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void expect_line_modes(TmuxSession& tmux, int timeout_ms) {
    // A mark of its own each time: what an earlier call left on the screen
    // must not be taken for this one's.
    static std::atomic<int> calls{0};
    const std::string n = std::to_string(calls++);
    // The typed command shows "=$?" on the screen, so "=0" can appear only once echo has run. By
    // then stty has ended and its file is complete.
    tmux.run("stty -a > stty" + n + ".txt; echo stty" + n + "=$?");
    ASSERT_TRUE(screen_shows(tmux, "stty" + n + "=0", timeout_ms));
    const std::string stty = tmux.read_file("stty" + n + ".txt");
    // The leading space keeps "-icanon" from matching. Below, the spaces around echo also keep out
    // longer names such as echoe and echok.
    EXPECT_NE(std::string::npos, stty.find(" icanon")) << stty;
    EXPECT_EQ(std::string::npos, stty.find("-icanon")) << stty;
    EXPECT_NE(std::string::npos, stty.find(" echo ")) << stty;
    EXPECT_EQ(std::string::npos, stty.find("-echo ")) << stty;
}
