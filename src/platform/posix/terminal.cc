// The controlling terminal as the screen and keyboard: the device that the
// video and keyboard services call, over the terminal's output, the copy of
// what it painted, its modes, the position query and the key read.
#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "platform/posix/key_reader.h"
#include "platform/posix/keys.h"
#include "platform/posix/painted_cells.h"
#include "platform/posix/position_query.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_input.h"
#include "platform/posix/terminal_modes.h"
#include "platform/posix/terminal_output.h"

namespace {

// Where the console put the cursor.
struct ConsoleCursor {
    bool known = false;  // set, or taken from the position report
    bool moved = false;  // set since output last went out
    USHORT row = 0;
    USHORT column = 0;
};

class Terminal : public VideoDevice {
public:
    Terminal(int fd, bool colors, const CodePage& page, AnswerWaits waits)
        : page_(page),
          switcher_(view_, fd),
          input_(fd),
          out_(view_, colors, page),
          painted_(kDefaultColumns, kDefaultRows),
          query_(view_, switcher_, input_, out_, waits),
          keys_(view_, switcher_, input_, [this] { paint_again(); }) {}

    // False when the terminal's modes cannot be had: no key can be read unseen.
    bool modes_known() const { return switcher_.known(); }
    SignalView& signal_view() { return view_; }

    // The size as the terminal reports it, asked again after it changed;
    // 80 x 25 where it reports 0 rows or 0 columns.
    bool get_mode(USHORT* columns, USHORT* rows) override {
        refresh_size();
        *columns = columns_;
        *rows = rows_;
        return true;
    }

    // The position where the console put the cursor; from the terminal the
    // first time, and again after the window changed its size. With keys
    // typed ahead, the start of the bottom row, where the cursor is once
    // the screen has filled; the output follows its line until then.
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
        for_each_row_piece(row, column, length, columns_, rows_,
                           [&](USHORT r, USHORT c, USHORT offset, USHORT n) {
                               out_.cells(r, c, text + offset, n, attr, columns_);
                               painted_.paint(r, c, text + offset, n, attr);
                           });
        if (out_.holding_much()) out_.send_held();
    }

    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr) override {
        if (lines == 0 || !clip_scroll(top, left, &bottom, &right, columns_, rows_)) return;
        const bool whole = top == 0 && left == 0 && bottom == rows_ - 1 && right == columns_ - 1;
        out_.color(fill_attr);  // the blanks' background, where the terminal fills with it
        if (lines > bottom - top) {
            if (whole) {
                out_.erase_screen();
                painted_.fill(fill_char, fill_attr);
                return;
            }
            const std::string blanks(right - left + 1u, static_cast<char>(fill_char));
            for (USHORT r = top; r <= bottom; ++r)
                write_cells(r, left, blanks.data(), static_cast<USHORT>(blanks.size()), fill_attr);
            return;
        }
        // The console scrolls only the whole screen.
        if (!whole) return;
        out_.scroll(static_cast<USHORT>(rows_ - 1), lines);
        painted_.scroll(lines, fill_char, fill_attr);
    }

    bool read_key(KBDKEYINFO* key) override {
        show_cursor();
        out_.send_held();
        cursor_.moved = false;
        std::string keystroke;
        const bool ok = keys_.read(&keystroke);
        // The window may have changed while the key was awaited, the signal
        // still on its way: the size is asked again.
        size_current_ = false;
        if (!ok) return false;
        *key = key_info(keystroke, page_);
        return true;
    }

    void flush() override {
        show_cursor();
        out_.send_held();
        cursor_.moved = false;
        out_.forget_position();  // standard output may move the cursor next
    }

    DeviceEnd finish() override {
        if (cursor_.moved || out_.holding()) show_cursor();
        out_.reset_color();
        out_.send_held();
        // Given back only once a late answer is in, or it may come no more.
        view_.drain_answer();
        DeviceEnd end;
        const int restore_error = view_.changed ? switcher_.leave() : 0;
        if (restore_error != 0) {
            end.failure = DeviceEnd::Failure::restore;
            end.error = restore_error;
        } else if (out_.failed()) {
            end.failure = DeviceEnd::Failure::write;
            end.error = out_.write_error();
        }
        return end;
    }

private:
    // The window's size, asked the first time, after SIGWINCH and after a
    // key read. On a change the painted cells keep their place from the
    // bottom, as terminals keep the cursor's line, and the position is
    // asked anew.
    void refresh_size() {
        // Taken before the size is asked: a change meanwhile is noted again.
        if (!view_.take_resize() && size_current_) return;
        size_current_ = true;
        USHORT columns = kDefaultColumns, rows = kDefaultRows;
        struct winsize size {};
        if (ioctl(view_.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            columns = size.ws_col;
            rows = size.ws_row;
        }
        if (columns == columns_ && rows == rows_) return;
        painted_.resize(columns, rows);
        const int row = cursor_.row + rows - rows_;
        cursor_.row = static_cast<USHORT>(row < 0 ? 0 : row >= rows ? rows - 1 : row);
        if (cursor_.column >= columns) cursor_.column = static_cast<USHORT>(columns - 1);
        columns_ = columns;
        rows_ = rows;
        // A followed line is followed anew from the cursor: how far the
        // terminal's bottom row is from it now is not known.
        out_.follow_line(cursor_.row, static_cast<USHORT>(out_.following_line() ? rows - 1 : 0));
        position_stale_ = cursor_.known;
    }

    // After a stop: every row this program painted as it painted it, and
    // the cursor where it was.
    void paint_again() {
        refresh_size();
        painted_.paint_again(out_);
        show_cursor();
        out_.send_held();
    }

    void show_cursor() {
        if (cursor_.known) out_.move_to(cursor_.row, cursor_.column);
    }

    // The position from the terminal's report; where none can be had,
    // column 0 of the bottom row. Where keys wait, so that it is not asked,
    // the output follows the cursor's line until the screen has filled:
    // rows - 1 line ends on the bottom row take it there from any row.
    void ask_position() {
        USHORT columns, rows;
        get_mode(&columns, &rows);
        out_.send_held();
        position_stale_ = false;
        bool keys_waiting = false;
        const CursorReport report = query_.ask(&keys_waiting);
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
        out_.follow_line(cursor_.row, static_cast<USHORT>(keys_waiting ? rows_ - 1 : 0));
    }

    const CodePage& page_;
    SignalView view_;
    ModeSwitch switcher_;
    TerminalInput input_;
    TerminalOutput out_;
    PaintedCells painted_;
    PositionQuery query_;
    KeyReader keys_;

    bool size_current_ = false;  // columns_ and rows_ are the window's since it last changed
    USHORT columns_ = kDefaultColumns;
    USHORT rows_ = kDefaultRows;
    ConsoleCursor cursor_;
    bool position_stale_ = false;  // the window changed its size since it was known
};

}  // namespace

VideoDevice* open_terminal_device(bool colors, const CodePage& page) {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Lives, with its descriptor, for the rest of the run.
    auto* terminal = new Terminal(fd, colors, page, AnswerWaits{});
    if (!terminal->modes_known()) {
        delete terminal;
        close(fd);
        return nullptr;
    }
    restore_terminal_on_signals(&terminal->signal_view());
    return terminal;
}

std::unique_ptr<VideoDevice> make_terminal_device(int fd, const CodePage& page, bool colors,
                                                  AnswerWaits waits) {
    return std::unique_ptr<VideoDevice>(new Terminal(fd, colors, page, waits));
}
