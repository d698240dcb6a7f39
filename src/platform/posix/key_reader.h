#pragma once
// The key read of the pause: one whole keystroke at a time, raw and unseen
// for the read alone, from what was read ahead or from the terminal.

#include <functional>
#include <string>
#include <utility>

#include "platform/posix/signals.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_modes.h"

class KeyReader {
public:
    /// `on_resume` runs when the program was stopped and continued while it
    /// waited, or since the last read: the shell has written on the screen.
    KeyReader(SignalView& view, ModeSwitch& switcher, TerminalInput& input,
              std::function<void()> on_resume)
        : view_(view), switcher_(switcher), input_(input), on_resume_(std::move(on_resume)) {}

    /// Waits for one keystroke, its bytes into `keystroke`; an answer to
    /// the position query that comes by its late deadline, late or a second
    /// time, is no keystroke. False when the read failed or the mode could
    /// not be set. The terminal is as found again after it, but while an
    /// answer is still due.
    bool read(std::string* keystroke);

private:
    // *may_be_answer: it began while an answer could still come.
    bool read_keystroke(std::string* keystroke, bool* may_be_answer);
    // One more byte, waiting until the monotonic clock reaches `deadline_ms`
    // (for ever when negative).
    bool read_byte(long long deadline_ms);

    SignalView& view_;
    ModeSwitch& switcher_;
    TerminalInput& input_;
    std::function<void()> on_resume_;
    sig_atomic_t resumes_seen_ = 0;
};
