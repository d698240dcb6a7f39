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
    PtyRun(int columns = 0, int rows = 0) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_name_ = ptsname(master_);
        // Held open, so that what qv leaves in the terminal can be read after it.
        slave_ = open(slave_name_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        struct winsize size {};
        size.ws_col = static_cast<unsigned short>(columns);
        size.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &size);
        tcgetattr(slave_, &found_);
    }

    ~PtyRun() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }

    bool ready() const { return slave_ >= 0; }

    void start(const std::vector<std::string>& args) {
        pid_ = fork();
        if (pid_ != 0) {
            qv_ = pid_;
            return;
        }
        setsid();
        const int tty = open(slave_name_.c_str(), O_RDWR);  // the controlling terminal
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
        for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
        if (tty > 2) close(tty);
        exec_qv(args);
    }

    // As start(), but qv is a job of a shell's: the process that holds the
    // session waits for it in a process group of its own, in the terminal's
    // foreground, so that a stop stops it. The status is qv's.
    void start_as_job(const std::vector<std::string>& args) {
        int ends[2];
        ASSERT_EQ(0, pipe(ends));
        pid_ = fork();
        if (pid_ != 0) {
            close(ends[1]);
            ASSERT_EQ(static_cast<ssize_t>(sizeof qv_), read(ends[0], &qv_, sizeof qv_));
            close(ends[0]);
            return;
        }
        setsid();
        const int tty = open(slave_name_.c_str(), O_RDWR);
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
        int go[2];
        if (pipe(go) != 0) _exit(126);
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            char byte;
            if (read(go[0], &byte, 1) != 1) _exit(126);  // in the foreground
            for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
            if (tty > 2) close(tty);
            exec_qv(args);
        }
        setpgid(job, job);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(tty, job);
        if (write(go[1], "x", 1) != 1 || write(ends[1], &job, sizeof job) != sizeof job) _exit(126);
        int wstatus = 0;
        while (waitpid(job, &wstatus, WUNTRACED) == job && WIFSTOPPED(wstatus)) {
        }
        _exit(WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus));
    }

    // Sends `sig` to qv.
    void signal_qv(int sig) const { ASSERT_EQ(0, kill(qv_, sig)); }

    // Waits until qv is stopped. False after the timeout.
    bool stopped() const {
        for (int i = 0; i < kTimeoutMs / 10; ++i) {
            std::ifstream stat("/proc/" + std::to_string(qv_) + "/stat");
            std::string line;
            std::getline(stat, line);
            const std::size_t end = line.rfind(')');
            if (end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'T')
                return true;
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
            struct pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                char buffer[4096];
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
            }
        }
        return false;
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
        ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(master_, bytes.data(), bytes.size()));
    }

    // What the terminal still holds for the next reader (the shell).
    std::string left_for_the_shell() { return ::left_for_the_shell(slave_); }

    // Whether the terminal has the modes it had before qv.
    bool modes_as_found() const {
        struct termios now {};
        tcgetattr(slave_, &now);
        return now.c_lflag == found_.c_lflag && now.c_iflag == found_.c_iflag &&
               now.c_oflag == found_.c_oflag && now.c_cc[VMIN] == found_.c_cc[VMIN];
    }

    std::string output;  // all qv sent, as the terminal received it

private:
    bool ended() {
        int wstatus = 0;
        if (status_ >= 0) return true;
        if (waitpid(pid_, &wstatus, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        // What it sent last is still in the terminal.
        struct pollfd p = {master_, POLLIN, 0};
        char buffer[4096];
        ssize_t n;
        while (poll(&p, 1, 0) > 0 && (n = read(master_, buffer, sizeof buffer)) > 0)
            output.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    [[noreturn]] static void exec_qv(const std::vector<std::string>& args) {
        setenv("TERM", "xterm", 1);
        unsetenv("NO_COLOR");
        const struct rlimit no_core = {0, 0};  // SIGQUIT dumps none
        setrlimit(RLIMIT_CORE, &no_core);
        std::vector<char*> argv = {const_cast<char*>(QV_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QV_BINARY, argv.data());
        _exit(127);
    }

    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
    struct termios found_ {};
    pid_t pid_ = -1;  // qv, or the process whose job it is
    pid_t qv_ = -1;
    int status_ = -1;
    bool answered_ = false;
};

// A terminal of 0 x 0 counts as 80 x 25: 30 entries in four columns fit
// on the first screenful, and nothing waits for a key.
TEST(OnAPseudoTerminal, NoSizeCountsAs80By25) {
    ExampleDirectory dir;
    for (int i = 1; i <= 24; ++i) dir.make_file("F" + std::to_string(i), 0, 2020, 1, 1, 12, 0, 0);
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
TEST(OnAPseudoTerminal, CtrlCAtAPauseTakesALateAnswerAndEndsTheLine) {
    ExampleDirectory dir;
    for (int i = 1; i <= 30; ++i) dir.make_file("F" + std::to_string(i), 0, 2020, 1, 1, 12, 0, 0);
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
TEST(OnAPseudoTerminal, SignalsDuringThePositionQueryLeaveNoAnswer) {
    ExampleDirectory dir;
    // A pause to come: the run cannot end before the signal.
    for (int i = 1; i <= 30; ++i) dir.make_file("F" + std::to_string(i), 0, 2020, 1, 1, 12, 0, 0);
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
TEST(OnAPseudoTerminal, StopDuringThePositionQueryLeavesNoAnswer) {
    ExampleDirectory dir;
    for (int i = 1; i <= 30; ++i) dir.make_file("F" + std::to_string(i), 0, 2020, 1, 1, 12, 0, 0);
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
TEST(OnAPseudoTerminal, StopAtAPauseEndsTheLine) {
    ExampleDirectory dir;
    for (int i = 1; i <= 30; ++i) dir.make_file("F" + std::to_string(i), 0, 2020, 1, 1, 12, 0, 0);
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

}  // namespace
