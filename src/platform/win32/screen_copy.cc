/*
 * Paints into a copy of the console window held in memory and passes the changes on when send()
 * runs. The first write, scroll or next_line after construction, a let-go or a resize reads the
 * window's cells through take_screen; later ones change lines_ and mark the rows they touch dirty.
 * Rows that leave the screen's top stay at the front of lines_ until send() has dealt with them.
 * While a copy is held, lines_top_ + lines_.size() equals top_ + rows_, which ties each line to
 * its buffer row.
 */
#include "platform/win32/screen_copy.h"

#include "platform/video.h"
#include "text/code_pages.h"

namespace {

// Cells a call carries at most, well below the 64 KiB buffer that the
// console refuses to go past (CHAR_INFO is 4 bytes).
constexpr int kMaxCellsPerCall = 8000;
constexpr WORD kBlankAttribute = 7;

CHAR_INFO cell_of(const CodePage& page, BYTE ch, BYTE attr) {
    CHAR_INFO cell;
    cell.Char.UnicodeChar = static_cast<WCHAR>(code_page_glyph(page, ch));
    cell.Attributes = attr;
    return cell;
}

// A cell of the console's blank, as a fresh window shows it.
CHAR_INFO blank_cell() {
    CHAR_INFO cell;
    cell.Char.UnicodeChar = L' ';
    cell.Attributes = kBlankAttribute;
    return cell;
}

// Rows of `columns` cells that one call carries: as many as fit, at least one.
int rows_per_call(int columns) {
    // With 80 columns this is 100 rows; above 8000 columns the quotient is 0 and one row goes per
    // call. `columns` must not be 0.
    return kMaxCellsPerCall / columns > 0 ? kMaxCellsPerCall / columns : 1;
}

}  // namespace

// `calls` and `page` are kept by pointer and reference, so both must outlive this object. The
// window in `info` needs at least one row and one column.
ScreenCopy::ScreenCopy(ConsoleCalls* calls, const CONSOLE_SCREEN_BUFFER_INFO& info,
                       const CodePage& page)
    : calls_(calls), page_(page) {
    take_window(info);
}

void ScreenCopy::follow_window() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // A failed query or an empty window leaves the old geometry in force, so columns_ never
    // becomes 0 here.
    if (!calls_->get_info(&info) || info.srWindow.Right < info.srWindow.Left ||
        info.srWindow.Bottom < info.srWindow.Top)
        return;
    const SMALL_RECT& window = info.srWindow;
    // Only sizes are compared: a window that was merely moved keeps the copy and its place.
    if (window.Right - window.Left + 1 == columns_ && window.Bottom - window.Top + 1 == rows_ &&
        info.dwSize.X == buffer_width_ && info.dwSize.Y == buffer_height_)
        return;
    take_window(info);
    screen_taken_ = false;
    lines_.clear();
    pending_scroll_ = 0;
    cursor_moved_ = false;
}

void ScreenCopy::take_window(const CONSOLE_SCREEN_BUFFER_INFO& info) {
    buffer_width_ = info.dwSize.X;
    buffer_height_ = info.dwSize.Y;
    const SMALL_RECT& window = info.srWindow;
    columns_ = static_cast<USHORT>(window.Right - window.Left + 1);
    rows_ = static_cast<USHORT>(window.Bottom - window.Top + 1);
    left_ = window.Left;
    top_ = window.Top;
    // Taken before top_ is adjusted, so that send() sees the difference and moves the window to
    // the cursor.
    shown_top_ = top_;
    // A cursor outside the window (scrolled away from it) puts the
    // screen where the cursor is.
    const int y = info.dwCursorPosition.Y;
    // With 25 rows, a window top of 0 and the cursor on buffer row 30, top_ becomes 6 and the
    // cursor's screen row 24.
    if (y >= top_ + rows_) top_ = y - rows_ + 1;
    if (y < top_) top_ = y;
    if (top_ + rows_ > buffer_height_) top_ = buffer_height_ - rows_;
    if (top_ < 0) top_ = 0;
    const int x = info.dwCursorPosition.X - left_;
    cursor_row_ = static_cast<USHORT>(y - top_ < rows_ ? y - top_ : rows_ - 1);
    cursor_column_ = static_cast<USHORT>(x < 0 ? 0 : x < columns_ ? x : columns_ - 1);
}

