#pragma once
// The terminal's modes: as found, and the mode of a read of bytes as they
// come, unseen, which the key read and the position query switch to.

#include <termios.h>

#include "platform/posix/signals.h"

class ModeSwitch {
public:
    /// Takes the modes of the terminal `fd` as found, into `modes`, which
    /// the signal handlers read.
    ModeSwitch(TerminalModes& modes, int fd);

    /// False when the modes cannot be had: no byte can be read unseen.
    bool known() const { return known_; }

    /// Bytes as they come, unseen: with `vmin` 1 a read waits for the first
    /// byte however long it takes, with 0 it leaves the waiting to poll().
    /// False when the mode could not be set.
    bool enter_unseen(cc_t vmin);
    /// The modes as found. False when they could not be set again; the
    /// change then stays noted, for the signal handlers and the end of the
    /// run to try again.
    bool leave();
    /// Between key reads the terminal is as found, but while the answer to
    /// the position query is due: it must neither show nor reach the shell.
    void settle();

private:
    bool enter(const struct termios& mode);

    TerminalModes& modes_;
    bool known_ = false;
};
