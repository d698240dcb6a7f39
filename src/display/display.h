#pragma once
// The listing display: the console with its colours, row ends and the
// screenful pause, and the listing that is painted through it.

#include <cstdint>

#include "core/records.h"
#include "platform/filesys.h"

/// The sixteen colours of the text palette, in the PC's order; text is always
/// on black. The bright forms are the dark ones plus 8.
enum class Color : std::uint8_t {
    black,
    blue,
    green,
    cyan,
    red,
    magenta,
    brown,
    white,
    dark_grey,
    light_blue,
    light_green,
    light_cyan,
    light_red,
    light_magenta,
    yellow,
    bright_white,
};

// Paging state, shared with the listing.
extern std::uint16_t current_column;  // 1-based cell the listing writes next
extern std::uint16_t page_row;        // lines the current screenful holds
extern std::uint16_t screen_rows;     // text rows, from the mode query

/// Sets the colour of what is written next.
void set_text_color(Color color);
/// Writes a NUL-terminated code-page-437 text at the write position, acting
/// on "\n" and "\r" only; every other byte is drawn as its glyph.
void write_text(const char* text);
/// Fills the screen with spaces in the current colour; position to the top-left.
void clear_screen();
/// Waits for one keystroke; -1 when the read failed.
int read_key();
/// The mode query: screen_rows takes the row count (0 when the query fails).
void query_screen_mode();
/// Ends a line of the listing (with a newline first when `newline_first`),
/// counts it and pauses with "<Press any key to continue>" when the screen is full.
void end_row(bool newline_first);

/// The end of the run on the screen: pending output goes out and the terminal
/// is left as it was found. False when output could not be written.
bool finish_console();
/// Puts the console back to its state at program start (for tests).
void reset_console();

/// Paints the listing of the catalogue, then the summary line; the label
/// and the free space come from `files`.
void show_listing(FileSystem& files);
/// The summary line: entries, bytes used, allocated and free on the drive,
/// in light cyan, ended by end_row(false). The last step of show_listing.
void show_summary(FileSystem& files);
/// `value` in decimal with commas between groups of three digits, in a
/// static buffer that the next call overwrites.
const char* format_thousands(ByteTotal value);
