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
    /// waited: the shell has written on the screen.
    KeyReader(TerminalModes& modes, ModeSwitch& switcher, TerminalInput& input,
              std::function<void()> on_resume)
        : modes_(modes), switcher_(switcher), input_(input), on_resume_(std::move(on_resume)) {}

    /// Waits for one keystroke, its bytes into `keystroke`; a late answer to
    /// the position query is no keystroke. False when the read failed or
    /// the mode could not be set. The terminal is as found again after it,
    /// but while an answer is still due.
    bool read(std::string* keystroke);

private:
    bool read_keystroke(std::string* keystroke);
    // One more byte, waiting up to `wait_ms` (for ever when negative).
    bool read_byte(int wait_ms);

    TerminalModes& modes_;
    ModeSwitch& switcher_;
    TerminalInput& input_;
    std::function<void()> on_resume_;
};
