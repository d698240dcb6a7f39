// The Windows console as the screen and keyboard. The screen is the console
// window as it was at the start; its cells carry the PC's attributes as
// they are. What is painted is held in a copy of the screen and goes out at
// a key read, a flush and the end, in a few calls: console calls are slow.
#include "platform/win32/console.h"

#include <cstdio>
#include <vector>

#include "text/cp437.h"
#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

namespace {

// The keys a pause reads as they come: no line editing, no echo, no mouse
// or window events, no escape sequences for keys; Ctrl-C ends the program.
constexpr DWORD kReadModeOff = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_WINDOW_INPUT |
                               ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
// Cells a call carries at most, well below the 64 KiB buffer that the
// console refuses to go past (CHAR_INFO is 4 bytes).
constexpr int kMaxCellsPerCall = 8000;
constexpr WORD kBlankAttribute = 7;

// The input mode as found while a pause has it changed, for the control
// handler, which runs on a thread of its own while the pause waits.
HANDLE handled_input = INVALID_HANDLE_VALUE;
DWORD found_input_mode = 0;
volatile LONG input_mode_changed = 0;

// Ctrl-C, Ctrl-Break, a closed window, a logoff or a shutdown: the mode
// back first. Ctrl-C and Ctrl-Break then end the program as Windows' own
// handler does, with STATUS_CONTROL_C_EXIT for the shell (wine's would give
// 0); the other events go on to the system, which ends the process.
BOOL WINAPI on_control_event(DWORD event) {
    if (InterlockedExchange(&input_mode_changed, 0) && handled_input != INVALID_HANDLE_VALUE)
        SetConsoleMode(handled_input, found_input_mode);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE;
}

bool is_modifier(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
            return true;
        default:
            return false;
    }
}

bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

CHAR_INFO cell_of(BYTE ch, BYTE attr) {
    CHAR_INFO cell;
    cell.Char.UnicodeChar = static_cast<WCHAR>(cp437_glyph(ch));
    cell.Attributes = attr;
    return cell;
}

// The key as KbdCharIn reports it: its character in code page 437, or for a
// key with none 0 (0xE0 for the cursor block's keys) with its scan code.
void describe_key(const KEY_EVENT_RECORD& event, KBDKEYINFO* key) {
    *key = KBDKEYINFO{};
    const wchar_t ch = event.uChar.UnicodeChar;
    key->chScan = static_cast<BYTE>(event.wVirtualScanCode);
    if (ch == 0)
        key->chChar = (event.dwControlKeyState & ENHANCED_KEY) ? 0xE0 : 0;
    else
        key->chChar = static_cast<BYTE>(wide_to_cp437(&ch, 1)[0]);
}

class Console : public VideoDevice {
public:
    Console(ConsoleCalls* calls, const CONSOLE_SCREEN_BUFFER_INFO& info)
        : calls_(calls), buffer_width_(info.dwSize.X), buffer_height_(info.dwSize.Y) {
        const SMALL_RECT& window = info.srWindow;
        columns_ = static_cast<USHORT>(window.Right - window.Left + 1);
        rows_ = static_cast<USHORT>(window.Bottom - window.Top + 1);
        left_ = window.Left;
        top_ = window.Top;
        shown_top_ = top_;
        // A cursor outside the window (scrolled away from it) puts the
        // screen where the cursor is.
        const int y = info.dwCursorPosition.Y;
        if (y >= top_ + rows_) top_ = y - rows_ + 1;
        if (y < top_) top_ = y;
        if (top_ + rows_ > buffer_height_) top_ = buffer_height_ - rows_;
        if (top_ < 0) top_ = 0;
        const int x = info.dwCursorPosition.X - left_;
        cursor_row_ = static_cast<USHORT>(y - top_ < rows_ ? y - top_ : rows_ - 1);
        cursor_column_ = static_cast<USHORT>(x < 0 ? 0 : x < columns_ ? x : columns_ - 1);
    }

    bool get_mode(USHORT* columns, USHORT* rows) override {
        *columns = columns_;
        *rows = rows_;
        return true;
    }

    void get_cursor(USHORT* row, USHORT* column) override {
        *row = cursor_row_;
        *column = cursor_column_;
    }

