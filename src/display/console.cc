// The console: a write position and colour of its own over the video
// services, the newline rule, and the screenful pause.
#include <cstring>
#include <string>

#include "display/display.h"
#include "platform/video.h"

std::uint16_t current_column = 1;
std::uint16_t page_row = 0;
std::uint16_t screen_rows = 0;

namespace {

constexpr HVIO kVio = 0;
constexpr HKBD kKbd = 0;
const char kPrompt[] = "<Press any key to continue>";

// The console's own state: the screen's size, the write position, the colour.
struct ConsoleState {
    bool started = false;         // screen size known
    bool position_known = false;  // write position taken from the cursor
    USHORT columns = kDefaultColumns;
    USHORT rows = kDefaultRows;
    USHORT row = 0;
    USHORT column = 0;
    BYTE color = static_cast<BYTE>(Color::white);
};
ConsoleState console;

void start() {
    if (console.started) return;
    console.started = true;
    VIOMODEINFO mode{};
    mode.cb = sizeof mode;
    if (VioGetMode(&mode, kVio) == 0 && mode.col > 0 && mode.row > 0) {
        console.columns = mode.col;
        console.rows = mode.row;
    }
}

void take_position() {
    start();
    if (console.position_known) return;
    console.position_known = true;
    USHORT row = 0, column = 0;
    VioGetCurPos(&row, &column, kVio);
    console.row = row < console.rows ? row : console.rows - 1;
    console.column = column < console.columns ? column : 0;
}

// On the bottom row the screen scrolls and the top row is lost.
void newline() {
    if (console.row + 1 >= console.rows) {
        const BYTE blank[2] = {' ', console.color};
        VioScrollUp(0, 0, console.rows - 1, console.columns - 1, 1, blank, kVio);
    } else {
        ++console.row;
    }
    console.column = 0;
}

void place_cursor() { VioSetCurPos(console.row, console.column, kVio); }

// After a pause the screen may have another size: the pages that follow
// are as long as it is now, and the position is taken anew, since the
// terminal has moved its lines.
void follow_screen_size() {
    VIOMODEINFO mode{};
    mode.cb = sizeof mode;
    if (VioGetMode(&mode, kVio) != 0 || mode.col == 0 || mode.row == 0) return;
    screen_rows = mode.row;
    if (mode.col == console.columns && mode.row == console.rows) return;
    console.columns = mode.col;
    console.rows = mode.row;
    console.position_known = false;
}

// The prompt that followed the last text on its line goes once the key is
// in: that text stays whole and the write position is back after it.
void take_prompt_off() {
    take_position();
    const std::size_t length = sizeof kPrompt - 1;
    const std::size_t end = std::size_t{console.row} * console.columns + console.column;
    const std::size_t start = end > length ? end - length : 0;
    console.row = static_cast<USHORT>(start / console.columns);
    console.column = static_cast<USHORT>(start % console.columns);
    const std::string blanks(end - start, ' ');
    write_text(blanks.c_str());
    console.row = static_cast<USHORT>(start / console.columns);
    console.column = static_cast<USHORT>(start % console.columns);
    place_cursor();
}

}  // namespace

void set_text_color(Color color) { console.color = static_cast<BYTE>(color); }

void write_text(const char* text) {
    if (*text == '\0') return;
    take_position();
    place_cursor();
    const char* p = text;
    while (*p) {
        size_t run = std::strcspn(p, "\n\r");
        while (run > 0) {
            size_t room = console.columns - console.column;
            size_t n = run < room ? run : room;
            VioWrtCharStrAtt(p, static_cast<USHORT>(n), console.row, console.column, &console.color,
                             kVio);
            console.column = static_cast<USHORT>(console.column + n);
            p += n;
            run -= n;
            // A run that reaches the right edge goes on at column 0 of the next row.
            if (console.column >= console.columns) newline();
        }
        if (*p == '\n') {
            newline();
            ++p;
        } else if (*p == '\r') {
            console.column = 0;
            ++p;
        }
        place_cursor();
    }
}

void clear_screen() {
    start();
    const BYTE blank[2] = {' ', console.color};
    VioScrollUp(0, 0, console.rows - 1, console.columns - 1, console.rows, blank, kVio);
    console.row = 0;
    console.column = 0;
    console.position_known = true;
    place_cursor();
    // The two line ends of option C follow on standard output: the cleared
    // screen must be there before them.
    flush_video_device();
}

int read_key() {
    KBDKEYINFO key{};
    if (KbdCharIn(&key, IO_WAIT, kKbd) != 0) return -1;
    return key.chChar;
}

void query_screen_mode() {
    VIOMODEINFO mode{};
    mode.cb = sizeof mode;
    // A screen of unknown or no rows counts as 25: a pause at every row end
    // would show one line at a time.
    const bool known = VioGetMode(&mode, kVio) == 0 && mode.row > 0;
    screen_rows = known ? mode.row : kDefaultRows;
}

void end_row(bool newline_first) {
    if (newline_first) write_text("\n");
    current_column = 1;
    ++page_row;
    if (page_row < screen_rows) return;
    write_text(kPrompt);
    read_key();
    follow_screen_size();
    // At the start of a line the next line covers the prompt; after the
    // last text (the summary) nothing would.
    if (newline_first)
        write_text("\r");
    else
        take_prompt_off();
    page_row = 1;
}

bool finish_console() {
    // The shell's prompt starts a line of its own.
    if (console.position_known && console.column != 0) write_text("\n");
    return finish_video_device();
}

void reset_console() {
    console = ConsoleState{};
    current_column = 1;
    page_row = 0;
    screen_rows = 0;
}
