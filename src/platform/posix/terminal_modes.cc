#include "platform/posix/terminal_modes.h"

ModeSwitch::ModeSwitch(TerminalModes& modes, int fd) : modes_(modes) {
    modes_.fd = fd;
    known_ = tcgetattr(modes_.fd, &modes_.original) == 0;
}

bool ModeSwitch::enter_unseen(cc_t vmin) {
    struct termios mode = modes_.original;
    mode.c_lflag &= ~ICANON;  // each byte as it comes: neither a key nor the answer ends a line
    mode.c_lflag &= ~ECHO;    // neither is shown
    mode.c_cc[VMIN] = vmin;
    mode.c_cc[VTIME] = 0;
    return enter(mode);
}

// TCSANOW: TCSAFLUSH would throw away keys typed ahead and the answer.
bool ModeSwitch::enter(const struct termios& mode) {
    if (!known_) return false;
    modes_.active = mode;
    modes_.changed = 1;  // before the change: a signal during it must restore
    if (tcsetattr(modes_.fd, TCSANOW, &mode) == 0) return true;
    leave();
    return false;
}

bool ModeSwitch::leave() {
    if (tcsetattr(modes_.fd, TCSANOW, &modes_.original) != 0) return false;
    modes_.changed = 0;
    return true;
}

void ModeSwitch::settle() {
    if (modes_.answer_due && monotonic_ms() < modes_.answer_deadline_ms) {
        enter_unseen(0);
        return;
    }
    modes_.answer_due = 0;
    leave();
}
