// The controlling terminal as the screen and keyboard. Cells go out as
// UTF-8 glyphs of code page 437 with colour escapes at absolute positions;
// the keyboard is read raw, one keystroke at a time, for the read alone.
#include "platform/posix/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/posix/keys.h"
#include "platform/posix/signals.h"
#include "platform/sgr.h"
#include "text/cp437.h"

namespace {

// Every escape sequence the device sends (ECMA-48).
const char kResetColor[] = "\x1b[0m";   // SGR 0: the terminal's own colours again
const char kEraseScreen[] = "\x1b[2J";  // ED 2: every cell blank, the cursor stays
const char kAskPosition[] = "\x1b[6n";  // DSR 6: answered by ESC [ row ; column R
const char kNextLine[] = "\r\n";        // column 0 of the next row; scrolls on the bottom row
const char kEraseLine[] = "\x1b[2K";    // EL 2: the cursor's row blank, the cursor stays

constexpr int kAnswerWaitMs = 500;  // a remote terminal answers within its round trip
// How long after the query an answer that came late is still waited for,
// at the latest when the terminal is given back: it must not reach the shell.
constexpr int kLateAnswerMs = 1500;
constexpr int kSequenceWaitMs = 50;  // the rest of an escape sequence or UTF-8 character
constexpr std::size_t kLargeWrite = 1 << 16;
// The size of a terminal that reports none.
constexpr USHORT kDefaultColumns = 80;
constexpr USHORT kDefaultRows = 25;

long long now_ms() { return monotonic_ms(); }

// Waits until `fd` has input, or until the monotonic clock reaches
// `deadline_ms`; a signal does not cut the wait short. False when it timed
// out or poll failed.
bool wait_for_input(int fd, long long deadline_ms) {
    for (;;) {
        const long long left = deadline_ms - now_ms();
        if (left <= 0) return false;
        struct pollfd p = {fd, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready == 0 || errno != EINTR) return false;
    }
}

bool write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The mode of a read of bytes as they come, unseen: `vmin` 1 waits for the
// first byte however long it takes, 0 leaves the waiting to poll().
struct termios unseen_bytes_mode(const struct termios& original, cc_t vmin) {
    struct termios mode = original;
    mode.c_lflag &= ~ICANON;  // each byte as it comes: neither a key nor the answer ends a line
    mode.c_lflag &= ~ECHO;    // neither is shown
    mode.c_cc[VMIN] = vmin;
    mode.c_cc[VTIME] = 0;
    return mode;
}

bool is_position_answer(const std::string& keystroke) {
    return read_cursor_report(keystroke.data(), keystroke.size()).length ==
           static_cast<int>(keystroke.size());
}

// Where the console put the cursor.
struct ConsoleCursor {
    bool known = false;  // set, or taken from the position report
    bool moved = false;  // set since output last went out
    USHORT row = 0;
    USHORT column = 0;
};

// Where the terminal's cursor is; it follows the console's only when it matters.
struct TerminalCursor {
    bool known = false;
    bool wrap_pending = false;  // on the last column, the wrap deferred
    USHORT row = 0;
    USHORT column = 0;
};

// A cell as the device painted it, to paint it again after a stop.
struct PaintedCell {
    char ch = ' ';
    BYTE attr = 7;
    bool painted = false;  // by this program; the others hold what it never saw
};
using PaintedRow = std::vector<PaintedCell>;

class Terminal : public VideoDevice {
public:
    Terminal(int fd, bool colors)
        : colors_(colors), painted_(kDefaultRows, PaintedRow(kDefaultColumns)) {
        modes_.fd = fd;
        modes_known_ = tcgetattr(fd, &modes_.original) == 0;
    }

    // False when the terminal's modes cannot be had: no key can be read unseen.
    bool modes_known() const { return modes_known_; }
    TerminalModes& modes() { return modes_; }

    // The size as the terminal reports it, asked again after it changed;
    // 80 x 25 where it reports 0 rows or 0 columns.
    bool get_mode(USHORT* columns, USHORT* rows) override {
        refresh_size();
        *columns = columns_;
        *rows = rows_;
        return true;
    }

    // The position where the console put the cursor; from the terminal the
    // first time, and again after the window changed its size.
    void get_cursor(USHORT* row, USHORT* column) override {
        refresh_size();
        if (!cursor_.known || position_stale_) ask_position();
        *row = cursor_.row;
        *column = cursor_.column;
    }

    void set_cursor(USHORT row, USHORT column) override {
        if (row >= rows_ || column >= columns_) return;
        cursor_.row = row;
        cursor_.column = column;
        cursor_.known = true;
        cursor_.moved = true;
    }

