#pragma once
// The console window as the screen: a copy of its cells that the program
// paints on, and that goes to the console's buffer in a few calls (console
// calls are slow), with the window's place and the cursor.

#include <vector>

#include "platform/os2types.h"
#include "platform/win32/console.h"
#include "text/code_pages.h"

class ScreenCopy {
public:
    /// The screen is the window of the buffer that `info` describes, moved
    /// to where the cursor is when the cursor is outside it; its bytes show
    /// the glyphs of `page`.
    ScreenCopy(ConsoleCalls* calls, const CONSOLE_SCREEN_BUFFER_INFO& info, const CodePage& page);

    USHORT columns() const { return columns_; }
    USHORT rows() const { return rows_; }
    USHORT cursor_row() const { return cursor_row_; }
    USHORT cursor_column() const { return cursor_column_; }

    /// The cursor to (row, column), which are on the screen.
    void set_cursor(USHORT row, USHORT column);
    /// Text past the right edge goes on in the next row; nothing past the
    /// screen's end is written.
    void write(USHORT row, USHORT column, const char* text, USHORT length, BYTE attr);
    /// The rectangle up by `lines`, the rows that come in filled with
    /// `fill_char` in `fill_attr`; the rectangle is on the screen.
    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr);
    /// The cursor to column 0 of the next row; on the bottom row the screen
    /// moves on by a row.
    void next_line();
    /// What the copy holds that the console has not: the buffer's scroll,
    /// the changed rows, the window's place and the cursor.
    void send();
    /// Someone else may write on the console next, and move it: the screen
    /// is read anew before the next change, the window and the cursor placed anew.
    void let_go();
    /// The window as it is now, where the user gave it another size: the
    /// screen is that window from then on, the cursor where the console
    /// has it. What the copy held must have been sent.
    void follow_window();

private:
    // The screen: the window of the buffer that `info` describes, moved to
    // where the cursor is when the cursor is outside it.
    void take_window(const CONSOLE_SCREEN_BUFFER_INFO& info);

    struct Line {
        std::vector<CHAR_INFO> cells;
        bool dirty = false;
    };

    Line& screen_line(USHORT row) { return lines_[lines_.size() - rows_ + row]; }
    // The screen's cells as the console has them, before the first change.
    void take_screen();
    // The screen one row on, a blank row at its foot.
    void advance(const CHAR_INFO& blank);
    // The rows lines_[first, last] to the buffer, in calls of bounded size.
    void write_rows(std::size_t first, std::size_t last);

    ConsoleCalls* calls_;
    const CodePage& page_;
    int buffer_width_ = 0;
    int buffer_height_ = 0;
    USHORT columns_ = kDefaultColumns;
    USHORT rows_ = kDefaultRows;
    SHORT left_ = 0;     // the buffer's column of the screen's column 0
    int top_ = 0;        // the buffer's row of the screen's row 0
    int shown_top_ = 0;  // the top row of the console's window, as last placed

    // The copy: lines_[k] is the buffer's row lines_top_ + k once the
    // pending scroll is done; the screen is its last rows_ lines.
    bool screen_taken_ = false;
    std::vector<Line> lines_;
    int lines_top_ = 0;
    int pending_scroll_ = 0;

    USHORT cursor_row_ = 0;
    USHORT cursor_column_ = 0;
    bool cursor_moved_ = false;  // since output last went out
};
