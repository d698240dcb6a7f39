#pragma once
// A copy of the cells the program painted on the terminal, to paint them
// again after a stop, when the shell has written on the screen.

#include <deque>
#include <vector>

#include "platform/os2types.h"

class TerminalOutput;

class PaintedCells {
public:
    PaintedCells(USHORT columns, USHORT rows);

    /// `length` characters painted from (row, column) on, within one row.
    void paint(USHORT row, USHORT column, const char* text, USHORT length, BYTE attr);
    /// Every cell painted with `fill_char` in `fill_attr`.
    void fill(BYTE fill_char, BYTE fill_attr);
    /// The whole screen up by `lines`, the new rows painted blank.
    void scroll(USHORT lines, BYTE fill_char, BYTE fill_attr);
    /// Another size: the rows keep their place from the bottom, as
    /// terminals keep the cursor's line; cut or widened on the right.
    void resize(USHORT columns, USHORT rows);
    /// Every row this program painted, as it painted it, through `out`;
    /// the cells it never painted blank, the rows it never painted left alone.
    void paint_again(TerminalOutput& out) const;

private:
    struct Cell {
        char ch = ' ';
        BYTE attr = 7;
        bool painted = false;  // by this program; the others hold what it never saw
    };
    using Row = std::vector<Cell>;

    USHORT columns_;
    std::deque<Row> rows_;
};
