#pragma once
// The terminal's modes: as found, and the mode of a read of bytes as they
// come, unseen, which the key read and the position query switch to.

#include <termios.h>

#include "platform/posix/signals.h"

class ModeSwitch {
public:
    /// Takes the modes of the terminal `fd` as found, into `view`, which
    /// the signal handlers read.
    ModeSwitch(SignalView& view, int fd);

    /// False when the modes cannot be had: no byte can be read unseen.
    bool known() const { return known_; }

    /// Bytes as they come, unseen: with `vmin` 1 a read waits for the first
    /// byte however long it takes, with 0 it leaves the waiting to poll().
    /// False when the mode could not be set.
    bool enter_unseen(cc_t vmin);
    /// The modes as found: 0, or the errno of tcsetattr when they could
    /// not be set again; the change then stays noted, for the signal
    /// handlers and the end of the run to try again.
    int leave();
    /// The modes as found, but while the answer to the position query is
    /// due: until then it must neither show nor reach the shell.
    void leave_unless_answer_due();

private:
    bool enter(const struct termios& mode);

    SignalView& view_;
    bool known_ = false;
};
