// write_text through the console onto an in-memory screen of any size, 0
// columns or rows included: the console keeps every call on the screen, the
// screen touches no cell outside it (nor when written to directly), the
// cursor moves as the text says and stays on the screen, and text that fits
// on its row reads back as written.
#include <string>
#include <vector>

#include "display/display.h"
#include "fuzz_support.h"
#include "platform/memory_screen.h"

namespace {

// Checks each call the console makes against the screen it was told of.
class CheckedScreen : public MemoryScreen {
public:
    using MemoryScreen::MemoryScreen;
    bool checking = false;

    void set_cursor(USHORT row, USHORT column) override {
        if (checking) FUZZ_CHECK(row < rows() && column < columns());
        MemoryScreen::set_cursor(row, column);
    }
    void write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                     BYTE attr) override {
        if (checking) FUZZ_CHECK(row < rows() && column + length <= columns());
        MemoryScreen::write_cells(row, column, text, length, attr);
    }
    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr) override {
        if (checking)
            FUZZ_CHECK(top <= bottom && bottom < rows() && left <= right && right < columns());
        MemoryScreen::scroll_up(top, left, bottom, right, lines, fill_char, fill_attr);
    }
};

// Where the cursor ends up after `text`: each character takes a cell and a
// full row moves on to the next one, "\n" moves down (on the bottom row the
// screen scrolls instead) and "\r" back to column 0. A "\n" right after a
// filled row ends that row, which the move already did: it moves no more,
// as on a terminal. *wrapped carries that from one text to the next.
void advance(const std::string& text, USHORT columns, USHORT rows, USHORT* row, USHORT* column,
             bool* wrapped) {
    auto next_row = [&] {
        if (*row + 1 < rows) ++*row;
        *column = 0;
    };
    for (char c : text) {
        if (c == '\n') {
            if (!*wrapped) next_row();
            *wrapped = false;
        } else if (c == '\r') {
            *column = 0;
            *wrapped = false;
        } else {
            *wrapped = false;
            if (++*column >= columns) {
                next_row();
                *wrapped = true;
            }
        }
    }
}

}  // namespace

// Input: two bytes of columns (0-511), rows (0-255), the cursor's row and
// column at the start, then texts up to a NUL each: a colour byte and the
// text for write_text, or with bit 0x80 on the colour byte, a row byte, a
// column byte and the text for the screen's own write_cells.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const USHORT columns = static_cast<USHORT>((data[0] | data[1] << 8) % 512);
    const USHORT rows = data[2];
    const bool has_cells = columns > 0 && rows > 0;
    const std::vector<std::string> texts = split_at_nul(data + 5, size - 5);

    std::string dump;
    CheckedScreen screen(columns, rows, TextSink(&dump));
    screen.set_cursor(data[3], data[4]);
    const USHORT start_row = screen.cursor_row(), start_column = screen.cursor_column();
    USHORT row = start_row, column = start_column;
    bool wrapped = false;
    Console console(screen);
    // Only a screen with cells tells the console its size; it takes one of
    // 80 by 25 for another, which the screen must then clip.
    screen.checking = has_cells;

    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string& piece = texts[i];
        const BYTE head = piece.empty() ? 7 : static_cast<BYTE>(piece[0]);
        const BYTE color = head & 0x0F;
        if (head & 0x80) {
            // Straight onto the screen at a row and column of the input: past
            // the right edge it goes on below, and stops at the bottom.
            if (piece.size() < 3) continue;
            const std::string text = piece.substr(3);
            screen.MemoryScreen::write_cells(static_cast<BYTE>(piece[1]),
                                             static_cast<BYTE>(piece[2]), text.data(),
                                             static_cast<USHORT>(text.size()), color);
            continue;
        }
        const std::string text = piece.empty() ? "" : piece.substr(1);
        console.set_text_color(static_cast<Color>(color & 0x0F));
        console.write_text(text.c_str());

        if (has_cells) {
            advance(text, columns, rows, &row, &column, &wrapped);
            FUZZ_CHECK(screen.cursor_row() == row && screen.cursor_column() == column);
            FUZZ_CHECK(row < rows && column < columns);
        } else {
            FUZZ_CHECK(screen.cursor_row() == 0 && screen.cursor_column() == 0);
        }
        // The first text, with no line end, where it fits on the cursor's row:
        // every character in its cell and colour.
        const std::size_t end = start_column + text.size();
        const bool fits = end < columns || (end == columns && start_row + 1 < rows);
        if (i == 0 && has_cells && fits && text.find_first_of("\n\r") == std::string::npos) {
            for (std::size_t k = 0; k < text.size(); ++k) {
                FUZZ_CHECK(screen.char_at(start_row, start_column + k) == text[k]);
                FUZZ_CHECK(screen.attr_at(start_row, start_column + k) == color);
            }
        }
    }

    // No row past the screen came into being, and only its rows were written.
    FUZZ_CHECK(screen.columns() == columns && screen.rows() == rows);
    for (USHORT c = 0; c < columns; ++c) {
        FUZZ_CHECK(screen.char_at(rows, c) == ' ' && screen.attr_at(rows, c) == 7);
    }
    screen.finish();
    std::size_t lines = 0;
    for (char c : dump) lines += c == '\n';
    FUZZ_CHECK(lines <= rows);
    if (!has_cells) FUZZ_CHECK(dump.empty());
    return 0;
}
