// The controlling terminal as the screen and keyboard. Cells go out as
// UTF-8 glyphs of code page 437 with colour escapes at absolute positions;
// the keyboard is read raw, one keystroke at a time, for the read alone.
#include "platform/posix/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/cp437.h"

namespace {

// Every escape sequence the layer sends (ECMA-48).
const char kResetColor[] = "\x1b[0m";   // SGR 0: the terminal's own colours again
const char kEraseScreen[] = "\x1b[2J";  // ED 2: every cell blank, the cursor stays
const char kAskPosition[] = "\x1b[6n";  // DSR 6: answered by ESC [ row ; column R
const char kNextLine[] = "\r\n";        // column 0 of the next row; scrolls on the bottom row

constexpr int kAnswerWaitMs = 500;   // a remote terminal answers within its round trip
constexpr int kSequenceWaitMs = 50;  // the rest of an escape sequence or UTF-8 character
constexpr std::size_t kLargeWrite = 1 << 16;

// The terminal's modes and colour, as the signal handlers must see them.
struct Modes {
    int fd = -1;
    struct termios original {};  // as found
    struct termios active {};    // in force while `changed`
    volatile sig_atomic_t changed = 0;
    volatile sig_atomic_t colored = 0;  // a colour was sent and not reset since
    volatile sig_atomic_t resumed = 0;  // stopped and continued during a read
};

// The modes of the device opened on /dev/tty; null until then.
Modes* volatile handled = nullptr;

// Async-signal-safe: tcsetattr and write only.
void restore_for_signal() {
    Modes* m = handled;
    if (!m) return;
    if (m->changed) tcsetattr(m->fd, TCSANOW, &m->original);
    if (m->colored) {
        ssize_t ignored = write(m->fd, kResetColor, sizeof kResetColor - 1);
        (void)ignored;
        m->colored = 0;
    }
}

void unblock(int sig) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// SIGINT, SIGTERM, SIGHUP, SIGQUIT: restore, then die of the same signal so
// that the shell sees the status it expects.
void die_of(int sig) {
    restore_for_signal();
    signal(sig, SIG_DFL);
    unblock(sig);
    raise(sig);
    _exit(128 + sig);
}

void stop_for(int sig);

void catch_stop() {
    struct sigaction action {};
    action.sa_handler = stop_for;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTSTP, &action, nullptr);
}

// SIGTSTP: the shell gets the terminal as it was; after fg the read goes on
// in its own mode.
void stop_for(int sig) {
    const int saved_errno = errno;
    restore_for_signal();
    signal(sig, SIG_DFL);
    unblock(sig);
    raise(sig);  // stops here until SIGCONT
    catch_stop();
    Modes* m = handled;
    if (m && m->changed) {
        tcsetattr(m->fd, TCSANOW, &m->active);
        m->resumed = 1;
    }
    errno = saved_errno;
}

void install_signal_handlers() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP}) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue;  // left ignored, as the parent wanted
        if (sig == SIGTSTP) {
            catch_stop();
            continue;
        }
        struct sigaction action {};
        action.sa_handler = die_of;
        sigemptyset(&action.sa_mask);
        sigaction(sig, &action, nullptr);
    }
}

long long now_ms() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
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

// The PC palette lists blue, green, red where ANSI lists red, green, blue.
int ansi_color(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc >> 2) & 1); }

// ESC [ row ; column R at `at` in `s`: its length, 0 when it is none, -1
// when `s` ends before it could be told.
int position_answer_at(const std::string& s, std::size_t at, int* row, int* column) {
    std::size_t i = at;
    if (i >= s.size()) return -1;
    if (s[i++] != '\x1b') return 0;
    if (i >= s.size()) return -1;
    if (s[i++] != '[') return 0;
    int numbers[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        std::size_t digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && digits < 5) {
            numbers[k] = numbers[k] * 10 + (s[i++] - '0');
            ++digits;
        }
        if (i >= s.size()) return -1;
        if (digits == 0) return 0;
        if (s[i++] != (k == 0 ? ';' : 'R')) return 0;
    }
    *row = numbers[0];
    *column = numbers[1];
    return static_cast<int>(i - at);
}

bool is_position_answer(const std::string& keystroke) {
    int row, column;
    return position_answer_at(keystroke, 0, &row, &column) == static_cast<int>(keystroke.size());
}

