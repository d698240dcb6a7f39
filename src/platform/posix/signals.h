#pragma once
// The signals that end or stop the program, on a terminal whose modes and
// colour it changes: whatever the way out, the terminal is left as found.

#include <signal.h>
#include <termios.h>

/// The terminal as the signal handlers see it: the device keeps it up to
/// date, and the handlers give the terminal back from it and note there
/// that the program was continued or the window resized. All of it may be
/// read or written by a handler at any moment.
class SignalView {
public:
    int fd = -1;
    struct termios original {};         // as found
    struct termios active {};           // in force while `changed`
    volatile sig_atomic_t changed = 0;  // `active` is set, or may be
    volatile sig_atomic_t colored = 0;  // a colour was sent and not reset since
    // The cursor, as last sent, stands after text on its line: the shell's
    // prompt would follow it there.
    volatile sig_atomic_t line_open = 0;

    /// The position query is being written: its answer is due until the
    /// monotonic clock reaches `deadline_ms`, and meanwhile `active` shows
    /// no input.
    void expect_answer(long long deadline_ms);
    /// The answer to the position query is still to come.
    bool answer_due() const { return answer_due_ != 0; }
    /// The answer is in, or is waited for no more.
    void end_answer_wait() { answer_due_ = 0; }
    /// Until then the answer, or a second one, may still come.
    long long answer_deadline_ms() const { return answer_deadline_ms_; }
    /// A byte the program read from the terminal. While the answer is due
    /// it is kept: a handler that takes the rest of the answer knows where
    /// it began.
    void note_byte_read(char byte);
    /// When the answer is due, reads and drops the input up to and with it
    /// (the bytes the program read of it included), or until its deadline;
    /// then it is due no more. Keys typed before it go with it. `active`
    /// must show no input. Async-signal-safe.
    void drain_answer();

    /// The program was continued after a stop: the shell wrote on the screen.
    void note_resume() { resumes_ = resumes_ + 1; }
    /// Whether the program was continued since `*seen` was last brought up
    /// to date by this call (from 0); each reader keeps its own.
    bool resumed_since(sig_atomic_t* seen) const;
    /// The window may have another size.
    void note_resize() { resized_ = 1; }
    /// Whether the window may have another size since this was last true.
    bool take_resize();

private:
    static constexpr int kAnswerReadCapacity = 64;

    volatile sig_atomic_t answer_due_ = 0;
    // Set before the flag above, and volatile so that it stays before it.
    volatile long long answer_deadline_ms_ = 0;
    // The first `answer_read_size_` bytes read while the answer was due
    // (each written before the size counts it).
    volatile char answer_read_[kAnswerReadCapacity] = {};
    volatile sig_atomic_t answer_read_size_ = 0;
    volatile sig_atomic_t resumes_ = 0;  // stops the program came back from
    volatile sig_atomic_t resized_ = 0;
};

/// From now on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
/// SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ and SIGPOLL wait for an
/// answer that is due, restore the terminal of `view`, end an open line
/// and then end the program by the same signal; so do the faults SIGSEGV,
/// SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGSYS and SIGTRAP, on a stack of their
/// own, by their default action (where AddressSanitizer runs, its handlers
/// keep them); SIGTSTP waits for the answer and restores the terminal
/// before the stop (a second SIGTSTP that comes meanwhile is the same stop),
/// and after it sets `active` again when `changed`, and notes the resume and
/// a resize; SIGWINCH notes a resize. A signal the parent left ignored stays
/// ignored. `view` must live for the rest of the run.
void restore_terminal_on_signals(SignalView* view);

/// Holds back every signal restore_terminal_on_signals handles but the
/// faults, for its lifetime: a handler must not see a SignalView half written.
class HandledSignalsHeld {
public:
    HandledSignalsHeld();
    ~HandledSignalsHeld();
    HandledSignalsHeld(const HandledSignalsHeld&) = delete;
    HandledSignalsHeld& operator=(const HandledSignalsHeld&) = delete;

private:
    sigset_t saved_;
};

/// The monotonic clock in milliseconds. Async-signal-safe.
long long monotonic_ms();
