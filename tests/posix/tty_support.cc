/*
 * Drains a terminal's pending input with canonical mode off, so unfinished lines count, and VMIN
 * and VTIME zero, so an empty queue ends the loop.
 */
#include "tty_support.h"

#include <termios.h>
#include <unistd.h>

std::string left_for_the_shell(int slave) {
    struct termios saved {
    }, raw;
    tcgetattr(slave, &saved);
    raw = saved;
    raw.c_lflag &= ~ICANON;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &raw);
    std::string out;
    char buffer[64];
    ssize_t n;
    while ((n = read(slave, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    tcsetattr(slave, TCSANOW, &saved);
    return out;
}
