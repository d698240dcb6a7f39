#pragma once
// The OS/2 video and keyboard services the console is built on. Each call
// works on the VideoDevice it is given in place of the video or keyboard
// handle: the terminal, the Windows console, or an in-memory screen.

#include <cstddef>

#include "platform/os2types.h"

#pragma pack(push, 1)
struct VIOMODEINFO {
    USHORT cb;  // set to sizeof(VIOMODEINFO) by the caller
    BYTE fbType;
    BYTE color;
    USHORT col;  // text columns
    USHORT row;  // text rows
    BYTE reserved[26];
};

struct KBDKEYINFO {
    BYTE chChar;  // character code; 0 or 0xE0 for a key reported with a scan code
    BYTE chScan;
    BYTE fbStatus;
    BYTE bNlsShift;
    USHORT fsState;
    ULONG time;
};
#pragma pack(pop)
static_assert(sizeof(VIOMODEINFO) == 34, "VIOMODEINFO is 34 bytes");

constexpr USHORT IO_WAIT = 0;

/// The size of a screen that tells none (a terminal that reports 0 rows or
/// 0 columns, a failed mode query), and the width of the plain-text screen.
constexpr USHORT kDefaultColumns = 80;
constexpr USHORT kDefaultRows = 25;

/// A scroll's rectangle as the video service takes it: its bottom and right
/// edges held to the screen. False when nothing of it is on the screen.
inline bool clip_scroll(USHORT top, USHORT left, USHORT* bottom, USHORT* right, USHORT columns,
                        USHORT rows) {
    if (rows == 0 || columns == 0) return false;
    if (*bottom >= rows) *bottom = static_cast<USHORT>(rows - 1);
    if (*right >= columns) *right = static_cast<USHORT>(columns - 1);
    return top <= *bottom && left <= *right;
}

/// Cells written at `row`, `column` as the video service writes them: past
/// the right edge the text goes on at the start of the next row, and stops
/// at the screen's end. Calls `piece(row, column, offset, count)` for each
/// row's part: `count` cells of the text from `offset` on.
template <typename Piece>
void for_each_row_piece(USHORT row, USHORT column, USHORT length, USHORT columns, USHORT rows,
                        Piece piece) {
    if (columns == 0) return;
    USHORT offset = 0;
    while (length > 0 && row < rows) {
        if (column >= columns) {
            column = 0;
            ++row;
            continue;
        }
        const USHORT room = static_cast<USHORT>(columns - column);
        const USHORT n = length < room ? length : room;
        piece(row, column, offset, n);
        offset = static_cast<USHORT>(offset + n);
        length = static_cast<USHORT>(length - n);
        column = static_cast<USHORT>(column + n);
    }
}

class VideoDevice;

USHORT VioGetMode(VIOMODEINFO* mode, VideoDevice& vio);
USHORT VioGetCurPos(USHORT* row, USHORT* column, VideoDevice& vio);
USHORT VioSetCurPos(USHORT row, USHORT column, VideoDevice& vio);
/// Writes `length` characters from (row, column) on, all with attribute *attr.
/// The caller keeps the text within one row; nothing scrolls, the cursor stays.
USHORT VioWrtCharStrAtt(const char* text, USHORT length, USHORT row, USHORT column,
                        const BYTE* attr, VideoDevice& vio);
/// Scrolls the rectangle up by `lines`, filling with cell[0] in attribute cell[1].
USHORT VioScrollUp(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   const BYTE* cell, VideoDevice& vio);
/// Waits for one keystroke. Nonzero when the read failed (end of input, hang-up).
USHORT KbdCharIn(KBDKEYINFO* key, USHORT wait, VideoDevice& kbd);

/// How the end of the run on a device went: what failed, and why.
struct DeviceEnd {
    enum class Failure { none, write, restore };
    Failure failure = Failure::none;
    int error = 0;  // errno (GetLastError on Windows) of what failed; 0 where unknown
};

/// The screen and keyboard behind the services.
class VideoDevice {
public:
    virtual ~VideoDevice() = default;
    /// The screen's columns and rows; false when they cannot be had (VioGetMode then fills none).
    virtual bool get_mode(USHORT* columns, USHORT* rows) = 0;
    /// The cursor's row and column from 0; before any set_cursor, where the run found it.
    virtual void get_cursor(USHORT* row, USHORT* column) = 0;
    /// Moves the cursor to (row, column), counted from 0 at the top left.
    virtual void set_cursor(USHORT row, USHORT column) = 0;
    /// Paints `length` characters of the code page from (row, column) on, in `attr`, within the
    /// row.
    virtual void write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                             BYTE attr) = 0;
    /// Moves the rectangle's rows up by `lines`, the rows left filled with fill_char in fill_attr.
    virtual void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                           BYTE fill_char, BYTE fill_attr) = 0;
    /// Waits for one keystroke and gives it in *key; false when the read failed.
    virtual bool read_key(KBDKEYINFO* key) = 0;
    /// Sends what the device holds back to the screen now, the cursor
    /// included: standard output may write on the same screen next.
    virtual void flush() {}
    /// What is painted next fills about `rows` rows from the cursor on: a
    /// screen kept in memory makes room for them at once. Only a hint.
    virtual void expect_rows(std::size_t) {}
    /// True for a screen that never fills: it goes on below without end, and
    /// no key can be read, so no pause falls due on it.
    virtual bool endless() const { return false; }
    /// True for a device of plain text, which takes its text a line at a
    /// time (write_line): no positions, no right edge, no pause.
    virtual bool takes_lines() const { return false; }
    /// One line of `length` characters of the code page, `attrs` the colour
    /// of each; the device ends it. Only where takes_lines().
    virtual void write_line(const char* /*chars*/, const BYTE* /*attrs*/, std::size_t /*length*/) {}
    /// The end of the run: what is pending goes out and the device is left as
    /// it was found; what failed of that, if anything.
    virtual DeviceEnd finish() = 0;
};

/// What the command line asked of colours (--color), for the console.
enum class ColorWhen {
    unasked,    // as the environment says: none where NO_COLOR is set
    always,     // on the terminal, and in the plain text of a file or pipe too
    automatic,  // on the terminal only, whatever NO_COLOR says
    never,      // nowhere
};