    void write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                     BYTE attr) override {
        // Past the right edge the text goes on in the next row, as the
        // video service has it; nothing is written past the screen's end.
        while (length > 0 && row < rows_) {
            if (column >= columns_) {
                column = 0;
                ++row;
                continue;
            }
            const USHORT n = length < columns_ - column ? length : columns_ - column;
            move_to(row, column);
            use_color(attr);
            PaintedCell* cell = &painted_[row][column];
            for (USHORT i = 0; i < n; ++i) {
                out_ += cp437_glyph_utf8(static_cast<unsigned char>(text[i]));
                cell[i] = PaintedCell{text[i], attr, true};
            }
            text += n;
            length = static_cast<USHORT>(length - n);
            column = static_cast<USHORT>(column + n);
            at_.row = row;
            at_.column = column;
            if (column == columns_) {
                // The terminal holds the cursor on the last column until the
                // next character; where it then goes is settled by move_to.
                at_.wrap_pending = true;
                at_.column = static_cast<USHORT>(columns_ - 1);
            }
        }
        if (out_.size() >= kLargeWrite) write_out();
    }

    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr) override {
        if (bottom >= rows_) bottom = static_cast<USHORT>(rows_ - 1);
        if (right >= columns_) right = static_cast<USHORT>(columns_ - 1);
        if (lines == 0 || top > bottom || left > right) return;
        const bool whole = top == 0 && left == 0 && bottom == rows_ - 1 && right == columns_ - 1;
        use_color(fill_attr);  // the blanks' background, where the terminal fills with it
        if (lines > bottom - top) {
            if (whole) {
                out_ += kEraseScreen;
                if (at_.wrap_pending) at_.known = false;
                for (PaintedRow& r : painted_)
                    r.assign(columns_, PaintedCell{static_cast<char>(fill_char), fill_attr, true});
                return;
            }
            const std::string blanks(right - left + 1u, static_cast<char>(fill_char));
            for (USHORT r = top; r <= bottom; ++r)
                write_cells(r, left, blanks.data(), static_cast<USHORT>(blanks.size()), fill_attr);
            return;
        }
        // The console scrolls only the whole screen.
        if (!whole) return;
        // A write that filled the bottom row's last column leaves the cursor
        // there: its line end is this scroll, so it must not come twice.
        if (!(at_.known && at_.wrap_pending && at_.row == rows_ - 1)) move_to(rows_ - 1, 0);
        for (USHORT i = 0; i < lines; ++i) {
            out_ += kNextLine;
            painted_.pop_front();
            painted_.emplace_back(columns_,
                                  PaintedCell{static_cast<char>(fill_char), fill_attr, true});
        }
        at_.row = static_cast<USHORT>(rows_ - 1);
        at_.column = 0;
        at_.wrap_pending = false;
        at_.known = true;
    }

    bool read_key(KBDKEYINFO* key) override {
        show_cursor();
        write_out();
        cursor_.moved = false;
        // Without its mode the read would wait for a whole line and show it.
        if (!enter_mode(unseen_bytes_mode(modes_.original, 1))) return false;
        std::string keystroke;
        bool ok;
        while ((ok = read_keystroke(&keystroke)) && modes_.answer_due &&
               is_position_answer(keystroke))
            modes_.answer_due = 0;  // the late answer to the position query
        settle_mode();
        // The window may have changed while the key was awaited, the signal
        // still on its way: the size is asked again.
        size_current_ = false;
        if (modes_.resumed) {
            // Stopped after the key: the shell has written on the screen.
            modes_.resumed = 0;
            at_.known = false;
        }
        if (!ok) return false;
        *key = key_info(keystroke);
        return true;
    }

    void flush() override {
        show_cursor();
        write_out();
        cursor_.moved = false;
        at_.known = false;  // standard output may move the cursor next
    }

    bool finish() override {
        bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
        if (cursor_.moved || !out_.empty()) show_cursor();
        if (modes_.colored) {
            out_ += kResetColor;
            modes_.colored = 0;
            color_ = -1;
        }
        write_out();
        // Given back only once a late answer is in, or it may come no more.
        drain_position_answer(&modes_);
        if (modes_.changed && !leave_mode()) ok = false;
        return ok && !write_failed_;
    }

