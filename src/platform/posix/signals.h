#pragma once
// The signals that end or stop the program, on a terminal whose modes and
// colour it changes: whatever the way out, the terminal is left as found.

#include <signal.h>
#include <termios.h>

/// The terminal's state as the signal handlers see it; the device keeps it
/// up to date.
struct TerminalModes {
    int fd = -1;
    struct termios original {};         // as found
    struct termios active {};           // in force while `changed`
    volatile sig_atomic_t changed = 0;  // `active` is set, or may be
    volatile sig_atomic_t colored = 0;  // a colour was sent and not reset since
    volatile sig_atomic_t resumed = 0;  // stopped and continued: the shell wrote on the screen
    volatile sig_atomic_t resized = 0;  // the window changed its size (SIGWINCH)
    // The cursor, as last sent, stands after text on its line: the shell's
    // prompt would follow it there.
    volatile sig_atomic_t line_open = 0;
    // The answer to the position query is still to come, from the moment
    // the query is written until the monotonic clock reaches
    // `answer_deadline_ms` (set before the flag, and volatile so that it
    // stays before it); meanwhile `active` shows no input.
    volatile sig_atomic_t answer_due = 0;
    volatile long long answer_deadline_ms = 0;
    // The bytes the program read while the answer was due, the first
    // `answer_read_size` of them (each written before the size counts it):
    // a handler that takes the rest of the answer knows where it began.
    static constexpr int kAnswerReadCapacity = 64;
    volatile char answer_read[kAnswerReadCapacity] = {};
    volatile sig_atomic_t answer_read_size = 0;
};

/// From now on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
/// SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ and SIGPOLL wait for an
/// answer that is due, restore the terminal of `modes`, end an open line
/// and then end the program by the same signal; SIGTSTP waits for the
/// answer and restores the terminal before the stop, and after it sets
/// `active` again when `changed`, and `resumed`; SIGWINCH sets
/// `resized`. A signal the parent left ignored stays ignored. `modes` must
/// live for the rest of the run.
void restore_terminal_on_signals(TerminalModes* modes);

/// The monotonic clock in milliseconds. Async-signal-safe.
long long monotonic_ms();

/// When an answer to the position query is due, reads and drops the input
/// up to and with it (the bytes the program read of it already included),
/// or until its deadline; then it is due no more. Keys typed before it go
/// with it. The terminal of `modes` must be in a mode that shows no input.
/// Async-signal-safe.
void drain_position_answer(TerminalModes* modes);
