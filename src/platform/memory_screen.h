#pragma once
// A screen of character cells in memory, with a cursor. Tests read its
// cells and colours; with no terminal it is the screen, and it writes its
// rows to standard output at the end of the run (as plain text: there it
// keeps no colours unless asked to).

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/video.h"
#include "text/cp437.h"

/// Where a screen's text goes at the end of the run: a file (standard
/// output), a string, or nowhere.
class TextSink {
public:
    TextSink() = default;
    explicit TextSink(std::FILE* file) : file_(file) {}
    explicit TextSink(std::string* text) : text_(text) {}
    bool connected() const { return file_ || text_; }
    /// Appends `size` bytes; false, with errno set, when the file took fewer.
    bool write(const char* data, std::size_t size);

private:
    std::FILE* file_ = nullptr;
    std::string* text_ = nullptr;
};

/// What the no-terminal screen does with the colours of its cells.
enum class PlainColors {
    dropped,  // every cell reads as colour 7; the text has none
    printed,  // kept, and the text carries them as SGR changes
};

class MemoryScreen : public VideoDevice {
public:
    /// A test's screen of that size, all blank, colours kept; finish() writes
    /// its text to `sink` as code page 437's glyphs, whatever page it shows.
    MemoryScreen(USHORT columns, USHORT rows, TextSink sink = TextSink());

    /// The no-terminal screen: 80 columns, rows enough that no pause falls
    /// due, allocated as they are written; finish() writes its text to `sink`.
    /// Its colours as `colors` says, its characters as `glyphs` writes them.
    MemoryScreen(TextSink sink, PlainColors colors, const GlyphTable& glyphs = cp437_utf8_glyphs());

    bool get_mode(USHORT* columns, USHORT* rows) override;
    void get_cursor(USHORT* row, USHORT* column) override;
    void set_cursor(USHORT row, USHORT column) override;
    void write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                     BYTE attr) override;
    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr) override;
    /// There is no keyboard behind it: every read fails, so nothing waits.
    bool read_key(KBDKEYINFO* key) override;
    void expect_rows(std::size_t rows) override;
    /// The no-terminal screen goes on below without end, and no key is read.
    bool endless() const override { return unbounded_; }
    /// Writes the rows from the first to the last ever written to the sink,
    /// as lines without trailing spaces (UTF-8 unless the screen was made
    /// with other glyphs), each ended by '\n'. Where the colours are printed,
    /// each visible character that changes the colour is preceded by the SGR
    /// change, and a line that has any ends with a reset.
    DeviceEnd finish() override;

    // Reading back.
    USHORT columns() const { return columns_; }
    USHORT rows() const { return rows_; }
    USHORT cursor_row() const { return cursor_row_; }
    USHORT cursor_column() const { return cursor_col_; }
    char char_at(USHORT row, USHORT column) const;
    BYTE attr_at(USHORT row, USHORT column) const;
    /// The row's characters (bytes of the code page), trailing spaces removed.
    std::string row_text(USHORT row) const;
    /// One hex digit per cell of row_text(row): the colour of each character.
    std::string row_colors(USHORT row) const;

protected:
    /// The no-terminal screen whose cells keep their colours where
    /// `keep_colors`, and whose text carries them where `print_colors`.
    MemoryScreen(TextSink sink, bool keep_colors, bool print_colors, const GlyphTable& glyphs);

private:
    /// Makes sure the rows up to `row` are allocated (blank: spaces in white).
    void allocate_to(USHORT row);
    std::size_t allocated_rows() const { return columns_ ? chars_.size() / columns_ : 0; }
    std::size_t at(USHORT row, USHORT column) const { return (origin_ + row) * columns_ + column; }
    void note_written(USHORT row);
    /// Puts the text of the kept row `kept_row` (the rows scrolled out
    /// counted too) as UTF-8, trailing blanks removed, and '\n' at `out`,
    /// which has room for max_row_text() bytes; returns the end.
    char* put_row_text(std::size_t kept_row, char* out) const;
    /// At most three bytes of UTF-8 a cell (and a colour change before
    /// each, where printed), a reset and the line end.
    std::size_t max_row_text() const;

    USHORT columns_;
    USHORT rows_;
    bool unbounded_ = false;     // rows are allocated only as they are written
    bool colors_ = true;         // attrs_ is kept
    bool print_colors_ = false;  // and written into the text
    // A copy: the caller's table need not outlive the screen.
    GlyphTable glyphs_ = cp437_utf8_glyphs();
    // Row after row, columns_ cells each: the characters and (where kept)
    // their attributes.
    std::vector<char> chars_;
    std::vector<BYTE> attrs_;
    USHORT cursor_row_ = 0;
    USHORT cursor_col_ = 0;
    TextSink sink_;                 // where finish() writes the rows
    std::size_t origin_ = 0;        // the rows scrolled out above the screen, kept
    long long first_written_ = -1;  // kept rows, from the first ever
    long long last_written_ = -1;
};
