#include "platform/posix/terminal_output.h"

#include <errno.h>
#include <unistd.h>

#include <cstdio>

#include "platform/posix/escapes.h"

namespace {

// False when a write failed, its errno in *error (0 where it set none).
bool write_all(int fd, const char* data, std::size_t size, int* error) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? errno : 0;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A relative move of the cursor by `n` (CUU, CUD, CUF or CUB by `final`).
void append_move(std::string& out, int n, char final) {
    char move[16];
    std::snprintf(move, sizeof move, "\x1b[%d%c", n, final);
    out += move;
}

}  // namespace

void TerminalOutput::cells(USHORT row, USHORT column, const char* text, USHORT length, BYTE attr,
                           USHORT columns) {
    move_to(row, column);
    color(attr);
    for (USHORT i = 0; i < length; ++i) {
        const TextGlyph& g = glyphs_[static_cast<unsigned char>(text[i])];
        held_.append(g.bytes, g.length);
    }
    column = static_cast<USHORT>(column + length);
    cursor_.row = row;
    cursor_.column = column;
    if (column == columns) {
        // The terminal holds the cursor on the last column until the next
        // character; where it then goes is settled by move_to.
        cursor_.wrap_pending = true;
        cursor_.column = static_cast<USHORT>(columns - 1);
    }
}

void TerminalOutput::notice_resume() {
    if (view_.resumed_since(&resumes_seen_)) cursor_.known = false;
}

void TerminalOutput::move_to(USHORT row, USHORT column) {
    notice_resume();
    if (cursor_.known && !cursor_.wrap_pending && cursor_.row == row && cursor_.column == column)
        return;
    if (cursor_.known && cursor_.wrap_pending && column == 0 && row == cursor_.row + 1) {
        held_ += kNextLine;
    } else if (following_line()) {
        move_from_line(row, column);
    } else {
        char cup[24];
        std::snprintf(cup, sizeof cup, "\x1b[%u;%uH", row + 1u, column + 1u);  // CUP
        held_ += cup;
    }
    cursor_.row = row;
    cursor_.column = column;
    cursor_.wrap_pending = false;
    cursor_.known = true;
}

// Up or down by the rows between. The console's bottom row is the
// terminal's, or above it where the line has not yet come down so far: a
// move down never stops at the screen's edge.
void TerminalOutput::move_to_row_of_line(USHORT row) {
    if (row < cursor_.row) append_move(held_, cursor_.row - row, 'A');  // CUU
    if (row > cursor_.row) append_move(held_, row - cursor_.row, 'B');  // CUD
    cursor_.row = row;
}

// The column from the line's start where it is not known, or after a
// deferred wrap, which terminals place differently.
void TerminalOutput::move_from_line(USHORT row, USHORT column) {
    move_to_row_of_line(row);
    const bool column_known = cursor_.known && !cursor_.wrap_pending;
    if (column_known && column == cursor_.column) return;
    USHORT from = cursor_.column;
    if (!column_known || column == 0) {
        held_ += '\r';
        from = 0;
    }
    if (column > from) append_move(held_, column - from, 'C');  // CUF
    if (column < from) append_move(held_, from - column, 'D');  // CUB
}

void TerminalOutput::color(BYTE attr) {
    if (!colors_) return;             // NO_COLOR: the terminal's own colours throughout
    if (!view_.colored) color_ = -1;  // reset by a stop, or never sent
    if (attr == color_) return;
    // Foreground and background; all of it (after a reset) the first time.
    char sgr[kColorChangeCapacity];
    held_.append(sgr, color_change(sgr, color_, attr));
    color_ = attr;
    view_.colored = 1;
}

void TerminalOutput::erase_screen() {
    held_ += kEraseScreen;
    if (cursor_.wrap_pending) cursor_.known = false;
}

void TerminalOutput::erase_line() { held_ += kEraseLine; }

void TerminalOutput::scroll(USHORT bottom, USHORT lines) {
    notice_resume();
    if (following_line()) {
        // The line end's carriage return takes the cursor to column 0.
        move_to_row_of_line(bottom);
    } else if (!(cursor_.known && cursor_.wrap_pending && cursor_.row == bottom)) {
        // A write that filled the bottom row's last column leaves the cursor
        // there: its line end is this scroll, so it must not come twice.
        move_to(bottom, 0);
    }
    for (USHORT i = 0; i < lines; ++i) {
        held_ += kNextLine;
        // The cursor a row down, or on the terminal's bottom row the screen
        // up: after as many as the screen's rows less one it is there.
        if (line_ends_to_bottom_ > 0) --line_ends_to_bottom_;
    }
    cursor_.row = bottom;
    cursor_.column = 0;
    cursor_.wrap_pending = false;
    cursor_.known = true;
}

void TerminalOutput::follow_line(USHORT row, USHORT line_ends) {
    cursor_.known = false;
    cursor_.wrap_pending = false;
    cursor_.row = row;
    line_ends_to_bottom_ = line_ends;
}

void TerminalOutput::reset_color() {
    if (!view_.colored) return;
    held_ += kResetColor;
    view_.colored = 0;
    color_ = -1;
}

void TerminalOutput::send_held() {
    std::fflush(stdout);
    if (held_.empty()) return;
    // Noted before the bytes go: a signal that comes once they are on the
    // screen must find the line open.
    view_.line_open = cursor_.known && (cursor_.column != 0 || cursor_.wrap_pending);
    send_now(held_.data(), held_.size());
    held_.clear();
}

void TerminalOutput::send_now(const char* data, std::size_t size) {
    int error = 0;
    if (write_all(view_.fd, data, size, &error) || failed_) return;
    failed_ = true;
    write_error_ = error;
}
