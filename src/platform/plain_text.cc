#include "platform/plain_text.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/sgr.h"

namespace {

// Lines are sent once this much is held: a few large writes, and a reader
// at the other end of a pipe gets the listing as it comes.
constexpr std::size_t kSendAt = 64 * 1024;
constexpr USHORT kEndlessRows = 0xFFFF;

// The end of the run of printable ASCII (0x20 to 0x7E, the characters that
// are their own glyphs in every table) that starts at chars[from], before
// `end`: eight cells at a time while all eight are.
std::size_t printable_ascii_end(const char* chars, std::size_t from, std::size_t end) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    std::size_t c = from;
    while (end - c >= 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, chars + c, 8);
        const std::uint64_t below_space = (bytes - kOnes * 0x20) & ~bytes;
        const std::uint64_t del = bytes ^ (kOnes * 0x7F);
        const std::uint64_t is_del = (del - kOnes) & ~del;
        if (((below_space | is_del | bytes) & kHighs) != 0) break;
        c += 8;
    }
    while (c < end && static_cast<unsigned char>(chars[c]) - 0x20u < 0x5Fu) ++c;
    return c;
}

}  // namespace

std::size_t text_line_capacity(std::size_t length, bool colors) {
    return length * (colors ? 3 + kColorChangeCapacity : 3) + sizeof kResetColor + 1;
}

char* put_text_line(const char* chars, const BYTE* attrs, std::size_t length,
                    const GlyphTable& glyphs, char* p) {
    // Trailing blanks go: a space, and a NUL, which shows as one.
    std::size_t end = length;
    while (end >= 8 && std::memcmp(chars + end - 8, "        ", 8) == 0) end -= 8;
    while (end > 0 && (chars[end - 1] == ' ' || chars[end - 1] == '\0')) --end;
    if (!attrs || end == 0) {
        // Plain text: a run of printable ASCII is its own glyphs, copied whole.
        for (std::size_t c = 0; c < end;) {
            const std::size_t run = printable_ascii_end(chars, c, end);
            std::memcpy(p, chars + c, run - c);
            p += run - c;
            if (run == end) break;
            const TextGlyph& g = glyphs[static_cast<unsigned char>(chars[run])];
            std::memcpy(p, g.bytes, 3);  // the table's three bytes; only `length` count
            p += g.length;
            c = run + 1;
        }
        *p++ = '\n';
        return p;
    }
    int color = -1;             // the terminal's own, at the start of each line
    std::size_t printable = 0;  // the end of the run of printable ASCII last found
    for (std::size_t c = 0; c < end;) {
        // A run of printable ASCII is its own glyphs: copied whole. Where
        // colours are printed, a run is also of one colour; a blank takes
        // the colour before it (the background is black throughout), and
        // one that starts the line its own, so that it is on black too.
        const bool blank = chars[c] == ' ' || chars[c] == '\0';
        if ((!blank || color < 0) && attrs[c] != color) {
            p += color_change(p, color, attrs[c]);
            color = attrs[c];
        }
        if (printable <= c) printable = printable_ascii_end(chars, c, end);
        std::size_t run = c;
        while (run < printable && (attrs[run] == color || chars[run] == ' ')) ++run;
        std::memcpy(p, chars + c, run - c);
        p += run - c;
        if (run == end) break;
        if (run > c) {
            c = run;  // a colour change, or a character that is not ASCII, next
            continue;
        }
        const TextGlyph& g = glyphs[static_cast<unsigned char>(chars[run])];
        std::memcpy(p, g.bytes, 3);  // the table's three bytes; only `length` count
        p += g.length;
        c = run + 1;
    }
    if (color >= 0) {
        std::memcpy(p, kResetColor, sizeof kResetColor - 1);
        p += sizeof kResetColor - 1;
    }
    *p++ = '\n';
    return p;
}

PlainText::PlainText(TextSink sink, PlainColors colors, const GlyphTable& glyphs, USHORT columns)
    : sink_(sink),
      print_colors_(colors == PlainColors::printed),
      glyphs_(glyphs),
      columns_(columns) {}

bool PlainText::get_mode(USHORT* columns, USHORT* rows) {
    *columns = columns_;
    *rows = kEndlessRows;
    return true;
}

void PlainText::get_cursor(USHORT* row, USHORT* column) {
    *row = 0;
    *column = 0;
}

void PlainText::write_line(const char* chars, const BYTE* attrs, std::size_t length) {
    const std::size_t at = held_.size();
    held_.resize(at + text_line_capacity(length, print_colors_));
    char* const end =
        put_text_line(chars, print_colors_ ? attrs : nullptr, length, glyphs_, &held_[at]);
    held_.resize(static_cast<std::size_t>(end - held_.data()));
    if (held_.size() >= kSendAt) send();
}

void PlainText::send() {
    if (failed_.failure == DeviceEnd::Failure::none && !held_.empty() &&
        !sink_.write(held_.data(), held_.size())) {
        failed_.failure = DeviceEnd::Failure::write;
        failed_.error = errno;
    }
    held_.clear();
}

DeviceEnd PlainText::finish() {
    send();
    return failed_;
}