void ScreenCopy::set_cursor(USHORT row, USHORT column) {
    cursor_row_ = row;
    cursor_column_ = column;
    cursor_moved_ = true;
}

void ScreenCopy::write(USHORT row, USHORT column, const char* text, USHORT length, BYTE attr) {
    take_screen();
    for_each_row_piece(
        row, column, length, columns_, rows_, [&](USHORT r, USHORT c, USHORT offset, USHORT n) {
            Line& line = screen_line(r);
            // The cast to BYTE keeps characters from 0x80 up from turning negative where char is
            // signed.
            for (USHORT i = 0; i < n; ++i)
                line.cells[c + i] = cell_of(page_, static_cast<BYTE>(text[offset + i]), attr);
            line.dirty = true;
        });
}

void ScreenCopy::scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                           BYTE fill_char, BYTE fill_attr) {
    take_screen();
    const CHAR_INFO blank = cell_of(page_, fill_char, fill_attr);
    // A scroll of the whole screen goes through advance(), which keeps the leaving rows for the
    // buffer. With `lines` at rows_ or more, the loop below blanks the screen in place instead.
    if (top == 0 && left == 0 && bottom == rows_ - 1 && right == columns_ - 1 && lines < rows_) {
        for (USHORT i = 0; i < lines; ++i) advance(blank);
        return;
    }
    // Top to bottom, so each source row is read before it is overwritten. For rows 2 to 5 up by 2,
    // rows 2 and 3 take the cells of 4 and 5, which then become blank.
    for (USHORT r = top; r <= bottom; ++r) {
        Line& line = screen_line(r);
        for (USHORT c = left; c <= right; ++c)
            line.cells[c] = r + lines <= bottom ? screen_line(r + lines).cells[c] : blank;
        line.dirty = true;
    }
}

void ScreenCopy::next_line() {
    take_screen();
    if (cursor_row_ + 1 < rows_)
        ++cursor_row_;
    else
        advance(blank_cell());
    cursor_column_ = 0;
    cursor_moved_ = true;
}

// Changes not yet sent are dropped, since the next change reads the screen anew. No buffer row is
// -1, so the next send() that has work places the window again.
void ScreenCopy::let_go() {
    screen_taken_ = false;
    shown_top_ = -1;
    cursor_moved_ = false;
}

void ScreenCopy::take_screen() {
    if (screen_taken_) return;
    screen_taken_ = true;
    lines_.assign(rows_, Line{std::vector<CHAR_INFO>(columns_, blank_cell())});
    lines_top_ = top_;
    pending_scroll_ = 0;
    const int band = rows_per_call(columns_);
    std::vector<CHAR_INFO> cells;
    for (int first = 0; first < rows_; first += band) {
        const int count = first + band <= rows_ ? band : rows_ - first;
        cells.assign(static_cast<std::size_t>(count) * columns_, CHAR_INFO{});
        SMALL_RECT region = {left_, static_cast<SHORT>(top_ + first),
                             static_cast<SHORT>(left_ + columns_ - 1),
                             static_cast<SHORT>(top_ + first + count - 1)};
        if (!calls_->read_output(
                cells.data(), {static_cast<SHORT>(columns_), static_cast<SHORT>(count)}, &region))
            continue;  // kept blank
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < columns_; ++c)
                lines_[first + r].cells[c] = cells[static_cast<std::size_t>(r) * columns_ + c];
    }
}

