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

// The faults a program's own fault raises: never held back (a fault while
// held kills at once), and left to a sanitizer's handlers where it has any.
const int kFaults[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS, SIGTRAP};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerHandlesFaults = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerHandlesFaults = true;
#else
constexpr bool kSanitizerHandlesFaults = false;
#endif
#else
constexpr bool kSanitizerHandlesFaults = false;
#endif

// The fault handler's own stack: a stack overflow leaves none to run on.
alignas(16) char fault_stack[64 * 1024];

// What the device opened on /dev/tty keeps for the handlers; null until then.
SignalView* volatile handled = nullptr;

void send(int fd, const char* text, std::size_t size) {
    ssize_t ignored = write(fd, text, size);
    (void)ignored;
}

// The terminal as found; with `end_line`, the shell's prompt on a line of its own.
void restore(bool end_line) {
    SignalView* view = handled;
    if (!view) return;
    view->drain_answer();
    if (view->changed) tcsetattr(view->fd, TCSANOW, &view->original);
    if (view->colored) {
        send(view->fd, kResetColor, sizeof kResetColor - 1);
        view->colored = 0;
    }
    if (end_line && view->line_open) {
        send(view->fd, kNextLine, sizeof kNextLine - 1);
        view->line_open = 0;
    }
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The signals that end or stop the program.
sigset_t ending_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kFatal) sigaddset(&set, sig);
    sigaddset(&set, SIGTSTP);
    return set;
}

// Every handled signal waits while a handler restores the terminal.
void catch_signal(int sig, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = ending_signals();
    sigaction(sig, &action, nullptr);
}

// Restore, then die of the same signal by its default action, so that the
// shell sees the status it expects (128 + its number) and a fault its core.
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
    raise(sig);    // still held back: one that came during the handler is this stop
    unblock(sig);  // stops here until SIGCONT
    catch_signal(SIGTSTP, stop_for);
    SignalView* view = handled;
    if (view) {
        if (view->changed) tcsetattr(view->fd, TCSANOW, &view->active);
        view->note_resume();
        // A stopped job is sent no SIGWINCH: the window may have another size.
        view->note_resize();
    }
    errno = saved_errno;
}

// SIGWINCH: noted only; the device asks the size again when it next needs it.
void note_resize(int) {
    SignalView* view = handled;
    if (view) view->note_resize();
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

void SignalView::expect_answer(long long deadline_ms) {
    answer_read_size_ = 0;
    answer_deadline_ms_ = deadline_ms;
    answer_due_ = 1;
}

void SignalView::note_byte_read(char byte) {
    const int n = answer_read_size_;
    if (!answer_due_ || n >= kAnswerReadCapacity) return;
    answer_read_[n] = byte;
    answer_read_size_ = n + 1;
}

void SignalView::drain_answer() {
    if (!answer_due_) return;
    // The last bytes read, enough for the longest answer and what the
    // program read before it.
    char tail[kAnswerReadCapacity + kMaxKeystroke];
    std::size_t size = 0;
    const int read_before = answer_read_size_;
    for (int i = 0; i < read_before && i < kAnswerReadCapacity; ++i) tail[size++] = answer_read_[i];
    std::size_t at = 0;
    while (find_cursor_report(tail, size, &at).length <= 0) {
        const long long left = answer_deadline_ms_ - monotonic_ms();
        if (left <= 0) break;
        struct pollfd p = {fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char byte;
        const ssize_t n = read(fd, &byte, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n != 1) break;
        if (size == sizeof tail) {
            for (std::size_t i = 1; i < size; ++i) tail[i - 1] = tail[i];
            --size;
        }
        tail[size++] = byte;
    }
    answer_due_ = 0;
}

bool SignalView::resumed_since(sig_atomic_t* seen) const {
    const sig_atomic_t now = resumes_;
    if (now == *seen) return false;
    *seen = now;
    return true;
}

bool SignalView::take_resize() {
    if (!resized_) return false;
    resized_ = 0;
    return true;
}

HandledSignalsHeld::HandledSignalsHeld() {
    sigset_t set = ending_signals();
    sigaddset(&set, SIGWINCH);
    sigprocmask(SIG_BLOCK, &set, &saved_);
}

HandledSignalsHeld::~HandledSignalsHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

void restore_terminal_on_signals(SignalView* view) {
    handled = view;
    for (int sig : kFatal)
        if (!left_ignored(sig)) catch_signal(sig, die_of);
    if (!left_ignored(SIGTSTP)) catch_signal(SIGTSTP, stop_for);
    if (!kSanitizerHandlesFaults) {
        stack_t stack{};
        stack.ss_sp = fault_stack;
        stack.ss_size = sizeof fault_stack;
        const bool own_stack = sigaltstack(&stack, nullptr) == 0;
        for (int sig : kFaults)
            if (!left_ignored(sig))
                catch_signal(sig, die_of, (own_stack ? SA_ONSTACK : 0) | SA_RESETHAND);
    }
    // The key read and the writes go on through it.
    if (!left_ignored(SIGWINCH)) catch_signal(SIGWINCH, note_resize, SA_RESTART);
}
