// The real program on a pseudo-terminal that the test opens and plays
// itself: what tmux cannot make, a terminal that nobody sized and one that
// answers the position query late.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "listing_files.h"
#include "process_support.h"
#include "tty_support.h"

namespace {

const std::string kPrompt = "<Press any key to continue>";
const std::string kAskPosition = "\x1b[6n";
const int kTimeoutMs = 30000;  // qv under the sanitizers, with the other tests running

// qv with a new pseudo-terminal as its controlling terminal and its
// standard input, output and error; TERM=xterm.
class PtyRun {
public:
    // A terminal of `columns` x `rows`; a new one has 0 x 0.
    PtyRun(int columns = 0, int rows = 0) : pty_(columns, rows) { found_ = pty_.modes(); }

    ~PtyRun() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    bool ready() const { return pty_.ready(); }

    // Starts qv on the terminal.
    void start(const std::vector<std::string>& args) { launch(args, false); }

    // As start(), but qv is a job of a shell's: the process that holds the
    // session waits for it in a process group of its own, in the terminal's
    // foreground, so that a stop stops it. The status is qv's.
    void start_as_job(const std::vector<std::string>& args) { launch(args, true); }

    // Sends `sig` to qv.
    void signal_qv(int sig) const {
        ASSERT_GT(qv_, 0);  // never to a whole group
        ASSERT_EQ(0, kill(qv_, sig));
    }

    // Whether `sig` is in qv's signal set `field` of /proc/<pid>/status
    // (SigBlk: held back, ShdPnd: sent and not yet taken).
    bool in_signal_set(const std::string& field, int sig) const {
        std::ifstream in("/proc/" + std::to_string(qv_) + "/status");
        for (std::string line; std::getline(in, line);) {
            if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
            const unsigned long long set =
                std::strtoull(line.c_str() + field.size() + 1, nullptr, 16);
            return (set >> (sig - 1)) & 1;
        }
        return false;
    }

    // Waits until qv's handler of `sig` runs: it holds the signal back. False after the timeout.
    bool handling(int sig) const {
        for (int i = 0; i < kTimeoutMs; ++i) {
            if (in_signal_set("SigBlk", sig)) return true;
            usleep(1000);
        }
        return false;
    }

    // Waits until qv reads a key, reading what it sends meanwhile: the
    // terminal in the key read's mode and qv asleep in it. False after the timeout.
    bool reading_key() {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            // The mode before and after the state: qv was asleep in it.
            if (in_key_read_mode() && state() == 'S' && in_key_read_mode()) {
                while (read_some(0)) {
                }
                return true;
            }
            read_some(1);
        }
        return false;
    }

    // Waits until qv is stopped. False after the timeout.
    bool stopped() const {
        for (int i = 0; i < kTimeoutMs / 10; ++i) {
            if (state() == 'T') return true;
            usleep(10000);
        }
        return false;
    }

    // Reads what qv sends until `text` has come (after what was read so
    // far), or qv has ended; answers the position query at once with
    // `answer` where it is not empty. False after the timeout.
    bool read_until(const std::string& text, const std::string& answer = "") {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
        const std::size_t from = output.size();
        while (std::chrono::steady_clock::now() < deadline) {
            if (!answer.empty() && !answered_ && output.find(kAskPosition) != std::string::npos) {
                type(answer);
                answered_ = true;
            }
            const bool over = ended();  // then all it sent has been read
            if (!text.empty() && output.find(text, from) != std::string::npos) return true;
            if (over) return text.empty();
            read_some(10);
        }
        return false;
    }

