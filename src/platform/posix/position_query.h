#pragma once
// The cursor-position query: ESC [ 6 n, answered by the terminal with
// ESC [ row ; column R among whatever else is typed.

#include "platform/posix/keys.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_modes.h"
#include "platform/posix/terminal_output.h"

/// How long the answer to the position query is waited for, from the query.
struct AnswerWaits {
    /// Before the run goes on without it: a remote terminal answers within
    /// its round trip.
    int answer_ms = 500;
    /// Before an answer that has not come, or a second one, is no more
    /// taken for the answer; at the latest then the terminal is given back.
    int late_ms = 1500;
};

class PositionQuery {
public:
    PositionQuery(SignalView& view, ModeSwitch& switcher, TerminalInput& input, TerminalOutput& out,
                  AnswerWaits waits)
        : view_(view), switcher_(switcher), input_(input), out_(out), waits_(waits) {}

    /// The terminal's report of its cursor, or one of length 0 where none
    /// can be had. Not asked while keys wait (they are the shell's, and the
    /// answer would come after them): *keys_waiting is then set. Nor asked
    /// while an earlier answer is still due. An answer that has begun within
    /// its wait is read to its end; one that does not come stays due until
    /// its late deadline: the key read and the end of the run take it then.
    CursorReport ask(bool* keys_waiting);

private:
    // Reads until the answer is in, up to `deadline_ms`, and up to its late
    // deadline where it has begun by then.
    bool take_report(CursorReport* report, long long deadline_ms);

    SignalView& view_;
    ModeSwitch& switcher_;
    TerminalInput& input_;
    TerminalOutput& out_;
    AnswerWaits waits_;
};
