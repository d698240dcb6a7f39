#pragma once
// What goes to the terminal: cells as UTF-8 glyphs of the code page, colour
// escapes sent only when the colour changes, cursor moves only where the
// terminal's cursor is not already (relative to its line where the screen's
// rows are not known), and the wrap that terminals defer at the last
// column. Held, and sent in large writes.

#include <cstddef>
#include <string>

#include "platform/os2types.h"
#include "platform/posix/signals.h"
#include "text/code_page_text.h"

class TerminalOutput {
public:
    /// With `colors` false no colour is ever sent (NO_COLOR); the cells are
    /// the glyphs of `page`.
    TerminalOutput(SignalView& view, bool colors, const CodePage& page)
        : view_(view), colors_(colors), glyphs_(code_page_utf8_glyphs(page)) {}

    /// `length` characters from (row, column) on, all in `attr`, within one
    /// row of a screen `columns` wide.
    void cells(USHORT row, USHORT column, const char* text, USHORT length, BYTE attr,
               USHORT columns);
    /// The cursor to (row, column), by the shortest way the terminal's own
    /// cursor allows; while the line is followed, by moves relative to it.
    void move_to(USHORT row, USHORT column);
    /// The colour for what is sent next: foreground and background of `attr`.
    void color(BYTE attr);
    /// Every cell blank; the cursor stays.
    void erase_screen();
    /// The cursor's row blank; the cursor stays.
    void erase_line();
    /// The whole screen up by `lines`, from the bottom row `bottom`: line
    /// ends there, which bring a followed line down to the terminal's own
    /// bottom row.
    void scroll(USHORT bottom, USHORT lines);
    /// The terminal's own colours again, where a colour was sent.
    void reset_color();
    /// Where the terminal's cursor is is not known: the next move is
    /// absolute (while the line is followed, from the line's start).
    void forget_position() { cursor_.known = false; }
    /// The screen's rows may not be the terminal's (no position report):
    /// its cursor is on the line of `row`, at a column not known, and moves
    /// are relative to that line until `line_ends` line ends on the bottom
    /// row have brought it to the terminal's own bottom row. With 0 the
    /// rows are the terminal's, and the next move is absolute.
    void follow_line(USHORT row, USHORT line_ends);
    /// Moves are relative to the cursor's line (follow_line).
    bool following_line() const { return line_ends_to_bottom_ > 0; }

    /// Standard output first, so that what the program printed there comes
    /// before the screen's output; then everything held, in one write.
    void send_held();
    /// `data` to the terminal now, past what is held.
    void send_now(const char* data, std::size_t size);
    bool holding() const { return !held_.empty(); }
    /// Held so much that it should go now.
    bool holding_much() const { return held_.size() >= kLargeWrite; }
    /// A write failed: the listing, or part of it, was not shown.
    bool failed() const { return failed_; }
    /// The errno of the first write that failed; 0 where it set none.
    int write_error() const { return write_error_; }

private:
    static constexpr std::size_t kLargeWrite = 1 << 16;

    // Where the terminal's cursor is; it follows the console's only when it
    // matters. While the line is followed its row is always known, and
    // `known` tells its column.
    struct Cursor {
        bool known = false;
        bool wrap_pending = false;  // on the last column, the wrap deferred
        USHORT row = 0;
        USHORT column = 0;
    };

    // Back from a stop, the shell has moved the cursor.
    void notice_resume();
    // From the followed line: up or down to `row`'s, then to `column`.
    void move_from_line(USHORT row, USHORT column);
    void move_to_row_of_line(USHORT row);

    SignalView& view_;
    const bool colors_;
    const GlyphTable glyphs_;
    bool failed_ = false;
    int write_error_ = 0;
    sig_atomic_t resumes_seen_ = 0;
    std::string held_;  // until a key read, the end or a large write
    Cursor cursor_;
    // While the line is followed, the line ends on the bottom row that
    // bring it to the terminal's bottom row at the latest; 0 otherwise.
    USHORT line_ends_to_bottom_ = 0;
    int color_ = -1;  // attribute last sent
};