// The screen moves down the console's buffer while there is room, so that
// what leaves its top stays in the buffer to scroll back to; at the
// buffer's end the buffer itself scrolls.
void ScreenCopy::advance(const CHAR_INFO& blank) {
    // With a buffer of 300 rows and a screen of 25, top_ can grow to 275. From there each step
    // adds one to pending_scroll_ and takes one from lines_top_, so the new line still lands on
    // row 299.
    if (top_ + rows_ < buffer_height_) {
        ++top_;
        cursor_moved_ = true;  // it keeps its place on the screen
    } else {
        ++pending_scroll_;
        --lines_top_;
    }
    lines_.push_back(Line{std::vector<CHAR_INFO>(columns_, blank), true});
    // Far more rows than a screenful between two pauses: send them.
    if (lines_.size() > 4u * rows_ + 64) send();
}

// Both ends are included, and `first` must not lie above the buffer's top; send() skips such lines
// beforehand.
void ScreenCopy::write_rows(std::size_t first, std::size_t last) {
    const std::size_t band = static_cast<std::size_t>(rows_per_call(columns_));
    std::vector<CHAR_INFO> cells;
    for (std::size_t from = first; from <= last; from += band) {
        const std::size_t to = from + band - 1 < last ? from + band - 1 : last;
        cells.clear();
        for (std::size_t k = from; k <= to; ++k)
            cells.insert(cells.end(), lines_[k].cells.begin(), lines_[k].cells.end());
        SMALL_RECT region = {left_, static_cast<SHORT>(lines_top_ + static_cast<int>(from)),
                             static_cast<SHORT>(left_ + columns_ - 1),
                             static_cast<SHORT>(lines_top_ + static_cast<int>(to))};
        calls_->write_output(cells.data(),
                             {static_cast<SHORT>(columns_), static_cast<SHORT>(to - from + 1)},
                             &region);
    }
}

void ScreenCopy::send() {
    if (!screen_taken_ && !cursor_moved_) return;  // nothing painted since the last let-go
    if (screen_taken_) {
        // The scroll must come before the rows, because lines_top_ already counts in positions
        // after it.
        if (pending_scroll_ > 0) {
            const SHORT bottom = static_cast<SHORT>(buffer_height_ - 1);
            // A scroll by the buffer's full height or more leaves no old row to move; the new
            // lines cover every row of the screen's columns.
            if (pending_scroll_ <= bottom) {
                const SMALL_RECT moved = {0, static_cast<SHORT>(pending_scroll_),
                                          static_cast<SHORT>(buffer_width_ - 1), bottom};
                const CHAR_INFO blank = blank_cell();
                calls_->scroll(moved, {0, 0}, blank);
            }
            pending_scroll_ = 0;
        }
        // Rows that the buffer's scroll took past its top are gone.
        std::size_t k = lines_top_ < 0 ? static_cast<std::size_t>(-lines_top_) : 0;
        while (k < lines_.size()) {
            if (!lines_[k].dirty) {
                ++k;
                continue;
            }
            // Neighbouring dirty rows are joined into one run, so that they share calls; clean
            // rows between runs are not sent.
            std::size_t last = k;
            while (last + 1 < lines_.size() && lines_[last + 1].dirty) ++last;
            write_rows(k, last);
            k = last + 1;
        }
        // The last rows_ lines are the screen; with the older ones gone, lines_[0] is screen row 0
        // again and lines_top_ must equal top_.
        lines_.erase(lines_.begin(), lines_.end() - rows_);
        for (Line& line : lines_) line.dirty = false;
        lines_top_ = top_;
    }
    // The window goes before the cursor, so the cursor's new place already lies inside it.
    if (top_ != shown_top_) {
        const SMALL_RECT window = {left_, static_cast<SHORT>(top_),
                                   static_cast<SHORT>(left_ + columns_ - 1),
                                   static_cast<SHORT>(top_ + rows_ - 1)};
        calls_->set_window(window);
        shown_top_ = top_;
    }
    if (cursor_moved_) {
        calls_->set_cursor(
            {static_cast<SHORT>(left_ + cursor_column_), static_cast<SHORT>(top_ + cursor_row_)});
        cursor_moved_ = false;
    }
}
