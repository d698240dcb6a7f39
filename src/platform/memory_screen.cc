/*
 * Keeps a text screen in two flat arrays, one of characters and one of attributes, and turns it
 * into lines of text at the end. Screen row r is stored as kept row origin_ + r, so an unbounded
 * screen scrolls as a whole by raising origin_. Writes allocate rows and mark them by kept row,
 * and finish() passes the marked range through put_row_text() into a buffer that it empties into
 * the TextSink.
 */
#include "platform/memory_screen.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/plain_text.h"
#include "text/cp437.h"

namespace {
// As many rows as a screen can have; past them the screen goes on below
// the rows scrolled out, which it keeps.
constexpr USHORT kUnboundedRows = 0xFFFF;
constexpr BYTE kWhite = 7;
}  // namespace

bool TextSink::write(const char* data, std::size_t size) {
    if (text_) {
        text_->append(data, size);
        return true;
    }
    if (!file_) return true;
    errno = 0;  // a short write that sets none gives no reason
    return std::fwrite(data, 1, size, file_) == size;
}

MemoryScreen::MemoryScreen(USHORT columns, USHORT rows, TextSink sink)
    : columns_(columns),
      rows_(rows),
      chars_(std::size_t{columns} * rows, ' '),
      attrs_(std::size_t{columns} * rows, kWhite),
      sink_(sink) {}

MemoryScreen::MemoryScreen(TextSink sink, PlainColors colors, const GlyphTable& glyphs)
    : MemoryScreen(sink, colors == PlainColors::printed, colors == PlainColors::printed, glyphs) {}

// Printing needs the attributes, so print_colors alone also turns colors_ on. With both false
// attrs_ stays empty, and code that reads it must first check colors_ or print_colors_.
MemoryScreen::MemoryScreen(TextSink sink, bool keep_colors, bool print_colors,
                           const GlyphTable& glyphs)
    : columns_(kDefaultColumns),
      rows_(kUnboundedRows),
      unbounded_(true),
      colors_(keep_colors || print_colors),
      print_colors_(print_colors),
      glyphs_(glyphs),
      sink_(sink) {}

// Only capacity is reserved: the size, from which allocated_rows() is worked out, stays the same.
// With origin_ 10, the cursor in row 5 and 100 rows expected, that is 115 rows or 9200 cells.
void MemoryScreen::expect_rows(std::size_t rows) {
    if (!unbounded_) return;
    // Room for the rows to come, so that they are never moved.
    const std::size_t cells = (origin_ + cursor_row_ + rows) * columns_;
    chars_.reserve(cells);
    if (colors_) attrs_.reserve(cells);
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

void MemoryScreen::allocate_to(USHORT row) {
    const std::size_t end = at(row, 0) + columns_;
    if (end <= chars_.size()) return;
    // Only the new rows are filled; the capacity grows geometrically.
    chars_.resize(end, ' ');
    if (colors_) attrs_.resize(end, kWhite);
}

// The marks count kept rows, so raising origin_ leaves them valid.
void MemoryScreen::note_written(USHORT row) {
    const auto kept = static_cast<long long>(origin_ + row);
    if (first_written_ < 0 || kept < first_written_) first_written_ = kept;
    if (kept > last_written_) last_written_ = kept;
}

void MemoryScreen::write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                               BYTE attr) {
    for_each_row_piece(row, column, length, columns_, rows_,
                       [&](USHORT r, USHORT c, USHORT offset, USHORT n) {
                           // Must come first: the row may not exist yet, and growing can move the
                           // arrays, so pointers into them are taken afterwards.
                           allocate_to(r);
                           std::memcpy(&chars_[at(r, c)], text + offset, n);
                           if (colors_) std::memset(&attrs_[at(r, c)], attr, n);
                           note_written(r);
                       });
}