    // Types `pieces` as a slow terminal sends them, `gap_ms` apart, reading
    // what qv sends meanwhile.
    void type_slowly(const std::vector<std::string>& pieces, int gap_ms) {
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                const auto next =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(gap_ms);
                while (std::chrono::steady_clock::now() < next) read_some(1);
            }
            type(pieces[i]);
        }
    }

    // Waits for qv's end, reading all it sends; its status (128 + a signal).
    int wait() {
        read_until("");
        if (status_ < 0) {
            kill(pid_, SIGKILL);
            ended();
        }
        return status_;
    }

    void type(const std::string& bytes) {
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()),
                  write(pty_.master, bytes.data(), bytes.size()));
    }

    // What the terminal still holds for the next reader (the shell).
    std::string left_for_the_shell() { return ::left_for_the_shell(pty_.slave); }

    // Whether the terminal has the modes it had before qv.
    bool modes_as_found() const {
        struct termios now {};
        tcgetattr(pty_.slave, &now);
        return now.c_lflag == found_.c_lflag && now.c_iflag == found_.c_iflag &&
               now.c_oflag == found_.c_oflag && now.c_cc[VMIN] == found_.c_cc[VMIN];
    }

    std::string output;  // all qv sent, as the terminal received it

private:
    void launch(const std::vector<std::string>& args, bool as_job) {
        std::vector<std::string> argv = {QV_BINARY};
        argv.insert(argv.end(), args.begin(), args.end());
        Launch launch;
        launch.terminal = pty_.slave_name;
        launch.as_job = as_job;
        launch.environment = {{"TERM", "xterm"}};
        launch.unset = {"NO_COLOR"};
        launch.in_child = [] {
            const struct rlimit no_core = {0, 0};  // SIGQUIT dumps none
            return setrlimit(RLIMIT_CORE, &no_core) == 0 ? 0 : 126;
        };
        const Started started = start_program(argv, launch);
        pid_ = started.pid;
        qv_ = started.program;
        ASSERT_GT(pid_, 0);
        ASSERT_GT(qv_, 0);
    }

    // Reads what qv sent, waiting up to `wait_ms` for it; false when nothing came.
    bool read_some(int wait_ms) {
        struct pollfd p = {pty_.master, POLLIN, 0};
        if (poll(&p, 1, wait_ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(pty_.master, buffer, sizeof buffer);
        if (n <= 0) return false;
        output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    // The state letter of /proc/<pid>/stat ('S' asleep, 'T' stopped), or '?'.
    char state() const {
        std::ifstream stat("/proc/" + std::to_string(qv_) + "/stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t end = line.rfind(')');
        return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
    }

    // No lines, no echo, one byte enough: the mode of the key read.
    bool in_key_read_mode() const {
        struct termios now {};
        return tcgetattr(pty_.slave, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0 &&
               now.c_cc[VMIN] == 1;
    }

    bool ended() {
        int wstatus = 0;
        if (status_ >= 0) return true;
        if (waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        // What it sent last is still in the terminal.
        struct pollfd p = {pty_.master, POLLIN, 0};
        char buffer[4096];
        ssize_t n;
        while (poll(&p, 1, 0) > 0 && (n = read(pty_.master, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    PseudoTerminal pty_;
    struct termios found_ {};
    pid_t pid_ = -1;  // qv, or the process whose job it is
    pid_t qv_ = -1;
    int status_ = -1;
    bool answered_ = false;
};

// The tests' directory, of files made to fill a screenful or more.
class OnAPseudoTerminal : public ::testing::Test {
protected:
    // Adds empty files F1 to F`count`, of noon on 1 January 2020.
    void make_files(int count) {
        for (int i = 1; i <= count; ++i)
            dir.make_file("F" + std::to_string(i), 0, 2020, 1, 1, 12, 0, 0);
    }

    ExampleDirectory dir;
};

// A terminal of 0 x 0 counts as 80 x 25: 30 entries in four columns fit
// on the first screenful, and nothing waits for a key.
TEST_F(OnAPseudoTerminal, NoSizeCountsAs80By25) {
    make_files(24);
    PtyRun pty;
    ASSERT_TRUE(pty.ready());
    pty.start({dir.argument()});
    EXPECT_TRUE(pty.read_until("30 Files,  ", "\x1b[1;1R")) << pty.output;
    EXPECT_EQ(0, pty.wait()) << pty.output;
    EXPECT_EQ(std::string::npos, pty.output.find(kPrompt));
    // The frame is 80 columns wide: the rule of four cells.
    EXPECT_NE(std::string::npos, pty.output.find("───────────────────┬───────────────────┬"));
    EXPECT_TRUE(pty.modes_as_found());
}

// Ctrl-C at a pause while the answer to the position query is still to
// come: qv takes it before it gives the terminal back, so that it neither
// shows nor reaches the shell, and the shell's prompt gets a line of its own.
TEST_F(OnAPseudoTerminal, CtrlCAtAPauseTakesALateAnswerAndEndsTheLine) {
    make_files(30);
    PtyRun pty(80, 25);
    ASSERT_TRUE(pty.ready());
    pty.start({"/1", dir.argument()});
    // No answer within its wait: the pause comes first.
    ASSERT_TRUE(pty.read_until(kPrompt)) << pty.output;
    pty.type("\x03");
    pty.type("\x1b[5;1R");
    EXPECT_EQ(128 + SIGINT, pty.wait()) << pty.output;
    EXPECT_EQ("", pty.left_for_the_shell());
    EXPECT_TRUE(pty.modes_as_found());
    const std::string after = pty.output.substr(pty.output.rfind(kPrompt) + kPrompt.size());
    EXPECT_EQ(std::string::npos, after.find("[5;1R")) << after;  // not echoed either
    EXPECT_NE(std::string::npos, after.find("\x1b[0m")) << after;
    EXPECT_NE(std::string::npos, after.find('\n')) << after;
}

// A signal that comes while qv waits for the answer to its position query,
// just after the answer or just before it: the answer is taken before the
// terminal is given back, and nothing of it is left for the shell.
TEST_F(OnAPseudoTerminal, SignalsDuringThePositionQueryLeaveNoAnswer) {
    // A pause to come: the run cannot end before the signal.
    make_files(30);
    const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (const int sig : signals) {
        for (const bool answer_first : {true, false}) {
            SCOPED_TRACE(std::string(strsignal(sig)) +
                         (answer_first ? ", the answer first" : ", the answer after it"));
            PtyRun pty(80, 25);
            ASSERT_TRUE(pty.ready());
            pty.start({"/1", dir.argument()});
            ASSERT_TRUE(pty.read_until(kAskPosition)) << pty.output;
            if (answer_first) pty.type("\x1b[3;1R");
            pty.signal_qv(sig);
            if (!answer_first) pty.type("\x1b[3;1R");
            EXPECT_EQ(128 + sig, pty.wait()) << pty.output;
            EXPECT_EQ("", pty.left_for_the_shell());
            EXPECT_TRUE(pty.modes_as_found());
        }
    }
}

// Ctrl-Z during the query: the answer is taken before the stop gives the
// shell the terminal; after fg the run goes on to its pause and its end.
TEST_F(OnAPseudoTerminal, StopDuringThePositionQueryLeavesNoAnswer) {
    make_files(30);
    for (const bool answer_first : {true, false}) {
        SCOPED_TRACE(answer_first ? "the answer first" : "the answer after the signal");
        PtyRun pty(80, 25);
        ASSERT_TRUE(pty.ready());
        pty.start_as_job({"/1", dir.argument()});
        ASSERT_TRUE(pty.read_until(kAskPosition)) << pty.output;
        if (answer_first) pty.type("\x1b[3;1R");
        pty.signal_qv(SIGTSTP);
        if (!answer_first) pty.type("\x1b[3;1R");
        ASSERT_TRUE(pty.stopped());
        EXPECT_EQ("", pty.left_for_the_shell());
        EXPECT_TRUE(pty.modes_as_found());
        pty.signal_qv(SIGCONT);
        pty.type("x");  // for the pause
        EXPECT_EQ(0, pty.wait()) << pty.output;
        EXPECT_NE(std::string::npos, pty.output.find("36 Files,  ")) << pty.output;
        EXPECT_EQ("", pty.left_for_the_shell());
    }
}

// Ctrl-Z at a pause: the colours reset and the line ended, the shell's
// words start at column 0; after fg a key ends the pause.
TEST_F(OnAPseudoTerminal, StopAtAPauseEndsTheLine) {
    make_files(30);
    PtyRun pty(80, 25);
    ASSERT_TRUE(pty.ready());
    pty.start_as_job({"/1", dir.argument()});
    ASSERT_TRUE(pty.read_until(kPrompt, "\x1b[1;1R")) << pty.output;
    pty.signal_qv(SIGTSTP);
    ASSERT_TRUE(pty.stopped());
    ASSERT_TRUE(pty.read_until("\r\n")) << pty.output;
    // CR LF, and the CR the terminal's own modes add to a LF (ONLCR).
    EXPECT_EQ("\x1b[0m\r\r\n", pty.output.substr(pty.output.rfind(kPrompt) + kPrompt.size()));
    EXPECT_TRUE(pty.modes_as_found());
    pty.signal_qv(SIGCONT);
    ASSERT_TRUE(pty.read_until(kPrompt)) << pty.output;  // the page painted again
    pty.type("x");
    EXPECT_EQ(0, pty.wait()) << pty.output;
    EXPECT_TRUE(pty.modes_as_found());
}

// The number of times `text` occurs in `s`.
std::size_t count(const std::string& s, const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) ++n;
    return n;
}

// A terminal that sends its answer to the position query in pieces, slower
// than a key's bytes come, or sends it twice: no part of it is a key, so
// that each pause waits for its own, and none of it is left for the shell.
TEST_F(OnAPseudoTerminal, AnswerInPiecesOrTwiceIsNoKey) {
    make_files(60);
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        int gap_ms;
    } cases[] = {
        {"a byte every 150 ms", {"\x1b", "[", "2", "5", ";", "1", "R"}, 150},
        {"twice", {"\x1b[25;1R\x1b[25;1R"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyRun pty(80, 25);
        ASSERT_TRUE(pty.ready());
        pty.start({"/1", "/F", dir.argument() + "/F*.*"});
        ASSERT_TRUE(pty.read_until(kAskPosition)) << pty.output;
        pty.type_slowly(c.pieces, c.gap_ms);
        for (std::size_t pause = 1; pause <= 2; ++pause) {
            ASSERT_TRUE(pty.read_until(kPrompt)) << pty.output;
            ASSERT_TRUE(pty.reading_key()) << pty.output;
            ASSERT_EQ(pause, count(pty.output, kPrompt)) << pty.output;
            EXPECT_EQ(std::string::npos, pty.output.find("60 Files,  ")) << pty.output;
            pty.type("x");
        }
        EXPECT_EQ(0, pty.wait()) << pty.output;
        EXPECT_EQ(2u, count(pty.output, kPrompt)) << pty.output;
        EXPECT_NE(std::string::npos, pty.output.find("60 Files,  ")) << pty.output;
        EXPECT_EQ("", pty.left_for_the_shell());
        EXPECT_TRUE(pty.modes_as_found());
    }
}

// Two Ctrl-Z close together, the second while the first one's handler
// still waits for the answer to the position query: one stop, and after
// fg qv goes on to its pause in the key read's mode instead of stopping again.
TEST_F(OnAPseudoTerminal, TwoStopsCloseTogetherAreOneStop) {
    make_files(30);
    PtyRun pty(80, 25);
    ASSERT_TRUE(pty.ready());
    pty.start_as_job({"/1", dir.argument()});
    ASSERT_TRUE(pty.read_until(kAskPosition)) << pty.output;
    pty.signal_qv(SIGTSTP);
    ASSERT_TRUE(pty.handling(SIGTSTP));
    pty.signal_qv(SIGTSTP);
    // Held back: it came while the first one's handler runs.
    ASSERT_TRUE(pty.in_signal_set("ShdPnd", SIGTSTP));
    pty.type("\x1b[3;1R");
    ASSERT_TRUE(pty.stopped());
    EXPECT_TRUE(pty.modes_as_found());
    EXPECT_EQ("", pty.left_for_the_shell());
    pty.signal_qv(SIGCONT);
    ASSERT_TRUE(pty.reading_key()) << pty.output;
    // The page, painted again at the pause since the shell had the screen.
    EXPECT_EQ(2u, count(pty.output, kPrompt)) << pty.output;
    pty.type("x");
    EXPECT_EQ(0, pty.wait()) << pty.output;
    EXPECT_NE(std::string::npos, pty.output.find("36 Files,  ")) << pty.output;
    EXPECT_EQ("", pty.left_for_the_shell());
    EXPECT_TRUE(pty.modes_as_found());
}

}  // namespace
