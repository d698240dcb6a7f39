// The real program on a pseudo-terminal that the test opens and plays
// itself: what tmux cannot make, a terminal that nobody sized and one that
// answers the position query late.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
        if (pid_ != 0) return;
        setsid();
        const int tty = open(slave_name_.c_str(), O_RDWR);  // the controlling terminal
        if (tty < 0 || ioctl(tty, TIOCSCTTY, 0) != 0) _exit(126);
        for (int fd = 0; fd <= 2; ++fd) dup2(tty, fd);
        if (tty > 2) close(tty);
        setenv("TERM", "xterm", 1);
        unsetenv("NO_COLOR");
        std::vector<char*> argv = {const_cast<char*>(QV_BINARY)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QV_BINARY, argv.data());
        _exit(127);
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

    int master_ = -1;
    int slave_ = -1;
    std::string slave_name_;
    struct termios found_ {};
    pid_t pid_ = -1;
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

}  // namespace