    void set_cursor(USHORT row, USHORT column) override {
        if (row >= rows_ || column >= columns_) return;
        cursor_row_ = row;
        cursor_column_ = column;
        cursor_moved_ = true;
        used_ = true;
    }

    void write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                     BYTE attr) override {
        take_screen();
        used_ = true;
        // Past the right edge the text goes on in the next row, as the
        // video service has it; nothing is written past the screen's end.
        while (length > 0 && row < rows_) {
            if (column >= columns_) {
                column = 0;
                ++row;
                continue;
            }
            const USHORT n = length < columns_ - column ? length : columns_ - column;
            Line& line = screen_line(row);
            for (USHORT i = 0; i < n; ++i)
                line.cells[column + i] = cell_of(static_cast<BYTE>(text[i]), attr);
            line.dirty = true;
            text += n;
            length = static_cast<USHORT>(length - n);
            column = static_cast<USHORT>(column + n);
        }
    }

    void scroll_up(USHORT top, USHORT left, USHORT bottom, USHORT right, USHORT lines,
                   BYTE fill_char, BYTE fill_attr) override {
        if (bottom >= rows_) bottom = static_cast<USHORT>(rows_ - 1);
        if (right >= columns_) right = static_cast<USHORT>(columns_ - 1);
        if (lines == 0 || top > bottom || left > right) return;
        take_screen();
        used_ = true;
        const CHAR_INFO blank = cell_of(fill_char, fill_attr);
        if (top == 0 && left == 0 && bottom == rows_ - 1 && right == columns_ - 1 &&
            lines < rows_) {
            for (USHORT i = 0; i < lines; ++i) advance(blank);
            return;
        }
        for (USHORT r = top; r <= bottom; ++r) {
            Line& line = screen_line(r);
            for (USHORT c = left; c <= right; ++c)
                line.cells[c] = r + lines <= bottom ? screen_line(r + lines).cells[c] : blank;
            line.dirty = true;
        }
    }

    bool read_key(KBDKEYINFO* key) override {
        write_out();
        if (repeats_left_ > 0) {  // one record held several strokes of the key
            --repeats_left_;
            *key = repeated_;
            return true;
        }
        DWORD mode = 0;
        if (!calls_->get_input_mode(&mode)) return false;  // no keyboard
        const DWORD wanted = (mode & ~kReadModeOff) | ENABLE_PROCESSED_INPUT;
        if (wanted != mode) {
            found_input_mode = mode;
            InterlockedExchange(&input_mode_changed, 1);
            calls_->set_input_mode(wanted);
        }
        bool ok = false;
        for (;;) {
            INPUT_RECORD record;
            if (!calls_->read_input(&record)) break;
            if (record.EventType != KEY_EVENT) continue;
            const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
            if (!event.bKeyDown || is_modifier(event.wVirtualKeyCode)) continue;
            // A character past U+FFFF comes as two events: one keystroke.
            const wchar_t ch = event.uChar.UnicodeChar;
            if (skip_low_surrogate_ && is_low_surrogate(ch)) {
                skip_low_surrogate_ = false;
                continue;
            }
            skip_low_surrogate_ = is_high_surrogate(ch);
            describe_key(event, key);
            repeated_ = *key;
            repeats_left_ = event.wRepeatCount > 1 ? event.wRepeatCount - 1 : 0;
            ok = true;
            break;
        }
        restore_input_mode();
        return ok;
    }

    void flush() override {
        write_out();
        // Standard output may write on the console next, and move it: the
        // screen is read anew, the window and the cursor placed anew.
        screen_taken_ = false;
        shown_top_ = -1;
        cursor_moved_ = used_ = false;
    }

    bool finish() override {
        const bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
        // The shell's prompt starts on a line of its own.
        if (used_ && cursor_column_ > 0) {
            take_screen();
            if (cursor_row_ + 1 < rows_)
                ++cursor_row_;
            else
                advance(cell_of(' ', kBlankAttribute));
            cursor_column_ = 0;
            cursor_moved_ = true;
        }
        write_out();
        restore_input_mode();
        return ok;
    }

