// The console: a write position and colour of its own over the video
// services, the newline rule, and the screenful pause, which counts the
// lines that the text takes on the screen.
#include <cstring>
#include <string>

#include "display/display.h"
#include "platform/video.h"

namespace {

const char kPrompt[] = "<Press any key to continue>";
constexpr USHORT kPromptLength = sizeof kPrompt - 1;

// The lines a listing writes before its first row: the empty line, the
// header and the top rule.
constexpr std::uint16_t kHeaderLines = 3;

}  // namespace

void Console::start() {
    if (state_.started) return;
    state_.started = true;
    VIOMODEINFO mode{};
    mode.cb = sizeof mode;
    if (VioGetMode(&mode, *device_) == 0 && mode.col > 0 && mode.row > 0) {
        state_.columns = mode.col;
        state_.rows = mode.row;
    }
    // Asked after the mode: a screen opened when first used is open now.
    state_.lines = device_->takes_lines();
}

USHORT Console::columns() {
    start();
    return state_.columns;
}

bool Console::writes_plain_text() {
    start();
    return state_.lines;
}

bool Console::can_pause() {
    start();
    return !device_->endless();
}

void Console::take_position() {
    start();
    if (state_.position_known) return;
    state_.position_known = true;
    USHORT row = 0, column = 0;
    VioGetCurPos(&row, &column, *device_);
    state_.row = row < state_.rows ? row : state_.rows - 1;
    state_.column = column < state_.columns ? column : 0;
    state_.wrapped = false;
}

// On the bottom row the screen scrolls and the top row is lost.
void Console::newline() {
    if (state_.row + 1 >= state_.rows) {
        const BYTE blank[2] = {' ', state_.color};
        VioScrollUp(0, 0, state_.rows - 1, state_.columns - 1, 1, blank, *device_);
    } else {
        ++state_.row;
    }
    state_.column = 0;
}

void Console::place_cursor() { VioSetCurPos(state_.row, state_.column, *device_); }

// After a pause the screen may have another size: the pages that follow
// are as long as it is now, their lines counted at its width, and the
// position is taken anew, since the terminal has moved its lines.
void Console::follow_screen_size() {
    VIOMODEINFO mode{};
    mode.cb = sizeof mode;
    if (VioGetMode(&mode, *device_) != 0 || mode.col == 0 || mode.row == 0) return;
    screen_rows_ = mode.row;
    if (mode.col == state_.columns && mode.row == state_.rows) return;
    state_.columns = mode.col;
    state_.rows = mode.row;
    state_.position_known = false;
}

// The lines that the prompt takes, written from the write position, beyond
// those already counted: the line it starts on is counted once the line
// before it has ended, and a prompt after the last text (the summary) has
// that text's line, counted by its row end. At most half the screen, so
// that even where the prompt cannot fit the pages hold more than a line.
std::uint16_t Console::prompt_lines_beyond() const {
    const unsigned column = state_.column;
    unsigned beyond = (column + kPromptLength - 1) / state_.columns;
    if (column > 0 && beyond > 0) --beyond;
    const unsigned most = screen_rows_ > 1 ? (screen_rows_ - 1u) / 2 : 0;
    return static_cast<std::uint16_t>(beyond < most ? beyond : most);
}

// Whether the screen is full: one more line of text, and its pause, would
// scroll a line of this screenful away unseen. The one place a pause is decided.
bool Console::pause_due() const {
    return !device_->endless() && page_row_ + prompt_lines_beyond() >= screen_rows_;
}

// A line of the listing ended: counted, and where the screen is full the
// pause is due before the next output of the run, never after its last.
// It keeps the colour in force now, at the row's end.
void Console::count_line(bool may_cover) {
    ++page_row_;
    if (!pause_due()) return;
    pause_pending_ = true;
    pending_cover_ = may_cover;
    pending_color_ = state_.color;
}

// The pause that a line end made due, now that more of the run follows.
void Console::pause_if_pending() {
    if (!pause_pending_) return;
    pause_pending_ = false;
    const BYTE color = state_.color;
    state_.color = pending_color_;
    pause(pending_cover_);
    state_.color = color;
}

void Console::begin_line(std::uint16_t start) {
    line_.chars.clear();
    line_.attrs.clear();
    line_.start = start;
}