private:
    // The window's size, asked the first time, after SIGWINCH and after a
    // key read. On a change the painted cells keep their place from the
    // bottom, as terminals keep the cursor's line, and the position is
    // asked anew.
    void refresh_size() {
        if (size_current_ && !modes_.resized) return;
        size_current_ = true;
        modes_.resized = 0;  // before the query: a change during it is noted again
        USHORT columns = kDefaultColumns, rows = kDefaultRows;
        struct winsize size {};
        if (ioctl(modes_.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            columns = size.ws_col;
            rows = size.ws_row;
        }
        if (columns == columns_ && rows == rows_) return;
        for (PaintedRow& r : painted_) r.resize(columns);
        while (painted_.size() > rows) painted_.pop_front();
        while (painted_.size() < rows) painted_.emplace_front(columns);
        const int row = cursor_.row + rows - rows_;
        cursor_.row = static_cast<USHORT>(row < 0 ? 0 : row >= rows ? rows - 1 : row);
        if (cursor_.column >= columns) cursor_.column = static_cast<USHORT>(columns - 1);
        columns_ = columns;
        rows_ = rows;
        at_.known = false;
        position_stale_ = cursor_.known;
    }

    // After a stop: every row this program painted as it painted it, the
    // cells it never painted blank, and the cursor where it was.
    void paint_again() {
        refresh_size();
        at_.known = false;
        for (USHORT r = 0; r < rows_; ++r) {
            const PaintedRow row = painted_[r];
            USHORT c = 0;
            while (c < columns_ && !row[c].painted) ++c;
            if (c == columns_) continue;
            move_to(r, 0);
            use_color(row[c].attr);  // the blanks' background, as a scroll has it
            out_ += kEraseLine;
            while (c < columns_) {
                USHORT end = c;
                std::string text;
                while (end < columns_ && row[end].painted && row[end].attr == row[c].attr)
                    text += row[end++].ch;
                write_cells(r, c, text.data(), static_cast<USHORT>(text.size()), row[c].attr);
                c = end;
                while (c < columns_ && !row[c].painted) ++c;
            }
        }
        show_cursor();
        write_out();
    }

    void move_to(USHORT row, USHORT column) {
        // Back from a stop, the shell has moved the cursor.
        if (modes_.resumed) at_.known = false;
        if (at_.known && !at_.wrap_pending && at_.row == row && at_.column == column) return;
        if (at_.known && at_.wrap_pending && column == 0 && row == at_.row + 1) {
            out_ += kNextLine;
        } else {
            char cup[24];
            std::snprintf(cup, sizeof cup, "\x1b[%u;%uH", row + 1u, column + 1u);  // CUP
            out_ += cup;
        }
        at_.row = row;
        at_.column = column;
        at_.wrap_pending = false;
        at_.known = true;
    }

    void show_cursor() {
        if (cursor_.known) move_to(cursor_.row, cursor_.column);
    }

    void use_color(BYTE attr) {
        if (!colors_) return;              // NO_COLOR: the terminal's own colours throughout
        if (!modes_.colored) color_ = -1;  // reset by a stop, or never sent
        if (attr == color_) return;
        // Foreground and background; all of it (after a reset) the first time.
        char sgr[kColorChangeCapacity];
        out_.append(sgr, color_change(sgr, color_, attr));
        color_ = attr;
        modes_.colored = 1;
    }

    // Every write to the terminal; one that fails makes the run's end fail.
    void send(const char* data, std::size_t size) {
        if (!write_all(modes_.fd, data, size)) write_failed_ = true;
    }

    // Standard output first, so that what the program printed there comes
    // before the screen's output; then everything held, in one write.
    void write_out() {
        std::fflush(stdout);
        if (out_.empty()) return;
        // Noted before the bytes go: a signal that comes once they are on the
        // screen must find the line open.
        modes_.line_open = at_.known && (at_.column != 0 || at_.wrap_pending);
        send(out_.data(), out_.size());
        out_.clear();
    }

    // TCSANOW: TCSAFLUSH would throw away keys typed ahead and the answer.
    // False when the mode could not be set.
    bool enter_mode(const struct termios& mode) {
        if (!modes_known_) return false;
        modes_.active = mode;
        modes_.changed = 1;  // before the change: a signal during it must restore
        if (tcsetattr(modes_.fd, TCSANOW, &mode) == 0) return true;
        leave_mode();
        return false;
    }

    // False when the modes as found could not be set again; `changed` then
    // stays, for the signal handlers and the end of the run to try again.
    bool leave_mode() {
        if (tcsetattr(modes_.fd, TCSANOW, &modes_.original) != 0) return false;
        modes_.changed = 0;
        return true;
    }

    // Between key reads the terminal is as found, but while the answer to
    // the position query is due: it must neither show nor reach the shell.
    void settle_mode() {
        if (modes_.answer_due && now_ms() < modes_.answer_deadline_ms) {
            enter_mode(unseen_bytes_mode(modes_.original, 0));
            return;
        }
        modes_.answer_due = 0;
        leave_mode();
    }

    bool input_waiting() const {
        struct pollfd p = {modes_.fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

    // The position, from the terminal's cursor-position report; where none
    // can be had, column 0 of the bottom row. Not asked while keys wait
    // (they are the shell's, and the answer would come after them), nor
    // while an earlier answer is still due.
    void ask_position() {
        USHORT columns, rows;
        get_mode(&columns, &rows);
        write_out();
        position_stale_ = false;
        CursorReport report;
        // Without the mode the answer would be shown, and held back till a
        // line end; and a line not yet ended would show as no input.
        if (!modes_.answer_due && enter_mode(unseen_bytes_mode(modes_.original, 0))) {
            if (!input_waiting()) {
                send(kAskPosition, sizeof kAskPosition - 1);
                const long long asked = now_ms();
                if (!take_report(&report, asked + kAnswerWaitMs)) {
                    modes_.answer_deadline_ms = asked + kLateAnswerMs;
                    modes_.answer_due = 1;
                }
            }
            settle_mode();
        }
        if (report.length > 0 && report.row >= 1 && report.column >= 1) {
            cursor_.row = static_cast<USHORT>(report.row <= rows_ ? report.row - 1 : rows_ - 1);
            cursor_.column =
                static_cast<USHORT>(report.column <= columns_ ? report.column - 1 : columns_ - 1);
        } else {
            cursor_.row = static_cast<USHORT>(rows_ - 1);
            cursor_.column = 0;
        }
        cursor_.known = true;
        // Terminals report a deferred wrap differently: place the cursor anew.
        at_.known = false;
    }

    // Reads until the answer to the position query is in, up to `deadline`.
    // Byte by byte: keys typed after it stay in the terminal for the
    // shell; those typed before it stay for the key reads.
    bool take_report(CursorReport* report, long long deadline) {
        for (;;) {
            std::size_t at = 0;
            *report = find_cursor_report(pending_.data(), pending_.size(), &at);
            if (report->length > 0) {
                pending_.erase(at, static_cast<std::size_t>(report->length));
                return true;
            }
            if (!wait_for_input(modes_.fd, deadline)) return false;
            char byte;
            const ssize_t n = read(modes_.fd, &byte, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            pending_ += byte;
        }
    }

    // One more input byte onto pending_: at once when `wait_ms` < 0 waits
    // for ever. False on timeout, end of input or a failed read. Back from
    // a stop, the screen is painted again first.
    bool read_byte(int wait_ms) {
        const long long deadline = now_ms() + wait_ms;
        for (;;) {
            if (modes_.resumed) {
                modes_.resumed = 0;
                paint_again();
            }
            if (wait_ms >= 0 && !wait_for_input(modes_.fd, deadline)) return false;
            char byte;
            const ssize_t n = read(modes_.fd, &byte, 1);
            if (n == 1) {
                pending_ += byte;
                return true;
            }
            if (n < 0 && errno == EINTR) continue;  // a signal, or back from a stop
            return false;
        }
    }

    // One keystroke, whole, from what the position query kept or the
    // terminal. Byte by byte, so that keys typed after it stay in the
    // terminal. False when the read failed.
    bool read_keystroke(std::string* keystroke) {
        if (pending_.empty() && !read_byte(-1)) return false;
        std::size_t length;
        while ((length = keystroke_length(pending_.data(), pending_.size(), true)) == 0) {
            if (!read_byte(kSequenceWaitMs)) {
                length = keystroke_length(pending_.data(), pending_.size(), false);
                break;
            }
        }
        keystroke->assign(pending_, 0, length);
        pending_.erase(0, length);
        return true;
    }

    TerminalModes modes_;
    bool modes_known_ = false;
    const bool colors_;
    bool write_failed_ = false;  // the listing, or part of it, was not shown
    std::string out_;            // held until a key read, the end or a large write
    std::string pending_;        // input read ahead: keys typed before the position answer

    bool size_current_ = false;  // columns_ and rows_ are the window's since it last changed
    USHORT columns_ = kDefaultColumns;
    USHORT rows_ = kDefaultRows;
    std::deque<PaintedRow> painted_;  // rows_ rows of columns_ cells

    ConsoleCursor cursor_;
    bool position_stale_ = false;  // the window changed its size since it was known
    TerminalCursor at_;
    int color_ = -1;  // attribute last sent
};

}  // namespace

VideoDevice* open_terminal_device(bool colors) {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Lives, with its descriptor, for the rest of the run.
    auto* terminal = new Terminal(fd, colors);
    if (!terminal->modes_known()) {
        delete terminal;
        close(fd);
        return nullptr;
    }
    restore_terminal_on_signals(&terminal->modes());
    return terminal;
}

std::unique_ptr<VideoDevice> make_terminal_device(int fd, bool colors) {
    return std::unique_ptr<VideoDevice>(new Terminal(fd, colors));
}
