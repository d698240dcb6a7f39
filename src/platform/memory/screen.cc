/*
 * Holds a text screen as rows of cells and gives back what was drawn, cell by cell or as UTF-8
 * text. Writes and scrolls change cells_ and update first_written_ and last_written_, the marks
 * between which finish() sends rows to text_out_. A screen of fixed size has its rows from the
 * start; an unbounded one adds them when they are first touched.
 */
#include "platform/memory/screen.h"

#include <algorithm>

#include "platform/cp437.h"

namespace {
// More rows than a listing of the largest catalogue can fill, so the pause
// never falls due and nothing scrolls.
constexpr USHORT kUnboundedRows = 0xFFFF;
}  // namespace

MemoryScreen::MemoryScreen(USHORT columns, USHORT rows) : columns_(columns), rows_(rows) {
    cells_.assign(rows, std::vector<Cell>(columns));
}

// Starts with 0 rows so that no cell is allocated, then raises rows_ so that the bounds checks
// admit rows 0 to 65534.
MemoryScreen* MemoryScreen::new_unbounded(std::FILE* out) {
    auto* screen = new MemoryScreen(80, 0);
    screen->rows_ = kUnboundedRows;
    screen->unbounded_ = true;
    screen->text_out_ = out;
    return screen;
}

bool MemoryScreen::get_mode(USHORT* columns, USHORT* rows) {
    *columns = columns_;
    *rows = rows_;
    return true;
}

void MemoryScreen::get_cursor(USHORT* row, USHORT* column) {
    *row = cursor_row_;
    *column = cursor_col_;
}

void MemoryScreen::set_cursor(USHORT row, USHORT column) {
    if (row >= rows_ || column >= columns_) return;
    cursor_row_ = row;
    cursor_col_ = column;
}

// Grows the grid to reach `row`; the column is not checked, so callers keep it below columns_.
MemoryScreen::Cell& MemoryScreen::cell(USHORT row, USHORT column) {
    if (row >= cells_.size()) cells_.resize(row + 1, std::vector<Cell>(columns_));
    return cells_[row][column];
}

const MemoryScreen::Cell* MemoryScreen::find_cell(USHORT row, USHORT column) const {
    if (row >= cells_.size() || column >= columns_) return nullptr;
    return &cells_[row][column];
}

void MemoryScreen::note_written(USHORT row) {
    if (first_written_ < 0 || row < first_written_) first_written_ = row;
    if (row > last_written_) last_written_ = row;
}

void MemoryScreen::write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                               BYTE attr) {
    if (row >= rows_ || columns_ == 0 || length == 0) return;
    // Like the video service, text past the right edge continues on the next
    // row and stops at the end of the screen.
    for (USHORT i = 0; i < length; ++i) {
        // The wrap waits for the next character, so text that ends at the right edge leaves the
        // next row untouched. With 80 columns, 4 characters from column 78 fill 78 and 79, then 0
        // and 1 below.
        if (column >= columns_) {
            column = 0;
            if (++row >= rows_) break;
        }
        Cell& c = cell(row, column++);
        c.ch = text[i];
        c.attr = attr;
        note_written(row);
    }
}

void MemoryScreen::scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right,
                             USHORT lines, BYTE fill_char, BYTE fill_attr) {
    if (rows_ == 0 || columns_ == 0) return;
    bottom = std::min<USHORT>(bottom, rows_ - 1);
    right = std::min<USHORT>(right, columns_ - 1);
    if (top > bottom || left > right) return;
    const unsigned height = bottom - top + 1u;
    const unsigned shift = std::min<unsigned>(lines, height);
    if (unbounded_ && bottom >= cells_.size()) {
        // Rows past those allocated are blank: only the allocated ones move.
        bottom = cells_.empty() ? top : static_cast<USHORT>(cells_.size() - 1);
    }
    // Goes down from the top, since each source row must be read before it is overwritten. With
    // rows 0 to 4 and a shift of 2, rows 0 to 2 take 2 to 4, and 3 and 4 are filled.
    for (unsigned r = top; r <= bottom; ++r) {
        for (unsigned c = left; c <= right; ++c) {
            Cell& dst = cell(r, c);
            if (r + shift <= bottom) {
                dst = cell(r + shift, c);
            } else {
                dst.ch = static_cast<char>(fill_char);
                dst.attr = fill_attr;
            }
        }
    }
    // The marks follow the text up: 3 and 10 become 0 and 5 after 5 lines. A last mark below 0
    // means the text is gone, and both return to -1.
    if (top == 0 && left == 0 && right == columns_ - 1 && first_written_ >= 0) {
        first_written_ = std::max(0, first_written_ - static_cast<int>(shift));
        last_written_ -= static_cast<int>(shift);
        if (last_written_ < 0) first_written_ = last_written_ = -1;
    }
}

bool MemoryScreen::read_key(KBDKEYINFO*) { return false; }

char MemoryScreen::char_at(USHORT row, USHORT column) const {
    const Cell* c = find_cell(row, column);
    return c ? c->ch : ' ';
}

BYTE MemoryScreen::attr_at(USHORT row, USHORT column) const {
    const Cell* c = find_cell(row, column);
    return c ? c->attr : 7;
}

std::string MemoryScreen::row_text(USHORT row) const {
    std::string text;
    for (USHORT c = 0; c < columns_; ++c) text += char_at(row, c);
    // In a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string MemoryScreen::row_colors(USHORT row) const {
    static const char kHex[] = "0123456789ABCDEF";
    std::string colors;
    const size_t n = row_text(row).size();
    for (USHORT c = 0; c < n; ++c) colors += kHex[attr_at(row, c) & 0x0F];
    return colors;
}

std::string MemoryScreen::text_dump() const {
    std::string out;
    if (first_written_ < 0) return out;
    for (int r = first_written_; r <= last_written_; ++r) {
        std::string line = cp437_to_utf8(row_text(static_cast<USHORT>(r)));
        line.erase(line.find_last_not_of(' ') + 1);  // a NUL cell shows as a space
        out += line;
        out += '\n';
    }
    return out;
}

// True also when there is no output or nothing was drawn; false when fwrite takes fewer bytes than
// the text has.
bool MemoryScreen::finish() {
    if (!text_out_) return true;
    const std::string text = text_dump();
    return text.empty() || std::fwrite(text.data(), 1, text.size(), text_out_) == text.size();
}