private:
    void restore_input_mode() {
        if (InterlockedExchange(&input_mode_changed, 0)) calls_->set_input_mode(found_input_mode);
    }

    struct Line {
        std::vector<CHAR_INFO> cells;
        bool dirty = false;
    };

    Line& screen_line(USHORT row) { return lines_[lines_.size() - rows_ + row]; }

    // The screen's cells as the console has them, before the first change.
    void take_screen() {
        if (screen_taken_) return;
        screen_taken_ = true;
        lines_.assign(rows_, Line{std::vector<CHAR_INFO>(columns_, cell_of(' ', kBlankAttribute))});
        lines_top_ = top_;
        pending_scroll_ = 0;
        const int band = kMaxCellsPerCall / columns_ > 0 ? kMaxCellsPerCall / columns_ : 1;
        std::vector<CHAR_INFO> cells;
        for (int first = 0; first < rows_; first += band) {
            const int count = first + band <= rows_ ? band : rows_ - first;
            cells.assign(static_cast<std::size_t>(count) * columns_, CHAR_INFO{});
            SMALL_RECT region = {left_, static_cast<SHORT>(top_ + first),
                                 static_cast<SHORT>(left_ + columns_ - 1),
                                 static_cast<SHORT>(top_ + first + count - 1)};
            if (!calls_->read_output(cells.data(),
                                     {static_cast<SHORT>(columns_), static_cast<SHORT>(count)},
                                     &region))
                continue;  // kept blank
            for (int r = 0; r < count; ++r)
                for (int c = 0; c < columns_; ++c)
                    lines_[first + r].cells[c] = cells[static_cast<std::size_t>(r) * columns_ + c];
        }
    }

    // The screen one row on, a blank row at its foot. The screen moves down
    // the console's buffer while there is room, so that what leaves its top
    // stays in the buffer to scroll back to; at the buffer's end the buffer
    // itself scrolls.
    void advance(const CHAR_INFO& blank) {
        if (top_ + rows_ < buffer_height_) {
            ++top_;
            cursor_moved_ = true;  // it keeps its place on the screen
        } else {
            ++pending_scroll_;
            --lines_top_;
        }
        lines_.push_back(Line{std::vector<CHAR_INFO>(columns_, blank), true});
        // Far more rows than a screenful between two pauses: send them.
        if (lines_.size() > 4u * rows_ + 64) write_out();
    }

    // The rows lines_[first, last] to the buffer, in calls of bounded size.
    void write_rows(std::size_t first, std::size_t last) {
        const std::size_t band = kMaxCellsPerCall / columns_ > 0 ? kMaxCellsPerCall / columns_ : 1;
        std::vector<CHAR_INFO> cells;
        for (std::size_t from = first; from <= last; from += band) {
            const std::size_t to = from + band - 1 < last ? from + band - 1 : last;
            cells.clear();
            for (std::size_t k = from; k <= to; ++k)
                cells.insert(cells.end(), lines_[k].cells.begin(), lines_[k].cells.end());
            SMALL_RECT region = {left_, static_cast<SHORT>(lines_top_ + static_cast<int>(from)),
                                 static_cast<SHORT>(left_ + columns_ - 1),
                                 static_cast<SHORT>(lines_top_ + static_cast<int>(to))};
            calls_->write_output(cells.data(),
                                 {static_cast<SHORT>(columns_), static_cast<SHORT>(to - from + 1)},
                                 &region);
        }
    }

    // What the copy holds that the console has not: the buffer's scroll,
    // the changed rows, the window's place and the cursor.
    void write_out() {
        if (!screen_taken_ && !cursor_moved_) return;  // nothing painted since the last flush
        if (screen_taken_) {
            if (pending_scroll_ > 0) {
                const SHORT bottom = static_cast<SHORT>(buffer_height_ - 1);
                if (pending_scroll_ <= bottom) {
                    const SMALL_RECT moved = {0, static_cast<SHORT>(pending_scroll_),
                                              static_cast<SHORT>(buffer_width_ - 1), bottom};
                    const CHAR_INFO blank = cell_of(' ', kBlankAttribute);
                    calls_->scroll(moved, {0, 0}, blank);
                }
                pending_scroll_ = 0;
            }
            // Rows that the buffer's scroll took past its top are gone.
            std::size_t k = lines_top_ < 0 ? static_cast<std::size_t>(-lines_top_) : 0;
            while (k < lines_.size()) {
                if (!lines_[k].dirty) {
                    ++k;
                    continue;
                }
                std::size_t last = k;
                while (last + 1 < lines_.size() && lines_[last + 1].dirty) ++last;
                write_rows(k, last);
                k = last + 1;
            }
            lines_.erase(lines_.begin(), lines_.end() - rows_);
            for (Line& line : lines_) line.dirty = false;
            lines_top_ = top_;
        }
        if (top_ != shown_top_) {
            const SMALL_RECT window = {left_, static_cast<SHORT>(top_),
                                       static_cast<SHORT>(left_ + columns_ - 1),
                                       static_cast<SHORT>(top_ + rows_ - 1)};
            calls_->set_window(window);
            shown_top_ = top_;
        }
        if (cursor_moved_) {
            calls_->set_cursor({static_cast<SHORT>(left_ + cursor_column_),
                                static_cast<SHORT>(top_ + cursor_row_)});
            cursor_moved_ = false;
        }
    }

    ConsoleCalls* calls_;
    int buffer_width_;
    int buffer_height_;
    USHORT columns_ = 80;
    USHORT rows_ = 25;
    SHORT left_ = 0;     // the buffer's column of the screen's column 0
    int top_ = 0;        // the buffer's row of the screen's row 0
    int shown_top_ = 0;  // the top row of the console's window, as last placed

    // The copy: lines_[k] is the buffer's row lines_top_ + k once the
    // pending scroll is done; the screen is its last rows_ lines.
    bool screen_taken_ = false;
    std::vector<Line> lines_;
    int lines_top_ = 0;
    int pending_scroll_ = 0;

    USHORT cursor_row_ = 0;
    USHORT cursor_column_ = 0;
    bool cursor_moved_ = false;  // since output last went out
    bool used_ = false;          // painted on since the last flush

    int repeats_left_ = 0;
    KBDKEYINFO repeated_{};
    bool skip_low_surrogate_ = false;
};

