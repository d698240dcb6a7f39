/*
 * Keeps a grid of character, attribute and a painted mark, updated by the painting calls and
 * replayed through a TerminalOutput. The top row is at the front of the deque, so scrolling drops
 * rows there and adds them at the back.
 */
#include "platform/posix/painted_cells.h"

#include <string>

#include "platform/posix/terminal_output.h"

PaintedCells::PaintedCells(USHORT columns, USHORT rows)
    : columns_(columns), rows_(rows, Row(columns)) {}

void PaintedCells::paint(USHORT row, USHORT column, const char* text, USHORT length, BYTE attr) {
    // Nothing is checked here: the caller keeps row, column and length within the grid.
    Cell* cell = &rows_[row][column];
    for (USHORT i = 0; i < length; ++i) cell[i] = Cell{text[i], attr, true};
}

void PaintedCells::fill(BYTE fill_char, BYTE fill_attr) {
    for (Row& r : rows_) r.assign(columns_, Cell{static_cast<char>(fill_char), fill_attr, true});
}

void PaintedCells::scroll(USHORT lines, BYTE fill_char, BYTE fill_attr) {
    for (USHORT i = 0; i < lines; ++i) {
        rows_.pop_front();
        rows_.emplace_back(columns_, Cell{static_cast<char>(fill_char), fill_attr, true});
    }
}

void PaintedCells::resize(USHORT columns, USHORT rows) {
    // Cells added on the right start unpainted. Going from 25 rows to 20 drops the top five.
    for (Row& r : rows_) r.resize(columns);
    while (rows_.size() > rows) rows_.pop_front();
    while (rows_.size() < rows) rows_.emplace_front(columns);
    columns_ = columns;
}

void PaintedCells::paint_again(TerminalOutput& out) const {
    out.forget_position();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        const auto screen_row = static_cast<USHORT>(r);
        USHORT c = 0;
        while (c < columns_ && !row[c].painted) ++c;
        if (c == columns_) continue;
        out.move_to(screen_row, 0);
        out.color(row[c].attr);  // the blanks' background, as a scroll has it
        // Must come before the cells, which it would otherwise wipe.
        out.erase_line();
        while (c < columns_) {
            USHORT end = c;
            std::string text;
            // Gathers one run of equal attribute; `row[c]` is painted, so each run takes at least
            // one cell.
            while (end < columns_ && row[end].painted && row[end].attr == row[c].attr)
                text += row[end++].ch;
            out.cells(screen_row, c, text.data(), static_cast<USHORT>(text.size()), row[c].attr,
                      columns_);
            c = end;
            while (c < columns_ && !row[c].painted) ++c;
        }
    }
}
