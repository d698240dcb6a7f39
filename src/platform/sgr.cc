/*
 * Turns a pair of PC attributes into the shortest of four SGR forms, by masking which half of the
 * byte differs.
 */
#include "platform/sgr.h"

#include <cstdio>

namespace {

// The PC palette lists blue, green, red where ANSI lists red, green, blue.
int ansi_color(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc >> 2) & 1); }

}  // namespace

std::size_t color_change(char* out, int from, BYTE to) {
    const int fg = ((to & 8) ? 90 : 30) + ansi_color(to & 7);
    const int bg = 40 + ansi_color((to >> 4) & 7);
    int length;
    // A negative `from` must be caught before the XOR tests, which need a real attribute.
    if (from < 0)
        length = std::snprintf(out, kColorChangeCapacity, "\x1b[0;%d;%dm", fg, bg);
    else if (((from ^ to) & 0x70) == 0)
        length = std::snprintf(out, kColorChangeCapacity, "\x1b[%dm", fg);
    else if (((from ^ to) & 0x0F) == 0)
        length = std::snprintf(out, kColorChangeCapacity, "\x1b[%dm", bg);
    else
        length = std::snprintf(out, kColorChangeCapacity, "\x1b[%d;%dm", fg, bg);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}
