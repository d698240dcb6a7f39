#include "platform/posix/terminal_modes.h"

#include <errno.h>

ModeSwitch::ModeSwitch(SignalView& view, int fd) : view_(view) {
    view_.fd = fd;
    known_ = tcgetattr(view_.fd, &view_.original) == 0;
}

bool ModeSwitch::enter_unseen(cc_t vmin) {
    struct termios mode = view_.original;
    mode.c_lflag &= ~ICANON;  // each byte as it comes: neither a key nor the answer ends a line
    mode.c_lflag &= ~ECHO;    // neither is shown
    mode.c_cc[VMIN] = vmin;
    mode.c_cc[VTIME] = 0;
    return enter(mode);
}

// TCSANOW: TCSAFLUSH would throw away keys typed ahead and the answer.
bool ModeSwitch::enter(const struct termios& mode) {
    if (!known_) return false;
    {
        // A stop meanwhile would set a half-copied mode again after fg.
        const HandledSignalsHeld held;
        view_.active = mode;
        view_.changed = 1;  // before the change: a signal during it must restore
    }
    if (tcsetattr(view_.fd, TCSANOW, &mode) == 0) return true;
    leave();
    return false;
}

int ModeSwitch::leave() {
    if (tcsetattr(view_.fd, TCSANOW, &view_.original) != 0) return errno;
    view_.changed = 0;
    return 0;
}

void ModeSwitch::leave_unless_answer_due() {
    if (view_.answer_due() && monotonic_ms() < view_.answer_deadline_ms()) {
        enter_unseen(0);
        return;
    }
    view_.end_answer_wait();
    leave();
}
