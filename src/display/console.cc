// The console: a write position and colour of its own over the video
// services, the newline rule, and the screenful pause, which counts the
// lines that the text takes on the screen.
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
constexpr USHORT kPromptLength = sizeof kPrompt - 1;

// The console's own state: the screen's size, the write position, the colour.
struct ConsoleState {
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
};
ConsoleState console;

// The listing's line in progress, since its last line end: the text it
// holds so far, to paint it again after a pause that has to come before it.
struct LineInProgress {
    std::string chars;
    std::string attrs;
    // page_row when it began; 0 before the listing's first row end (the
    // header and the top rule, which are never moved to another page).
    std::uint16_t start = 0;
};
LineInProgress line;
// The line ends of the header that the listing counted ahead, in its
// page_row of 3: the empty line, the header and the top rule. A pause
// among them counts those that follow as they come.
std::uint16_t line_ends_ahead = 0;

void put_text(const char* text, bool listing);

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
    console.wrapped = false;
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
// are as long as it is now, their lines counted at its width, and the
// position is taken anew, since the terminal has moved its lines.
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

// The lines that the prompt takes, written from the write position, beyond
// those already counted: the line it starts on is counted once the line
// before it has ended, and a prompt after the last text (the summary) has
// that text's line, counted by its row end. At most half the screen, so
// that even where the prompt cannot fit the pages hold more than a line.
std::uint16_t prompt_lines_beyond() {
    const unsigned column = console.column;
    unsigned beyond = (column + kPromptLength - 1) / console.columns;
    if (column > 0 && beyond > 0) --beyond;
    const unsigned most = screen_rows > 1 ? (screen_rows - 1u) / 2 : 0;
    return static_cast<std::uint16_t>(beyond < most ? beyond : most);
}

// Whether the screen is full: one more line of text, and its pause, would
// scroll a line of this screenful away unseen.
bool screen_full() { return page_row + prompt_lines_beyond() >= screen_rows; }

void begin_line(std::uint16_t start) {
    line.chars.clear();
    line.attrs.clear();
    line.start = start;
}

// The prompt where the next output goes, a key, and the screen's new size.
// Where `may_cover` and the prompt fits on its row, the next line covers it
// from column 0; otherwise it is taken off again and the write position is
// back where it began (the text that follows may be shorter, or the prompt
// took more than a row).
void pause(bool may_cover) {
    take_position();
    const bool cover = may_cover && prompt_lines_beyond() == 0;
    put_text(kPrompt, false);
    read_key();
    follow_screen_size();
    take_position();
    if (cover) {
        put_text("\r", false);
    } else {
        // From the cursor back over the prompt: where it began, also after
        // a resize has moved the terminal's lines.
        const std::size_t end = std::size_t{console.row} * console.columns + console.column;
        const std::size_t start = end > kPromptLength ? end - kPromptLength : 0;
        const auto start_row = static_cast<USHORT>(start / console.columns);
        const auto start_column = static_cast<USHORT>(start % console.columns);
        console.row = start_row;
        console.column = start_column;
        const std::string blanks(end - start, ' ');
        put_text(blanks.c_str(), false);
        console.row = start_row;
        console.column = start_column;
        console.wrapped = false;
        place_cursor();
    }
    page_row = 1;
    line_ends_ahead = 0;
    begin_line(1);
}

// The listing's line goes on past the right edge, onto a line of its own.
// When the line could not end on this screenful, the pause comes first:
// before the line, which is taken off and painted again after the key, so
// that it is seen whole; or, for a line that began the screenful and is
// longer than a screen, here.
void line_goes_on() {
    ++page_row;
    if (!screen_full()) return;
    if (line.start < 2) {
        pause(false);
        return;
    }
    const LineInProgress held = line;
    const std::uint16_t taken = static_cast<std::uint16_t>(page_row - held.start);
    const USHORT first = console.row > taken ? static_cast<USHORT>(console.row - taken) : 0;
    const BYTE blank[2] = {' ', console.color};
    VioScrollUp(first, 0, console.row, console.columns - 1,
                static_cast<USHORT>(console.row - first + 1), blank, kVio);
    console.row = first;
    console.column = 0;
    console.wrapped = false;
    pause(true);
    const BYTE color = console.color;
    for (std::size_t i = 0; i < held.chars.size();) {
        std::size_t end = i;
        while (end < held.chars.size() && held.attrs[end] == held.attrs[i]) ++end;
        console.color = static_cast<BYTE>(held.attrs[i]);
        put_text(held.chars.substr(i, end - i).c_str(), true);
        i = end;
    }
    console.color = color;
}

// `text` at the write position; with `listing` its lines are the listing's,
// counted for the pause, and the pause comes where a line needs it.
void put_text(const char* text, bool listing) {
    if (*text == '\0') return;
    take_position();
    place_cursor();
    const bool paging = listing && screen_rows > 0;
    const char* p = text;
    while (*p) {
        size_t run = std::strcspn(p, "\n\r");
        while (run > 0) {
            // A character after a filled row: the line goes on there.
            while (console.wrapped) {
                console.wrapped = false;
                if (paging) line_goes_on();
            }
            size_t room = console.columns - console.column;
            size_t n = run < room ? run : room;
            VioWrtCharStrAtt(p, static_cast<USHORT>(n), console.row, console.column, &console.color,
                             kVio);
            if (paging) {
                line.chars.append(p, n);
                line.attrs.append(n, static_cast<char>(console.color));
            }
            console.column = static_cast<USHORT>(console.column + n);
            p += n;
            run -= n;
            // A run that reaches the right edge goes on at column 0 of the next row.
            if (console.column >= console.columns) {
                newline();
                console.wrapped = true;
            }
        }
        if (*p == '\n') {
            // After a filled row the position is on the next already.
            if (!console.wrapped) newline();
            console.wrapped = false;
            if (paging) {
                if (line_ends_ahead > 0) {
                    --line_ends_ahead;
                } else {
                    ++page_row;
                    if (screen_full()) pause(true);
                }
                begin_line(0);
            }
            ++p;
        } else if (*p == '\r') {
            console.column = 0;
            console.wrapped = false;
            ++p;
        }
        place_cursor();
    }
}

}  // namespace

void set_text_color(Color color) { console.color = static_cast<BYTE>(color); }

void write_text(const char* text) { put_text(text, true); }

void clear_screen() {
    start();
    const BYTE blank[2] = {' ', console.color};
    VioScrollUp(0, 0, console.rows - 1, console.columns - 1, console.rows, blank, kVio);
    console.row = 0;
    console.column = 0;
    console.wrapped = false;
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
    line_ends_ahead = 3;
    begin_line(0);
}

void end_row(bool newline_first) {
    if (newline_first) put_text("\n", false);
    current_column = 1;
    ++page_row;
    line_ends_ahead = 0;
    begin_line(page_row);
    if (!screen_full()) return;
    // At the start of a line the next line covers a prompt of one row; after
    // the last text (the summary) nothing would.
    pause(newline_first);
}

bool finish_console() {
    // The shell's prompt starts a line of its own.
    if (console.position_known && console.column != 0) write_text("\n");
    return finish_video_device();
}

void reset_console() {
    console = ConsoleState{};
    line = LineInProgress{};
    line_ends_ahead = 0;
    current_column = 1;
    page_row = 0;
    screen_rows = 0;
}
