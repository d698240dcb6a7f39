/*
 * Opens a pseudo-terminal pair that lives as long as its object, and drains a terminal's unread
 * input by changing its modes for a moment.
 */
#include "tty_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

std::string left_for_the_shell(int slave) {
    struct termios saved {
    }, raw;
    tcgetattr(slave, &saved);
    raw = saved;
    raw.c_lflag &= ~ICANON;
    // With both zero, read returns 0 at once when nothing is queued, which ends the loop below.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    // TCSANOW keeps the pending input; TCSAFLUSH would discard it.
    tcsetattr(slave, TCSANOW, &raw);
    std::string out;
    char buffer[64];
    ssize_t n;
    while ((n = read(slave, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    tcsetattr(slave, TCSANOW, &saved);
    return out;
}

PseudoTerminal::PseudoTerminal(int columns, int rows) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Returning here leaves slave at -1, so ready() is false.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave_name = ptsname(master);
    slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct winsize size {};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master, TIOCSWINSZ, &size);
}

PseudoTerminal::~PseudoTerminal() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
}

struct termios PseudoTerminal::modes() const {
    struct termios now {};
    tcgetattr(slave, &now);
    return now;
}