// The prompt where the next output goes, a key, and the screen's new size.
// Where `may_cover` and the prompt fits on its row, the next line covers it
// from column 0; otherwise it is taken off again and the write position is
// back where it began (the text that follows may be shorter, or the prompt
// took more than a row).
void Console::pause(bool may_cover) {
    pause_pending_ = false;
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
        const std::size_t end = std::size_t{state_.row} * state_.columns + state_.column;
        const std::size_t start = end > kPromptLength ? end - kPromptLength : 0;
        const auto start_row = static_cast<USHORT>(start / state_.columns);
        const auto start_column = static_cast<USHORT>(start % state_.columns);
        state_.row = start_row;
        state_.column = start_column;
        const std::string blanks(end - start, ' ');
        put_text(blanks.c_str(), false);
        state_.row = start_row;
        state_.column = start_column;
        state_.wrapped = false;
        place_cursor();
    }
    page_row_ = 1;
    line_ends_ahead_ = 0;
    next_line_counted_ = false;
    begin_line(1);
}

// The listing's line goes on past the right edge, onto a line of its own.
// When the line could not end on this screenful, the pause comes first:
// before the line, which is taken off and painted again after the key, so
// that it is seen whole; or, for a line that began the screenful and is
// longer than a screen, here.
void Console::line_goes_on() {
    ++page_row_;
    if (!pause_due()) return;
    if (line_.start < 2) {
        pause(false);
        return;
    }
    const LineInProgress held = line_;
    const std::uint16_t taken = static_cast<std::uint16_t>(page_row_ - held.start);
    const USHORT first = state_.row > taken ? static_cast<USHORT>(state_.row - taken) : 0;
    const BYTE blank[2] = {' ', state_.color};
    VioScrollUp(first, 0, state_.row, state_.columns - 1,
                static_cast<USHORT>(state_.row - first + 1), blank, *device_);
    state_.row = first;
    state_.column = 0;
    state_.wrapped = false;
    pause(true);
    const BYTE color = state_.color;
    for (std::size_t i = 0; i < held.chars.size();) {
        std::size_t end = i;
        while (end < held.chars.size() && held.attrs[end] == held.attrs[i]) ++end;
        state_.color = static_cast<BYTE>(held.attrs[i]);
        put_text(held.chars.substr(i, end - i).c_str(), true);
        i = end;
    }
    state_.color = color;
}

// As much of the run of `length` characters as the row has room for, at
// the write position in the current colour; a run that reaches the right
// edge goes on at column 0 of the next row. Returns the characters written.
std::size_t Console::paint_run(const char* text, std::size_t length) {
    const std::size_t room = state_.columns - state_.column;
    const std::size_t n = length < room ? length : room;
    VioWrtCharStrAtt(text, static_cast<USHORT>(n), state_.row, state_.column, &state_.color,
                     *device_);
    state_.column = static_cast<USHORT>(state_.column + n);
    if (state_.column >= state_.columns) {
        newline();
        state_.wrapped = true;
    }
    return n;
}

// "\n" (the newline rule: true) or "\r" at the write position.
bool Console::act_on_control(char c) {
    // After a filled row the position is on the next already.
    if (c == '\n' && !state_.wrapped) newline();
    if (c == '\r') state_.column = 0;
    state_.wrapped = false;
    return c == '\n';
}

// Text at the write position. The listing's text (`counted`) has its
// lines counted for the pause, which comes where a line needs it; the
// console's own (the prompt, its erasure, the newline of a row end) none.
void Console::put_text(const char* text, bool counted) {
    if (*text == '\0') return;
    start();
    if (state_.lines) {
        put_line_text(text);
        return;
    }
    pause_if_pending();
    take_position();
    place_cursor();
    const char* p = text;
    while (*p) {
        std::size_t run = std::strcspn(p, "\n\r");
        while (run > 0) {
            pause_if_pending();
            // A character after a filled row: the listing's line goes on there.
            while (state_.wrapped) {
                state_.wrapped = false;
                if (counted) line_goes_on();
            }
            const BYTE color = state_.color;
            const std::size_t n = paint_run(p, run);
            if (counted) {
                line_.chars.append(p, n);
                line_.attrs.append(n, static_cast<char>(color));
            }
            p += n;
            run -= n;
        }
        if (*p) pause_if_pending();
        if (*p && act_on_control(*p++) && counted) {
            if (line_ends_ahead_ > 0)
                --line_ends_ahead_;
            else
                count_line(true);
            begin_line(0);
        }
        place_cursor();
    }
}

