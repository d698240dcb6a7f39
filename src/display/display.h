#pragma once
// The listing display: the console with its colours, row ends and the
// screenful pause, and the listing that is painted through it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/records.h"
#include "platform/filesys.h"
#include "platform/video.h"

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

/// The console that the listing is painted through: a write position and
/// colour of its own on the device it paints on, the line ends of the
/// listing, and the pause when the screen is full. It alone counts the
/// lines of a screenful and decides a pause. One for the whole run.
class Console {
public:
    /// A console at program start on `device` (not owned), which outlives it.
    explicit Console(VideoDevice& device) : device_(&device) {}

    /// Sets the colour of what is written next.
    void set_text_color(Color color);
    /// Writes NUL-terminated text in the code page at the write position, acting
    /// on "\n" and "\r" only; every other byte is drawn as its glyph.
    void write_text(const char* text);
    /// Fills the screen with spaces in the current colour; position to the top-left.
    void clear_screen();
    /// Waits for one keystroke; -1 when the read failed.
    int read_key();
    /// A listing begins: its header's lines (the empty line, the header and
    /// the top rule) are written next. First in the run, the screen's rows
    /// are asked and the header's lines stand counted; `after_other_output`
    /// (a listing or message of the run stands before it) ends the line in
    /// progress and counts every line as it comes.
    void begin_listing(bool after_other_output);
    /// The run's output goes on after what it wrote: the line in progress
    /// is ended, and every line end that follows is counted as it comes.
    /// Before any output, the mode query first, and a line end as the
    /// listing's header begins with.
    void continue_output();
    /// Ends a line of the listing (with a newline first when `newline_first`)
    /// and counts it; where the screen is then full, "<Press any key to
    /// continue>" and a key come before the run's next output, and never
    /// after its last. The next cell is the row's first again.
    void end_row(bool newline_first);
    /// The screen's text columns (plain text: the width it is laid out for).
    USHORT columns();
    /// True for plain text, which has no right edge: a line is as long as its text.
    bool writes_plain_text();
    /// True where a pause may come: a screen that fills, with a keyboard.
    bool can_pause();
    /// The 1-based cell of the row that the listing writes next.
    std::uint16_t current_column() const { return current_column_; }
    /// The listing's next cell is the next one of the row.
    void next_column() { ++current_column_; }
    /// What is painted next fills about `rows` rows (VideoDevice::expect_rows).
    void expect_rows(std::size_t rows);
    /// The end of the run on the screen: an open line is ended, pending output
    /// goes out and the terminal is left as it was found.
    DeviceEnd finish();

private:
    friend struct ConsoleProbe;  // the tests' view of the paging state

    // The console's own state: the screen's size, the write position, the colour.
    struct State {
        bool started = false;         // screen size known
        bool position_known = false;  // write position taken from the cursor
        USHORT columns = kDefaultColumns;
        USHORT rows = kDefaultRows;
        USHORT row = 0;
        USHORT column = 0;
        BYTE color = static_cast<BYTE>(Color::white);
        // The last run filled its row: the position is at the start of the
        // next, where a line end that follows leaves it (the screen's line end
        // was that wrap), and where the line goes on if more text follows.
        bool wrapped = false;
        bool lines = false;  // the device takes plain text a line at a time
    };

    // Plain text: the line being written, which has no right edge; a
    // character was put on it where `chars` holds any.
    struct PlainLine {
        std::string chars;
        std::string attrs;
        std::size_t column = 0;
        bool any_written = false;     // a line with text has gone to the device
        std::size_t empty_lines = 0;  // ended since, to go out before the next with text
    };

    // The listing's line in progress, since its last line end: the text it
    // holds so far, to paint it again after a pause that has to come before it.
    struct LineInProgress {
        std::string chars;
        std::string attrs;
        // page_row_ when it began; 0 before the listing's first row end (the
        // header and the top rule, which are never moved to another page).
        std::uint16_t start = 0;
    };

    void start();
    void take_position();
    void newline();
    void place_cursor();
    void query_screen_mode();
    void follow_screen_size();
    std::uint16_t prompt_lines_beyond() const;
    bool pause_due() const;
    void count_line(bool may_cover);
    void pause_if_pending();
    void begin_line(std::uint16_t start);
    void pause(bool may_cover);
    void line_goes_on();
    std::size_t paint_run(const char* text, std::size_t length);
    bool act_on_control(char c);
    void put_text(const char* text, bool counted);
    void put_line_text(const char* text);
    void end_plain_line();

    VideoDevice* device_;  // never null
    State state_;
    LineInProgress line_;
    std::uint16_t current_column_ = 1;  // 1-based cell the listing writes next
    std::uint16_t page_row_ = 0;        // lines the current screenful holds
    std::uint16_t screen_rows_ = 0;     // text rows, from the mode query; 0 before it
    // The header's line ends, counted ahead when the listing began. A pause
    // among them counts those that follow as they come.
    std::uint16_t line_ends_ahead_ = 0;
    // A row end with no newline first counted the line that comes after it
    // (where a pause left page_row_ at the line it stands on, it did not).
    bool next_line_counted_ = false;
    // A line end filled the screen: the pause comes before the next output,
    // in the colour of that row's end (pending_cover_: as pause's may_cover).
    bool pause_pending_ = false;
    bool pending_cover_ = false;
    BYTE pending_color_ = 0;
    PlainLine plain_;
};

/// Paints the listing of `catalog` on `console` as `options` ask, then the
/// summary line; the label and the free space come from `files`, for the
/// volume the catalogue was read from. `after_other_output`: a listing or
/// message of the run stands before it, whose line it ends.
void show_listing(Console& console, FileSystem& files, const RunOptions& options,
                  const Catalog& catalog, bool after_other_output = false);
/// A message of the run as a line of the listing, after what stands before
/// it (`set_off`: and an empty line): `text` (in the code page) in white,
/// counted for the pause.
void show_message(Console& console, const char* text, bool set_off = false);
/// The summary line of `catalog`: entries, bytes used, allocated and free
/// on its volume (asked now, after every pause), in light cyan, ended by
/// end_row(false). The last step of show_listing.
void show_summary(Console& console, FileSystem& files, const Catalog& catalog);
/// `value` in decimal with commas between groups of three digits, in a
/// static buffer that the next call overwrites.
const char* format_thousands(ByteTotal value);
