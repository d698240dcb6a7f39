#pragma once
// The cursor-position query: ESC [ 6 n, answered by the terminal with
// ESC [ row ; column R among whatever else is typed.

#include "platform/posix/keys.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_modes.h"
#include "platform/posix/terminal_output.h"

class PositionQuery {
public:
    PositionQuery(TerminalModes& modes, ModeSwitch& switcher, TerminalInput& input,
                  TerminalOutput& out)
        : modes_(modes), switcher_(switcher), input_(input), out_(out) {}

    /// The terminal's report of its cursor, or one of length 0 where none
    /// can be had. Not asked while keys wait (they are the shell's, and the
    /// answer would come after them), nor while an earlier answer is still
    /// due. An answer that does not come within its wait stays due until
    /// its deadline: the key read and the end of the run take it then.
    CursorReport ask();

private:
    // Reads until the answer is in, up to `deadline_ms`.
    bool take_report(CursorReport* report, long long deadline_ms);

    TerminalModes& modes_;
    ModeSwitch& switcher_;
    TerminalInput& input_;
    TerminalOutput& out_;
};