// The calls on the console's own handles.
class Win32ConsoleCalls : public ConsoleCalls {
public:
    Win32ConsoleCalls(HANDLE out, HANDLE in) : out_(out), in_(in) {}
    bool read_output(CHAR_INFO* cells, COORD size, SMALL_RECT* region) override {
        return ReadConsoleOutputW(out_, cells, size, {0, 0}, region);
    }
    bool write_output(const CHAR_INFO* cells, COORD size, SMALL_RECT* region) override {
        return WriteConsoleOutputW(out_, cells, size, {0, 0}, region);
    }
    bool scroll(const SMALL_RECT& moved, COORD destination, const CHAR_INFO& fill) override {
        return ScrollConsoleScreenBufferW(out_, &moved, nullptr, destination, &fill);
    }
    bool set_window(const SMALL_RECT& window) override {
        return SetConsoleWindowInfo(out_, TRUE, &window);
    }
    bool set_cursor(COORD position) override { return SetConsoleCursorPosition(out_, position); }
    bool get_input_mode(DWORD* mode) override {
        return in_ != INVALID_HANDLE_VALUE && GetConsoleMode(in_, mode);
    }
    bool set_input_mode(DWORD mode) override { return SetConsoleMode(in_, mode); }
    bool read_input(INPUT_RECORD* record) override {
        DWORD count = 0;
        return ReadConsoleInputW(in_, record, 1, &count) && count == 1;
    }

private:
    HANDLE out_;
    HANDLE in_;
};

}  // namespace

std::unique_ptr<VideoDevice> make_console_device(ConsoleCalls* calls,
                                                 const CONSOLE_SCREEN_BUFFER_INFO& info) {
    return std::make_unique<Console>(calls, info);
}

VideoDevice* open_console_device() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode) ||
        !GetConsoleScreenBufferInfo(out, &info) || info.srWindow.Right < info.srWindow.Left ||
        info.srWindow.Bottom < info.srWindow.Top)
        return nullptr;
    // The keyboard, also when standard input is redirected.
    HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    handled_input = in;
    SetConsoleCtrlHandler(on_control_event, TRUE);
    // Live, with their handles, for the rest of the run.
    return new Console(new Win32ConsoleCalls(out, in), info);
}