void MemoryScreen::scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                             BYTE fill_char, BYTE fill_attr) {
    if (!clip_scroll(top, left, &bottom, &right, columns_, rows_)) return;
    const unsigned height = bottom - top + 1u;
    const unsigned shift = std::min<unsigned>(lines, height);
    // Only a scroll of the whole unbounded screen can keep its rows by moving origin_; no cell is
    // copied. The height is 65535 here, so just a count of 0xFFFF reaches the clearing branch.
    if (unbounded_ && top == 0 && left == 0 && right == columns_ - 1 && bottom == rows_ - 1) {
        if (shift < height) {
            // The screen goes on below; the rows scrolled out are kept, as
            // final as a file's lines (the pause never falls due here).
            origin_ += shift;
        } else {
            // Cleared: what was written is gone.
            chars_.clear();
            attrs_.clear();
            origin_ = 0;
            first_written_ = last_written_ = -1;
        }
        return;
    }
    // The rows allocated from the screen's top on.
    const std::size_t allocated = allocated_rows() > origin_ ? allocated_rows() - origin_ : 0;
    if (unbounded_ && bottom >= allocated) {
        // Rows past those allocated are blank: only the allocated ones move.
        bottom = allocated == 0 ? top : static_cast<USHORT>(allocated - 1);
    }
    allocate_to(bottom);
    const std::size_t width = right - left + 1u;
    // Top to bottom, so that a row is read before it is overwritten. With a shift of 0 source and
    // target are the same cells, which memmove allows and memcpy does not.
    for (unsigned r = top; r <= bottom; ++r) {
        const std::size_t dst = at(static_cast<USHORT>(r), left);
        if (r + shift <= bottom) {
            const std::size_t src = at(static_cast<USHORT>(r + shift), left);
            std::memmove(&chars_[dst], &chars_[src], width);
            if (colors_) std::memmove(&attrs_[dst], &attrs_[src], width);
        } else {
            std::memset(&chars_[dst], fill_char, width);
            if (colors_) std::memset(&attrs_[dst], fill_attr, width);
        }
    }
    // Here the cells themselves moved, so the marks move too. On a 25-row screen with marks 3 and
    // 10, a scroll by 25 puts the last mark at -15, and both become -1: finish() then writes
    // nothing.
    if (top == 0 && left == 0 && right == columns_ - 1 && first_written_ >= 0) {
        first_written_ = std::max(0LL, first_written_ - static_cast<long long>(shift));
        last_written_ -= static_cast<long long>(shift);
        if (last_written_ < 0) first_written_ = last_written_ = -1;
    }
}

bool MemoryScreen::read_key(KBDKEYINFO*) { return false; }

char MemoryScreen::char_at(USHORT row, USHORT column) const {
    return origin_ + row < allocated_rows() && column < columns_ ? chars_[at(row, column)] : ' ';
}

BYTE MemoryScreen::attr_at(USHORT row, USHORT column) const {
    return colors_ && origin_ + row < allocated_rows() && column < columns_
               ? attrs_[at(row, column)]
               : kWhite;
}

std::string MemoryScreen::row_text(USHORT row) const {
    std::string text;
    for (USHORT c = 0; c < columns_; ++c) text += char_at(row, c);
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

std::size_t MemoryScreen::max_row_text() const {
    return text_line_capacity(columns_, print_colors_);
}

// Takes the kept row directly, not through at(), so that rows above origin_ are reached too. A row
// past the allocated ones gives just '\n'.
char* MemoryScreen::put_row_text(std::size_t kept_row, char* p) const {
    const std::size_t length = kept_row < allocated_rows() ? columns_ : 0;
    const std::size_t first_cell = kept_row * columns_;
    const char* chars = length ? &chars_[first_cell] : nullptr;
    const BYTE* attrs = print_colors_ && length ? &attrs_[first_cell] : nullptr;
    return put_text_line(chars, attrs, length, glyphs_, p);
}

namespace {

// A write to the sink that failed, with its errno.
DeviceEnd failed_write() {
    // errno is read here, so this must be called right after the write, before another call can
    // change it.
    DeviceEnd end;
    end.failure = DeviceEnd::Failure::write;
    end.error = errno;
    return end;
}

}  // namespace

DeviceEnd MemoryScreen::finish() {
    if (!sink_.connected() || first_written_ < 0) return DeviceEnd{};
    // A few large writes, and the text is never held whole; nor is the
    // buffer filled before use, nor larger than the text.
    constexpr std::size_t kChunk = 64 * 1024;
    const std::size_t rows = static_cast<std::size_t>(last_written_ - first_written_ + 1);
    const std::size_t row_max = max_row_text();
    // The outer max leaves room for one whole line even where it is longer than kChunk: 65535
    // columns may need over 196,000 bytes.
    const std::size_t size = std::max(std::min(kChunk, rows * row_max), row_max);
    const std::unique_ptr<char[]> chunk(new char[size]);
    char* const begin = chunk.get();
    char* p = begin;
    for (long long r = first_written_; r <= last_written_; ++r) {
        // put_row_text() does not check for room, so the buffer is emptied as soon as a longest
        // line might not fit. The first pass never sends, as size is at least row_max.
        if (static_cast<std::size_t>(begin + size - p) < row_max) {
            if (!sink_.write(begin, static_cast<std::size_t>(p - begin))) return failed_write();
            p = begin;
        }
        p = put_row_text(static_cast<std::size_t>(r), p);
    }
    // The loop sends only before it adds a line, so the last line is still in the buffer here.
    if (!sink_.write(begin, static_cast<std::size_t>(p - begin))) return failed_write();
    return DeviceEnd{};
}