// The key as KbdCharIn reports it: the character, or for a key with no
// character 0 (function keys) or 0xE0 (cursor keys) with the PC's scan code.
void describe_key(const std::string& k, KBDKEYINFO* key) {
    *key = KBDKEYINFO{};
    const auto first = static_cast<unsigned char>(k[0]);
    if (k.size() == 1) {
        key->chChar = first;
        if (first == 0x1B) key->chScan = 0x01;  // Esc
        return;
    }
    if (first != 0x1B) {  // one UTF-8 character
        key->chChar = static_cast<BYTE>(utf8_to_cp437(k)[0]);
        return;
    }
    struct Named {
        const char* sequence;  // after ESC
        BYTE ch;
        BYTE scan;
    };
    static const Named kNamed[] = {
        {"[A", 0xE0, 0x48},  {"[B", 0xE0, 0x50},  {"[C", 0xE0, 0x4D},  {"[D", 0xE0, 0x4B},
        {"[H", 0xE0, 0x47},  {"[F", 0xE0, 0x4F},  {"OA", 0xE0, 0x48},  {"OB", 0xE0, 0x50},
        {"OC", 0xE0, 0x4D},  {"OD", 0xE0, 0x4B},  {"OH", 0xE0, 0x47},  {"OF", 0xE0, 0x4F},
        {"[1~", 0xE0, 0x47}, {"[2~", 0xE0, 0x52}, {"[3~", 0xE0, 0x53}, {"[4~", 0xE0, 0x4F},
        {"[5~", 0xE0, 0x49}, {"[6~", 0xE0, 0x51}, {"OP", 0, 0x3B},     {"OQ", 0, 0x3C},
        {"OR", 0, 0x3D},     {"OS", 0, 0x3E},     {"[15~", 0, 0x3F},   {"[17~", 0, 0x40},
        {"[18~", 0, 0x41},   {"[19~", 0, 0x42},   {"[20~", 0, 0x43},   {"[21~", 0, 0x44},
        {"[23~", 0, 0x85},   {"[24~", 0, 0x86},
    };
    for (const Named& n : kNamed) {
        if (k.compare(1, std::string::npos, n.sequence) == 0) {
            key->chChar = n.ch;
            key->chScan = n.scan;
            return;
        }
    }
    // Any other sequence, and Alt with a key: a key with no character.
}

class Terminal : public VideoDevice {
public:
    explicit Terminal(int fd) {
        modes_.fd = fd;
        tcgetattr(fd, &modes_.original);
    }

    Modes& modes() { return modes_; }

