// Signal handlers that leave the terminal as it was found. Only
// async-signal-safe calls in them: tcsetattr, write, signal, sigprocmask,
// raise, sigaction and _exit.
#include "platform/posix/signals.h"

#include <errno.h>
#include <unistd.h>

#include <initializer_list>

namespace {

const char kResetColor[] = "\x1b[0m";  // SGR 0: the terminal's own colours again

// The modes of the device opened on /dev/tty; null until then.
TerminalModes* volatile handled = nullptr;

void restore() {
    TerminalModes* m = handled;
    if (!m) return;
    if (m->changed) tcsetattr(m->fd, TCSANOW, &m->original);
    if (m->colored) {
        ssize_t ignored = write(m->fd, kResetColor, sizeof kResetColor - 1);
        (void)ignored;
        m->colored = 0;
    }
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void catch_signal(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT: restore, then die of the same signal so
// that the shell sees the status it expects.
void die_of(int sig) {
    restore();
    signal(sig, SIG_DFL);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);
}

// SIGTSTP: the shell gets the terminal as it was; after fg the read goes on
// in its own mode.
void stop_for(int sig) {
    const int saved_errno = errno;
    restore();
    signal(sig, SIG_DFL);
    unblock(sig);
    raise(sig);  // stops here until SIGCONT
    catch_signal(SIGTSTP, stop_for);
    TerminalModes* m = handled;
    if (m && m->changed) {
        tcsetattr(m->fd, TCSANOW, &m->active);
        m->resumed = 1;
    }
    errno = saved_errno;
}

}  // namespace

void restore_terminal_on_signals(TerminalModes* modes) {
    handled = modes;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // left ignored, as the parent wanted
        catch_signal(sig, sig == SIGTSTP ? stop_for : die_of);
    }
}
