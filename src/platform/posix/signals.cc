// Signal handlers that leave the terminal as it was found. Only
// async-signal-safe calls in them: tcsetattr, write, read, poll,
// clock_gettime, signal, sigprocmask, raise, sigaction and _exit.
#include "platform/posix/signals.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>

#include "platform/posix/escapes.h"
#include "platform/posix/keys.h"

namespace {

// The signals whose default action ends the program and that can be caught.
const int kFatal[] = {
    SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGPIPE, SIGALRM,
    SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
};

// The modes of the device opened on /dev/tty; null until then.
TerminalModes* volatile handled = nullptr;

void send(int fd, const char* text, std::size_t size) {
    ssize_t ignored = write(fd, text, size);
    (void)ignored;
}

// The terminal as found; with `end_line`, the shell's prompt on a line of its own.
void restore(bool end_line) {
    TerminalModes* m = handled;
    if (!m) return;
    drain_position_answer(m);
    if (m->changed) tcsetattr(m->fd, TCSANOW, &m->original);
    if (m->colored) {
        send(m->fd, kResetColor, sizeof kResetColor - 1);
        m->colored = 0;
    }
    if (end_line && m->line_open) {
        send(m->fd, kNextLine, sizeof kNextLine - 1);
        m->line_open = 0;
    }
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Every handled signal waits while a handler restores the terminal.
void catch_signal(int sig, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    for (int other : kFatal) sigaddset(&action.sa_mask, other);
    sigaddset(&action.sa_mask, SIGTSTP);
    sigaction(sig, &action, nullptr);
}

// Restore, then die of the same signal so that the shell sees the status
// it expects (128 + the signal's number).
void die_of(int sig) {
    restore(true);
    signal(sig, SIG_DFL);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);
}

// SIGTSTP: the shell gets the terminal as it was, its "Stopped" and prompt
// on a line of their own; after fg the read goes on in its own mode.
// Without SA_RESTART: the read it interrupts comes back, so that the device
// can paint its screen again.
void stop_for(int sig) {
    const int saved_errno = errno;
    restore(true);
    signal(sig, SIG_DFL);
    unblock(sig);
    raise(sig);  // stops here until SIGCONT
    catch_signal(SIGTSTP, stop_for);
    TerminalModes* m = handled;
    if (m) {
        if (m->changed) tcsetattr(m->fd, TCSANOW, &m->active);
        m->resumed = 1;
        // A stopped job is sent no SIGWINCH: the window may have another size.
        m->resized = 1;
    }
    errno = saved_errno;
}

// SIGWINCH: noted only; the device asks the size again when it next needs it.
void note_resize(int) {
    TerminalModes* m = handled;
    if (m) m->resized = 1;
}

bool left_ignored(int sig) {
    struct sigaction old {};
    sigaction(sig, nullptr, &old);
    return old.sa_handler == SIG_IGN;
}

}  // namespace

long long monotonic_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

void drain_position_answer(TerminalModes* m) {
    if (!m->answer_due) return;
    // The last bytes read, enough for the longest answer and what the
    // program read before it.
    char tail[TerminalModes::kAnswerReadCapacity + kMaxKeystroke];
    std::size_t size = 0;
    const int read_before = m->answer_read_size;
    for (int i = 0; i < read_before && i < TerminalModes::kAnswerReadCapacity; ++i)
        tail[size++] = m->answer_read[i];
    std::size_t at = 0;
    while (find_cursor_report(tail, size, &at).length <= 0) {
        const long long left = m->answer_deadline_ms - monotonic_ms();
        if (left <= 0) break;
        struct pollfd p = {m->fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char byte;
        const ssize_t n = read(m->fd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) break;
        if (size == sizeof tail) {
            for (std::size_t i = 1; i < size; ++i) tail[i - 1] = tail[i];
            --size;
        }
        tail[size++] = byte;
    }
    m->answer_due = 0;
}

void restore_terminal_on_signals(TerminalModes* modes) {
    handled = modes;
    for (int sig : kFatal)
        if (!left_ignored(sig)) catch_signal(sig, die_of);
    if (!left_ignored(SIGTSTP)) catch_signal(SIGTSTP, stop_for);
    // The key read and the writes go on through it.
    if (!left_ignored(SIGWINCH)) catch_signal(SIGWINCH, note_resize, SA_RESTART);
}