    bool get_mode(USHORT* columns, USHORT* rows) override {
        if (!size_asked_) {
            size_asked_ = true;
            struct winsize size {};
            if (ioctl(modes_.fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
                columns_ = size.ws_col;
                rows_ = size.ws_row;
                size_known_ = true;
            }
        }
        if (!size_known_) return false;
        *columns = columns_;
        *rows = rows_;
        return true;
    }

    void get_cursor(USHORT* row, USHORT* column) override {
        if (!cursor_known_) ask_position();
        *row = cursor_row_;
        *column = cursor_column_;
    }

    void set_cursor(USHORT row, USHORT column) override {
        if (row >= rows_ || column >= columns_) return;
        cursor_row_ = row;
        cursor_column_ = column;
        cursor_known_ = true;
        cursor_moved_ = true;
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
            for (USHORT i = 0; i < n; ++i)
                out_ += cp437_glyph_utf8(static_cast<unsigned char>(text[i]));
            text += n;
            length = static_cast<USHORT>(length - n);
            column = static_cast<USHORT>(column + n);
            at_row_ = row;
            at_column_ = column;
            if (column == columns_) {
                // The terminal holds the cursor on the last column until the
                // next character; where it then goes is settled by move_to.
                at_wrap_ = true;
                at_column_ = static_cast<USHORT>(columns_ - 1);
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
                if (at_wrap_) at_known_ = false;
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
        if (!(at_known_ && at_wrap_ && at_row_ == rows_ - 1)) move_to(rows_ - 1, 0);
        for (USHORT i = 0; i < lines; ++i) out_ += kNextLine;
        at_row_ = static_cast<USHORT>(rows_ - 1);
        at_column_ = 0;
        at_wrap_ = false;
        at_known_ = true;
    }

    bool read_key(KBDKEYINFO* key) override {
        show_cursor();
        write_out();
        cursor_moved_ = false;
        struct termios mode = modes_.original;
        mode.c_lflag &= ~ICANON;  // each key as it comes, not a line
        mode.c_lflag &= ~ECHO;    // the key is not shown
        mode.c_cc[VMIN] = 1;      // wait for the first byte however long it takes
        mode.c_cc[VTIME] = 0;
        enter_mode(mode);
        std::string keystroke;
        bool ok;
        while ((ok = read_keystroke(&keystroke)) && late_answer_ && is_position_answer(keystroke))
            late_answer_ = false;  // the late answer to the position query
        leave_mode();
        if (modes_.resumed) {
            // After a stop the shell has written on the screen.
            modes_.resumed = 0;
            at_known_ = false;
        }
        if (!ok) return false;
        describe_key(keystroke, key);
        return true;
    }

    void flush() override {
        show_cursor();
        write_out();
        cursor_moved_ = false;
        at_known_ = false;  // standard output may move the cursor next
    }

    bool finish() override {
        const bool ok = std::fflush(stdout) == 0 && !std::ferror(stdout);
        if (cursor_moved_ || !out_.empty()) show_cursor();
        if (modes_.colored) {
            out_ += kResetColor;
            modes_.colored = 0;
            color_ = -1;
        }
        write_out();
        if (modes_.changed) leave_mode();
        return ok;
    }

private:
    // Where the terminal's cursor is (at_*) may differ from where the
    // console put it (cursor_*): it is moved there only when it matters.
    void move_to(USHORT row, USHORT column) {
        if (at_known_ && !at_wrap_ && at_row_ == row && at_column_ == column) return;
        if (at_known_ && at_wrap_ && column == 0 && row == at_row_ + 1) {
            out_ += kNextLine;
        } else {
            char cup[24];
            std::snprintf(cup, sizeof cup, "\x1b[%u;%uH", row + 1u, column + 1u);  // CUP
            out_ += cup;
        }
        at_row_ = row;
        at_column_ = column;
        at_wrap_ = false;
        at_known_ = true;
    }

    void show_cursor() {
        if (cursor_known_) move_to(cursor_row_, cursor_column_);
    }

    void use_color(BYTE attr) {
        if (!modes_.colored) color_ = -1;  // reset by a stop, or never sent
        if (attr == color_) return;
        const int fg = ((attr & 8) ? 90 : 30) + ansi_color(attr & 7);
        const int bg = 40 + ansi_color((attr >> 4) & 7);
        // SGR: foreground and background; all of it (after a reset) the first time.
        char sgr[24];
        if (color_ < 0)
            std::snprintf(sgr, sizeof sgr, "\x1b[0;%d;%dm", fg, bg);
        else if (((color_ ^ attr) & 0x70) == 0)
            std::snprintf(sgr, sizeof sgr, "\x1b[%dm", fg);
        else if (((color_ ^ attr) & 0x0F) == 0)
            std::snprintf(sgr, sizeof sgr, "\x1b[%dm", bg);
        else
            std::snprintf(sgr, sizeof sgr, "\x1b[%d;%dm", fg, bg);
        out_ += sgr;
        color_ = attr;
        modes_.colored = 1;
    }

    // Standard output first, so that what the program printed there comes
    // before the screen's output; then everything held, in one write.
    void write_out() {
        std::fflush(stdout);
        if (out_.empty()) return;
        write_all(modes_.fd, out_.data(), out_.size());
        out_.clear();
    }

    // TCSANOW: TCSAFLUSH would throw away keys typed ahead and the answer.
    void enter_mode(const struct termios& mode) {
        modes_.active = mode;
        modes_.changed = 1;
        tcsetattr(modes_.fd, TCSANOW, &mode);
    }

    void leave_mode() {
        tcsetattr(modes_.fd, TCSANOW, &modes_.original);
        modes_.changed = 0;
    }

    // The start position, from the terminal's cursor-position report.
    void ask_position() {
        USHORT columns, rows;
        get_mode(&columns, &rows);
        write_out();
        struct termios mode = modes_.original;
        mode.c_lflag &= ~ICANON;  // the answer ends in no line end
        mode.c_lflag &= ~ECHO;    // the answer is not shown
        mode.c_cc[VMIN] = 0;      // poll() does the waiting
        mode.c_cc[VTIME] = 0;
        enter_mode(mode);
        write_all(modes_.fd, kAskPosition, sizeof kAskPosition - 1);
        int row = 0, column = 0;
        bool answered = false;
        const long long deadline = now_ms() + kAnswerWaitMs;
        std::size_t scanned = 0;
        while (!answered) {
            const long long left = deadline - now_ms();
            if (left <= 0) break;
            struct pollfd p = {modes_.fd, POLLIN, 0};
            const int ready = poll(&p, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char buffer[256];
            const ssize_t n = read(modes_.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            pending_.append(buffer, static_cast<std::size_t>(n));
            // Keys typed before the answer stay for the next key read.
            for (; scanned < pending_.size(); ++scanned) {
                const int length = position_answer_at(pending_, scanned, &row, &column);
                if (length < 0) break;  // wait for the rest
                if (length > 0) {
                    pending_.erase(scanned, static_cast<std::size_t>(length));
                    answered = true;
                    break;
                }
            }
        }
        leave_mode();
        if (answered && row >= 1 && column >= 1) {
            cursor_row_ = static_cast<USHORT>(row <= rows_ ? row - 1 : rows_ - 1);
            cursor_column_ = static_cast<USHORT>(column <= columns_ ? column - 1 : columns_ - 1);
        } else {
            late_answer_ = !answered;
            cursor_row_ = static_cast<USHORT>(rows_ - 1);
            cursor_column_ = 0;
        }
        cursor_known_ = true;
        // Terminals report a deferred wrap differently: place the cursor anew.
        at_known_ = false;
    }

    // The next input byte, from what the position query kept or the
    // terminal; `wait_ms` < 0 waits for ever. False on timeout, end of
    // input or a failed read.
    bool next_byte(unsigned char* byte, int wait_ms) {
        if (!pending_.empty()) {
            *byte = static_cast<unsigned char>(pending_[0]);
            pending_.erase(0, 1);
            return true;
        }
        const long long deadline = now_ms() + wait_ms;
        for (;;) {
            if (wait_ms >= 0) {
                const long long left = deadline - now_ms();
                struct pollfd p = {modes_.fd, POLLIN, 0};
                const int ready = left > 0 ? poll(&p, 1, static_cast<int>(left)) : 0;
                if (ready < 0 && errno == EINTR) continue;
                if (ready <= 0) return false;
            }
            const ssize_t n = read(modes_.fd, byte, 1);
            if (n == 1) return true;
            if (n < 0 && errno == EINTR) continue;  // a signal, or back from a stop
            return false;
        }
    }

    void unread(unsigned char byte) { pending_.insert(pending_.begin(), static_cast<char>(byte)); }

    // The continuation bytes of the UTF-8 character that `lead` begins.
    void read_utf8_rest(unsigned char lead, std::string* keystroke) {
        const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        for (int i = 0; i < more; ++i) {
            unsigned char b;
            if (!next_byte(&b, kSequenceWaitMs)) return;
            if ((b & 0xC0) != 0x80) {
                unread(b);
                return;
            }
            *keystroke += static_cast<char>(b);
        }
    }

    // One keystroke, whole: an escape sequence, Alt with a key, a UTF-8
    // character, a lone Esc or one byte. False when the read failed.
    bool read_keystroke(std::string* keystroke) {
        unsigned char b;
        if (!next_byte(&b, -1)) return false;
        keystroke->assign(1, static_cast<char>(b));
        if (b >= 0xC0) {
            read_utf8_rest(b, keystroke);
            return true;
        }
        if (b != 0x1B) return true;
        if (!next_byte(&b, kSequenceWaitMs)) return true;  // the Esc key
        *keystroke += static_cast<char>(b);
        if (b == 0x1B) {  // Alt with a key that sends a sequence itself
            if (!next_byte(&b, kSequenceWaitMs)) return true;
            *keystroke += static_cast<char>(b);
        }
        if (b == '[') {
            // Parameters and intermediates up to the final byte; the Linux
            // console's F1-F5 are ESC [ [ and a letter.
            while (next_byte(&b, kSequenceWaitMs)) {
                const bool linux_function_key = b == '[' && keystroke->back() == '[';
                *keystroke += static_cast<char>(b);
                if (linux_function_key) continue;
                if (b >= 0x40 && b <= 0x7E) break;
                if (b < 0x20 || b > 0x3F) {
                    keystroke->pop_back();
                    unread(b);
                    break;
                }
            }
        } else if (b == 'O') {
            if (next_byte(&b, kSequenceWaitMs)) *keystroke += static_cast<char>(b);
        } else if (b >= 0xC0) {
            read_utf8_rest(b, keystroke);
        }
        return true;
    }

    Modes modes_;
    std::string out_;      // held until a key read, the end or a large write
    std::string pending_;  // input read ahead: keys typed before the position answer
    bool late_answer_ = false;

    bool size_asked_ = false;
    bool size_known_ = false;
    USHORT columns_ = 80;
    USHORT rows_ = 25;

    bool cursor_known_ = false;  // the console's cursor
    bool cursor_moved_ = false;  // set since output last went out
    USHORT cursor_row_ = 0;
    USHORT cursor_column_ = 0;

    bool at_known_ = false;  // the terminal's cursor
    bool at_wrap_ = false;   // on the last column, the wrap deferred
    USHORT at_row_ = 0;
    USHORT at_column_ = 0;

    int color_ = -1;  // attribute last sent
};

}  // namespace

VideoDevice* open_terminal_device() {
    const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct termios probe;
    if (tcgetattr(fd, &probe) != 0) {
        close(fd);
        return nullptr;
    }
    // Lives, with its descriptor, for the rest of the run.
    auto* terminal = new Terminal(fd);
    handled = &terminal->modes();
    install_signal_handlers();
    return terminal;
}

std::unique_ptr<VideoDevice> make_terminal_device(int fd) {
    return std::unique_ptr<VideoDevice>(new Terminal(fd));
}
