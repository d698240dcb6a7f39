#pragma once
// Plain text: the listing where there is no terminal (a file, a pipe),
// written a line at a time as the console ends each, as long as its text.

#include <cstddef>
#include <string>

#include "platform/memory_screen.h"
#include "platform/video.h"
#include "text/cp437.h"

/// The most bytes put_text_line writes for `length` cells: three of UTF-8
/// a cell, a colour change before each where `colors`, a reset and '\n'.
std::size_t text_line_capacity(std::size_t length, bool colors);

/// Writes the `length` cells `chars` (bytes of the code page) at `out` as
/// one line of text: trailing blanks (spaces, NULs) taken off, each byte as
/// `glyphs` writes it, and '\n'. Where `attrs` is given (a colour a cell),
/// each visible character that changes the colour is preceded by the SGR
/// change, blanks change nothing but at the line's start, and a line that
/// has any change ends with a reset. Returns the end.
char* put_text_line(const char* chars, const BYTE* attrs, std::size_t length,
                    const GlyphTable& glyphs, char* out);

/// The device of plain text: it takes whole lines (write_line), with no
/// right edge and no pause, and sends them to `sink` as they come, in large
/// writes. The listing is laid out for `columns` columns.
class PlainText : public VideoDevice {
public:
    PlainText(TextSink sink, PlainColors colors, const GlyphTable& glyphs, USHORT columns);

    bool get_mode(USHORT* columns, USHORT* rows) override;
    void get_cursor(USHORT* row, USHORT* column) override;
    void set_cursor(USHORT, USHORT) override {}
    void write_cells(USHORT, USHORT, const char*, USHORT, BYTE) override {}
    void scroll_up(USHORT, USHORT, USHORT, USHORT, USHORT, BYTE, BYTE) override {}
    bool read_key(KBDKEYINFO*) override { return false; }
    bool endless() const override { return true; }
    bool takes_lines() const override { return true; }
    void write_line(const char* chars, const BYTE* attrs, std::size_t length) override;
    /// Sends what is held; what failed of any write, with its errno.
    DeviceEnd finish() override;

private:
    void send();

    TextSink sink_;
    bool print_colors_;
    GlyphTable glyphs_;  // a copy: the caller's table need not outlive the device
    USHORT columns_;
    std::string held_;  // lines not sent yet
    DeviceEnd failed_;  // the first write that failed
};