// Plain text: the line is built as the screen's row would be ("\r" goes
// back to its start) and goes to the device at its end. Lines before the
// first that holds text are never written, and empty ones only where a
// line with text follows, as the rows of a screen from its first written
// to its last.
void Console::put_line_text(const char* text) {
    for (const char* p = text; *p;) {
        const std::size_t run = std::strcspn(p, "\n\r");
        if (run > 0) {
            PlainLine& line = plain_;
            const std::size_t end = line.column + run;
            if (line.column == line.chars.size()) {
                // At the line's end, as nearly all text comes.
                line.chars.append(p, run);
                line.attrs.append(run, static_cast<char>(state_.color));
            } else {
                if (line.chars.size() < end) {
                    line.chars.resize(end, ' ');
                    line.attrs.resize(end, static_cast<char>(state_.color));
                }
                line.chars.replace(line.column, run, p, run);
                line.attrs.replace(line.column, run, run, static_cast<char>(state_.color));
            }
            line.column = end;
            p += run;
            continue;
        }
        if (*p++ == '\r')
            plain_.column = 0;
        else
            end_plain_line();
    }
}

void Console::end_plain_line() {
    PlainLine& line = plain_;
    if (!line.chars.empty()) {
        for (; line.empty_lines > 0; --line.empty_lines) device_->write_line("", nullptr, 0);
        device_->write_line(line.chars.data(), reinterpret_cast<const BYTE*>(line.attrs.data()),
                            line.chars.size());
        line.any_written = true;
    } else if (line.any_written) {
        ++line.empty_lines;
    }
    line.chars.clear();
    line.attrs.clear();
    line.column = 0;
}

void Console::set_text_color(Color color) { state_.color = static_cast<BYTE>(color); }

// Before the mode query there are no pages to count.
void Console::write_text(const char* text) { put_text(text, screen_rows_ != 0); }

void Console::clear_screen() {
    start();
    pause_pending_ = false;
    if (state_.lines) {
        plain_ = PlainLine{};  // the text written so far is gone, as from a screen
        return;
    }
    const BYTE blank[2] = {' ', state_.color};
    VioScrollUp(0, 0, state_.rows - 1, state_.columns - 1, state_.rows, blank, *device_);
    state_.row = 0;
    state_.column = 0;
    state_.wrapped = false;
    state_.position_known = true;
    place_cursor();
    // The two line ends of option C follow on standard output: the cleared
    // screen must be there before them.
    device_->flush();
}

int Console::read_key() {
    KBDKEYINFO key{};
    if (KbdCharIn(&key, IO_WAIT, *device_) != 0) return -1;
    return key.chChar;
}

void Console::query_screen_mode() {
    VIOMODEINFO mode{};
    mode.cb = sizeof mode;
    // A screen of unknown or no rows counts as 25: a pause at every row end
    // would show one line at a time.
    const bool known = VioGetMode(&mode, *device_) == 0 && mode.row > 0;
    screen_rows_ = known ? mode.row : kDefaultRows;
    line_ends_ahead_ = kHeaderLines;
    begin_line(0);
}

void Console::begin_listing(bool after_other_output) {
    if (after_other_output) {
        // Its line ends are counted as they come, after what the run wrote before.
        continue_output();
        return;
    }
    query_screen_mode();
    page_row_ = kHeaderLines;
}

void Console::continue_output() {
    if (screen_rows_ == 0) {
        // The run's first output: on a line of its own, as a listing's
        // header is, below the line it found the cursor on.
        query_screen_mode();
        page_row_ = 0;
        line_ends_ahead_ = 0;
        next_line_counted_ = false;
        write_text("\n");
        return;
    }
    take_position();
    pause_if_pending();  // more of the run follows
    line_ends_ahead_ = 0;
    const bool line_open = state_.lines ? plain_.column != 0 : state_.column != 0 || state_.wrapped;
    if (line_open) {
        put_text("\n", false);
        // Where the row end before did not count the line it leads to, it is counted now.
        if (!next_line_counted_) count_line(true);
    }
    next_line_counted_ = false;
    begin_line(0);
}

void Console::end_row(bool newline_first) {
    if (newline_first) put_text("\n", false);
    current_column_ = 1;
    line_ends_ahead_ = 0;
    next_line_counted_ = !newline_first;
    begin_line(static_cast<std::uint16_t>(page_row_ + 1));
    // At the start of a line the next line covers a prompt of one row; after
    // the last text (the summary) nothing would.
    count_line(newline_first);
}

void Console::expect_rows(std::size_t rows) { device_->expect_rows(rows); }

DeviceEnd Console::finish() {
    // Nothing of the run follows: a pause still due never comes. The
    // shell's prompt starts a line of its own.
    pause_pending_ = false;
    if (state_.lines) {
        if (!plain_.chars.empty()) end_plain_line();
    } else if (state_.position_known && state_.column != 0) {
        put_text("\n", false);
    }
    return device_->finish();
}
