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
    volatile sig_atomic_t resumed = 0;  // stopped and continued while `changed`
};

/// From now on SIGINT, SIGTERM, SIGHUP and SIGQUIT restore the terminal of
/// `modes` and then end the program by the same signal; SIGTSTP restores it
/// before the stop and, when `changed`, sets `active` again after it and sets
/// `resumed`. A signal the parent left ignored stays ignored. `modes` must
/// live for the rest of the run.
void restore_terminal_on_signals(TerminalModes* modes);
