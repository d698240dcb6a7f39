// The console device over a console that the test plays: what reaches the
// buffer, in how many calls, the window and the history, the keys a pause
// takes and the input mode around it.
#include "platform/win32/console.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "display/display.h"
#include "doubles/console_probe.h"
#include "platform/memory_screen.h"
#include "support.h"
#include "text/cp437.h"

namespace {

constexpr DWORD kShellMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                             ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                             ENABLE_EXTENDED_FLAGS;

// A screen buffer with a window and a keyboard, as the console API has them.
class FakeConsole : public ConsoleCalls {
public:
    FakeConsole(int width, int height, SMALL_RECT window, COORD cursor, CHAR_INFO background)
        : width_(width),
          height_(height),
          window_(window),
          cursor_(cursor),
          cells_(static_cast<std::size_t>(width) * height, background) {}

    CONSOLE_SCREEN_BUFFER_INFO info() const {
        CONSOLE_SCREEN_BUFFER_INFO i{};
        i.dwSize = {static_cast<SHORT>(width_), static_cast<SHORT>(height_)};
        i.dwCursorPosition = cursor_;
        i.srWindow = window_;
        return i;
    }

    bool read_output(CHAR_INFO* cells, COORD size, SMALL_RECT* region) override {
        ++reads;
        EXPECT_LE(size.X * size.Y * sizeof(CHAR_INFO), 65536u) << "past the console's 64 KiB";
        if (!within(*region)) return false;
        for (int y = region->Top; y <= region->Bottom; ++y)
            for (int x = region->Left; x <= region->Right; ++x)
                cells[(y - region->Top) * size.X + (x - region->Left)] = at(x, y);
        return true;
    }
    bool write_output(const CHAR_INFO* cells, COORD size, SMALL_RECT* region) override {
        ++writes;
        EXPECT_LE(size.X * size.Y * sizeof(CHAR_INFO), 65536u) << "past the console's 64 KiB";
        if (!within(*region)) return false;
        for (int y = region->Top; y <= region->Bottom; ++y)
            for (int x = region->Left; x <= region->Right; ++x)
                at(x, y) = cells[(y - region->Top) * size.X + (x - region->Left)];
        return true;
    }
    bool scroll(const SMALL_RECT& moved, COORD destination, const CHAR_INFO& fill) override {
        ++scrolls;
        if (!within(moved)) return false;
        const std::vector<CHAR_INFO> before = cells_;
        const int dx = destination.X - moved.Left, dy = destination.Y - moved.Top;
        for (int y = moved.Top; y <= moved.Bottom; ++y)
            for (int x = moved.Left; x <= moved.Right; ++x) at(x, y) = fill;
        for (int y = moved.Top; y <= moved.Bottom; ++y)
            for (int x = moved.Left; x <= moved.Right; ++x)
                if (inside(x + dx, y + dy)) at(x + dx, y + dy) = before[index(x, y)];
        return true;
    }
    bool set_window(const SMALL_RECT& window) override {
        ++windows;
        if (!within(window)) return false;
        window_ = window;
        return true;
    }
    bool set_cursor(COORD position) override {
        ++cursors;
        if (!within({position.X, position.Y, position.X, position.Y})) return false;
        cursor_ = position;
        return true;
    }
    bool get_input_mode(DWORD* mode) override {
        *mode = mode_;
        return keyboard;
    }
    bool set_input_mode(DWORD mode) override {
        mode_ = mode;
        modes.push_back(mode);
        return true;
    }
    bool read_input(INPUT_RECORD* record) override {
        output_calls_at_reads.push_back(output_calls());
        modes_at_reads.push_back(mode_);
        pages.push_back(window_text());
        if (resize_at_read_) {
            window_ = next_window_;
            resize_at_read_ = false;
        }
        if (input.empty()) return false;
        *record = input.front();
        input.pop_front();
        return true;
    }
    bool get_info(CONSOLE_SCREEN_BUFFER_INFO* i) override {
        *i = info();
        return true;
    }

    /// At the next read the window becomes `window`, as the user resizing
    /// it while the pause waits.
    void resize_at_next_read(SMALL_RECT window) {
        next_window_ = window;
        resize_at_read_ = true;
    }
    /// The window's rows as the text they show, one after the other, each
    /// as wide as the window: a line that goes on in the next row reads on.
    std::string window_text() {
        std::string text;
        const int width = window_.Right - window_.Left + 1;
        for (int y = window_.Top; y <= window_.Bottom; ++y) {
            std::string row = row_text(y, window_.Left, width);
            row.resize(width, ' ');  // ASCII only where this is read
            text += row;
        }
        return text;
    }

    void key(WORD key, wchar_t ch = 0, bool down = true, DWORD state = 0, WORD repeat = 1,
             WORD scan = 0) {
        INPUT_RECORD r{};
        r.EventType = KEY_EVENT;
        r.Event.KeyEvent.bKeyDown = down;
        r.Event.KeyEvent.wRepeatCount = repeat;
        r.Event.KeyEvent.wVirtualKeyCode = key;
        r.Event.KeyEvent.wVirtualScanCode = scan;
        r.Event.KeyEvent.uChar.UnicodeChar = ch;
        r.Event.KeyEvent.dwControlKeyState = state;
        input.push_back(r);
    }

    int output_calls() const { return writes + scrolls + windows + cursors; }
    CHAR_INFO& at(int x, int y) { return cells_[index(x, y)]; }
    // Row y of the buffer from column x0, `n` cells, as UTF-8 with trailing spaces cut.
    std::string row_text(int y, int x0 = 0, int n = -1) {
        std::string out;
        for (int x = x0; x < (n < 0 ? width_ : x0 + n); ++x) {
            const char32_t c = at(x, y).Char.UnicodeChar;
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                // Back to code page 437 and out as its glyph: the test text is in it.
                for (int b = 0; b < 256; ++b)
                    if (cp437_glyph(static_cast<unsigned char>(b)) == c) {
                        out += cp437_glyph_utf8(static_cast<unsigned char>(b));
                        break;
                    }
            }
        }
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }
    const SMALL_RECT& window() const { return window_; }
    COORD cursor() const { return cursor_; }

    int reads = 0, writes = 0, scrolls = 0, windows = 0, cursors = 0;
    bool keyboard = true;
    std::deque<INPUT_RECORD> input;
    std::vector<DWORD> modes;                // as set
    std::vector<DWORD> modes_at_reads;       // in force at each read
    std::vector<int> output_calls_at_reads;  // output calls made before each read
    std::vector<std::string> pages;          // window_text() at each read

private:
    // The device keeps to the buffer: a call that does not fails the test.
    bool within(const SMALL_RECT& r) {
        const bool ok = r.Left >= 0 && r.Top >= 0 && r.Right < width_ && r.Bottom < height_ &&
                        r.Left <= r.Right && r.Top <= r.Bottom;
        EXPECT_TRUE(ok) << "outside the buffer: " << r.Left << "," << r.Top << " - " << r.Right
                        << "," << r.Bottom;
        return ok;
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * width_ + x; }

    int width_, height_;
    SMALL_RECT window_;
    COORD cursor_;
    std::vector<CHAR_INFO> cells_;
    DWORD mode_ = kShellMode;
    bool resize_at_read_ = false;
    SMALL_RECT next_window_{};
};

CHAR_INFO blank_cell() {
    CHAR_INFO c;
    c.Char.UnicodeChar = L' ';
    c.Attributes = 7;
    return c;
}

CHAR_INFO old_cell() {
    CHAR_INFO c;
    c.Char.UnicodeChar = L'.';
    c.Attributes = 8;
    return c;
}

// The same operations, in the same order, on the device and on the
// in-memory screen, whose effects are the video services' own.
TEST(Win32Console, PaintsWhatTheScreenInMemoryShows) {
    struct Case {
        const char* what;
        int width, height;
        SMALL_RECT window;
    } cases[] = {
        {"buffer and window alike", 80, 25, {0, 0, 79, 24}},
        {"window atop a buffer it never reaches the foot of", 80, 3000, {0, 0, 79, 24}},
        {"window inside the buffer", 100, 60, {10, 20, 59, 39}},
        {"window at the buffer's foot", 80, 40, {0, 15, 79, 39}},
        {"window of more cells than a call carries", 250, 100, {0, 0, 249, 79}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeConsole console(c.width, c.height, c.window, {c.window.Left, c.window.Top},
                            blank_cell());
        const int columns = c.window.Right - c.window.Left + 1;
        const int rows = c.window.Bottom - c.window.Top + 1;
        auto device = make_console_device(&console, console.info(), code_page_437());
        MemoryScreen memory(static_cast<USHORT>(columns), static_cast<USHORT>(rows));
        // The window of the buffer, where the device's screen is, against
        // the screen in memory, after a flush.
        auto expect_same = [&](int step) {
            device->flush();
            const SMALL_RECT& window = console.window();
            ASSERT_EQ(rows, window.Bottom - window.Top + 1);
            for (int r = 0; r < rows; ++r) {
                for (int col = 0; col < columns; ++col) {
                    const CHAR_INFO& cell = console.at(window.Left + col, window.Top + r);
                    const auto byte = static_cast<unsigned char>(memory.char_at(r, col));
                    ASSERT_EQ(static_cast<WCHAR>(cp437_glyph(byte)), cell.Char.UnicodeChar)
                        << "step " << step << " row " << r << " column " << col;
                    ASSERT_EQ(memory.attr_at(r, col), cell.Attributes)
                        << "step " << step << " row " << r << " column " << col;
                }
            }
            ASSERT_EQ(window.Left + memory.cursor_column(), console.cursor().X) << "step " << step;
            ASSERT_EQ(window.Top + memory.cursor_row(), console.cursor().Y) << "step " << step;
        };
        std::mt19937 random(20240611);
        auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        for (int step = 0; step < 600; ++step) {
            const int what = pick(20);
            if (what < 11) {
                std::string text(static_cast<std::size_t>(1 + pick(60)), ' ');
                for (char& ch : text) ch = static_cast<char>(0x20 + pick(0xE0));
                const auto row = static_cast<USHORT>(pick(rows));
                const auto column = static_cast<USHORT>(pick(columns));
                const auto attr = static_cast<BYTE>(pick(16));
                const auto length = static_cast<USHORT>(text.size());
                device->write_cells(row, column, text.data(), length, attr);
                memory.write_cells(row, column, text.data(), length, attr);
            } else if (what < 16) {
                // Now and then more lines than the screen has: a clear.
                const auto lines = static_cast<USHORT>(1 + pick(what == 15 ? rows + 2 : 3));
                const auto fill = static_cast<BYTE>(pick(16));
                const auto rows_last = static_cast<USHORT>(rows - 1);
                const auto columns_last = static_cast<USHORT>(columns - 1);
                device->scroll_up(0, 0, rows_last, columns_last, lines, ' ', fill);
                memory.scroll_up(0, 0, rows_last, columns_last, lines, ' ', fill);
            } else if (what == 16) {
                const auto top = static_cast<USHORT>(pick(rows));
                const auto left = static_cast<USHORT>(pick(columns));
                const auto bottom = static_cast<USHORT>(top + pick(rows - top));
                const auto right = static_cast<USHORT>(left + pick(columns - left));
                const auto lines = static_cast<USHORT>(1 + pick(2));
                device->scroll_up(top, left, bottom, right, lines, '\xB0', 3);
                memory.scroll_up(top, left, bottom, right, lines, '\xB0', 3);
            } else if (what < 19) {
                const auto row = static_cast<USHORT>(pick(rows));
                const auto column = static_cast<USHORT>(pick(columns));
                device->set_cursor(row, column);
                memory.set_cursor(row, column);
            } else {
                expect_same(step);
                if (HasFatalFailure()) return;
            }
        }
        expect_same(600);
    }
}

class ListingOnTheConsole : public ::testing::Test {
protected:
    // Lines of the listing through the program's own console, "LINE nnn"
    // in yellow, with a key waiting for every pause.
    void paint(FakeConsole& console, int lines) {
        device_ = make_console_device(&console, console.info(), code_page_437());
        Console listing(*device_);
        for (int i = 0; i < 10; ++i) console.key('X', L'x');
        ConsoleProbe::query_screen_mode(listing);
        ConsoleProbe::set_page_row(listing, 3);
        for (int i = 1; i <= lines; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "LINE %03d", i);
            listing.set_text_color(Color::yellow);
            listing.write_text(text);
            listing.end_row(true);
        }
        listing.finish();
    }

    // `lines` through the program's own console, each "LINE nnn" and dots
    // up to `width` characters, in yellow, with a key waiting for every
    // pause; true when each was whole in the window at one of the pauses
    // or at the end.
    ::testing::AssertionResult paint_lines(FakeConsole& console, int lines, std::size_t width) {
        device_ = make_console_device(&console, console.info(), code_page_437());
        Console listing(*device_);
        for (int i = 0; i < 4 * lines; ++i) console.key('X', L'x');
        ConsoleProbe::query_screen_mode(listing);
        ConsoleProbe::set_page_row(listing, 3);
        std::vector<std::string> texts;
        for (int i = 1; i <= lines; ++i) {
            char text[32];
            std::snprintf(text, sizeof text, "LINE %03d", i);
            std::string line = text;
            line.resize(width, '.');
            listing.set_text_color(Color::yellow);
            listing.write_text(line.c_str());
            listing.end_row(true);
            texts.push_back(line);
        }
        listing.finish();
        console.pages.push_back(console.window_text());
        for (const std::string& line : texts) {
            bool seen = false;
            for (const std::string& page : console.pages)
                seen = seen || page.find(line) != std::string::npos;
            if (!seen)
                return ::testing::AssertionFailure()
                       << "\"" << line << "\" on none of " << console.pages.size() << " pages";
        }
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<VideoDevice> device_;
};

// Wine takes about 12 ms a call: a screenful is a handful of calls.
TEST_F(ListingOnTheConsole, AScreenfulGoesOutInAFewCalls) {
    FakeConsole console(80, 25, {0, 0, 79, 24}, {0, 0}, blank_cell());
    paint(console, 60);
    // Pauses after the 22nd and the 46th line.
    ASSERT_EQ(2u, console.output_calls_at_reads.size());
    const int first = console.output_calls_at_reads[0];
    const int second = console.output_calls_at_reads[1] - first;
    EXPECT_LE(first, 3) << "rows, cursor, and no more";
    EXPECT_LE(second, 4) << "one scroll, rows, cursor";
    EXPECT_LE(console.output_calls() - console.output_calls_at_reads[1], 4);
    EXPECT_EQ(1, console.reads);  // the screen as it was, once
    // The end: the last lines at the foot of the window, the cursor below.
    EXPECT_EQ("LINE 060", console.row_text(23));
    EXPECT_EQ("LINE 037", console.row_text(0));
    EXPECT_EQ(24, console.cursor().Y);
    EXPECT_EQ(0, console.cursor().X);
}

// While the buffer has room below the window, the screen moves down it and
// nothing scrolls away: the whole listing can be scrolled back to.
TEST_F(ListingOnTheConsole, TheListingStaysInTheBuffersHistory) {
    FakeConsole console(80, 300, {0, 0, 79, 24}, {0, 4}, old_cell());
    paint(console, 100);
    EXPECT_EQ(0, console.scrolls);
    // From the cursor's row on, one line a row.
    for (int i = 1; i <= 100; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "LINE %03d", i);
        ASSERT_EQ(text, console.row_text(3 + i, 0, 8)) << "line " << i;
        EXPECT_EQ(14, console.at(0, 3 + i).Attributes);
    }
    // Above it the buffer is as it was; the window shows the end, the
    // cursor on the line below the last.
    EXPECT_EQ(std::string(80, '.'), console.row_text(3));
    EXPECT_EQ(104, console.window().Bottom);
    EXPECT_EQ(80, console.window().Top);
    EXPECT_EQ(104, console.cursor().Y);
}

// At the foot of the buffer the buffer scrolls, once for each screenful.
TEST_F(ListingOnTheConsole, AtTheFootOfTheBufferTheBufferScrolls) {
    FakeConsole console(80, 40, {0, 0, 79, 24}, {0, 0}, old_cell());
    paint(console, 100);
    EXPECT_LE(console.scrolls, 5);
    EXPECT_GT(console.scrolls, 0);
    EXPECT_EQ(15, console.window().Top);
    EXPECT_EQ(39, console.window().Bottom);
    // The buffer's last rows hold the listing's last lines, in order.
    for (int i = 100, y = 38; y >= 0; --i, --y) {
        char text[32];
        std::snprintf(text, sizeof text, "LINE %03d", i);
        ASSERT_EQ(text, console.row_text(y, 0, 8)) << "row " << y;
    }
}

// Without colours (--color=never), every cell written and every row
// scrolled in keeps the console's own attribute, whatever the listing asks.
TEST(Win32Console, WithoutColoursTheConsolesOwnAttributeThroughout) {
    const WORD own = 0x1F;  // bright white on blue, as a user set the console
    FakeConsole console(80, 25, {0, 0, 79, 24}, {0, 0}, blank_cell());
    CONSOLE_SCREEN_BUFFER_INFO info = console.info();
    info.wAttributes = own;
    auto device = make_console_device(&console, info, code_page_437(), false);
    device->write_cells(1, 0, "NAME", 4, 14);
    device->write_cells(2, 2, "\xC4", 1, 0x0B);
    device->scroll_up(0, 0, 24, 79, 1, ' ', 0x0C);
    device->flush();
    EXPECT_EQ(L'N', console.at(0, 0).Char.UnicodeChar);  // "NAME" went up a row
    EXPECT_EQ(L'\u2500', console.at(2, 1).Char.UnicodeChar);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(own, console.at(x, 0).Attributes) << x;
    EXPECT_EQ(own, console.at(2, 1).Attributes);
    EXPECT_EQ(own, console.at(0, 24).Attributes);  // the row scrolled in
}

// The cells hold the glyphs of the page in force, and keys come in it.
TEST(Win32Console, CellsAndKeysInThePageInForce) {
    struct Case {
        int page;
        std::string bytes;
        std::wstring cells;
        wchar_t typed;
        BYTE key;
    } cases[] = {
        {866, "\x8E\x92\x97\xF0\x92\xC4\xB3\x01",
         L"\u041E\u0422\u0427\u0401\u0422\u2500\u2502\u263A", L'\u0436', 0xA6},  // ОТЧЁТ─│☺, ж
        {850, "\x9B\xB5\xC2\xC1", L"\u00F8\u00C1\u252C\u2534", L'\u00F8', 0x9B},  // øÁ┬┴, ø
        {857, "\x8D\x98\xD5", L"\u0131\u0130?", L'\u0131', 0x8D},  // ıİ, unassigned
        {437, "\x8E\x92", L"\u00C4\u00C6", L'\u0436', '?'},        // ÄÆ; no ж
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        FakeConsole console(80, 25, {0, 0, 79, 24}, {0, 0}, blank_cell());
        console.key(0, c.typed);
        auto device = make_console_device(&console, console.info(), *find_code_page(c.page));
        device->write_cells(0, 0, c.bytes.data(), static_cast<USHORT>(c.bytes.size()), 7);
        device->flush();
        for (std::size_t x = 0; x < c.cells.size(); ++x)
            EXPECT_EQ(c.cells[x], console.at(static_cast<int>(x), 0).Char.UnicodeChar) << x;
        KBDKEYINFO key{};
        ASSERT_TRUE(device->read_key(&key));
        EXPECT_EQ(c.key, key.chChar);
    }
}

TEST(Win32Console, ThePauseTakesOneKeystroke) {
    struct Press {
        WORD key;
        wchar_t ch;
        bool down;
        DWORD state;
        WORD scan;
    };
    struct Case {
        const char* what;
        std::vector<Press> input;
        BYTE ch, scan;
    } cases[] = {
        {"a letter", {{'A', L'a', true, 0, 0x1E}}, 'a', 0x1E},
        {"modifiers alone do not count",
         {{VK_SHIFT, 0, true, 0, 0x2A},
          {VK_CONTROL, 0, true, 0, 0x1D},
          {VK_MENU, 0, true, 0, 0x38},
          {VK_CAPITAL, 0, true, 0, 0x3A},
          {VK_LWIN, 0, true, ENHANCED_KEY, 0x5B},
          {'A', L'A', true, SHIFT_PRESSED, 0x1E}},
         'A',
         0x1E},
        {"a key let go does not count",
         {{'B', L'b', false, 0, 0x30}, {'C', L'c', true, 0, 0x2E}},
         'c',
         0x2E},
        {"a function key", {{VK_F1, 0, true, 0, 0x3B}}, 0, 0x3B},
        {"a cursor key", {{VK_UP, 0, true, ENHANCED_KEY, 0x48}}, 0xE0, 0x48},
        {"a character of code page 437", {{0, L'\u00e9', true, 0, 0}}, 0x82, 0},
        {"a character it lacks", {{0, L'\u65e5', true, 0, 0}}, '?', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeConsole console(80, 25, {0, 0, 79, 24}, {0, 0}, blank_cell());
        for (const Press& p : c.input) console.key(p.key, p.ch, p.down, p.state, 1, p.scan);
        auto device = make_console_device(&console, console.info(), code_page_437());
        KBDKEYINFO key{};
        ASSERT_TRUE(device->read_key(&key));
        EXPECT_EQ(c.ch, key.chChar);
        EXPECT_EQ(c.scan, key.chScan);
        EXPECT_TRUE(console.input.empty());
        // Nothing is left over: the next read waits for the next key.
        EXPECT_FALSE(device->read_key(&key));
    }
}

TEST(Win32Console, KeystrokesThatComeInOneRecordOrInTwo) {
    FakeConsole console(80, 25, {0, 0, 79, 24}, {0, 0}, blank_cell());
    console.key('X', L'x', true, 0, 3);            // a key held: three strokes in one record
    console.key(0, static_cast<wchar_t>(0xD83D));  // one character past U+FFFF in two
    console.key(0, static_cast<wchar_t>(0xDE00));
    console.key('Y', L'y');
    auto device = make_console_device(&console, console.info(), code_page_437());
    KBDKEYINFO key{};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(device->read_key(&key)) << i;
        EXPECT_EQ('x', key.chChar);
    }
    ASSERT_TRUE(device->read_key(&key));
    EXPECT_EQ('?', key.chChar);
    ASSERT_TRUE(device->read_key(&key));
    EXPECT_EQ('y', key.chChar);
    EXPECT_FALSE(device->read_key(&key));
}

// The keys are read raw, with Ctrl-C still a signal, for the read alone.
TEST(Win32Console, InputModeForTheReadAlone) {
    struct Case {
        DWORD found;
        std::vector<DWORD> set;
    } cases[] = {
        {kShellMode,
         {ENABLE_PROCESSED_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
              ENABLE_EXTENDED_FLAGS,
          kShellMode}},
        {ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_WINDOW_INPUT,
         {ENABLE_PROCESSED_INPUT, ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_WINDOW_INPUT}},
        {ENABLE_PROCESSED_INPUT, {}},  // as wanted already: left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        FakeConsole console(80, 25, {0, 0, 79, 24}, {0, 0}, blank_cell());
        console.set_input_mode(c.found);
        console.modes.clear();
        console.key('A', L'a');
        auto device = make_console_device(&console, console.info(), code_page_437());
        KBDKEYINFO key{};
        ASSERT_TRUE(device->read_key(&key));
        EXPECT_EQ(c.set, console.modes);
        ASSERT_EQ(1u, console.modes_at_reads.size());
        EXPECT_EQ(c.set.empty() ? c.found : c.set[0], console.modes_at_reads[0]);
    }
    // No keyboard: the pause ends at once.
    FakeConsole console(80, 25, {0, 0, 79, 24}, {0, 0}, blank_cell());
    console.keyboard = false;
    console.key('A', L'a');
    auto device = make_console_device(&console, console.info(), code_page_437());
    KBDKEYINFO key{};
    EXPECT_FALSE(device->read_key(&key));
    EXPECT_TRUE(console.modes.empty());
}

// The end of the run leaves the cursor at the start of a line of its own,
// for the shell's prompt; with nothing painted since output went to
// standard output, the console is not touched.
TEST(Win32Console, TheEndStartsAFreshLine) {
    struct Case {
        const char* what;
        int height;
        USHORT row;
        int scrolls;
        SHORT cursor_y;
    } cases[] = {
        {"inside the window", 25, 10, 0, 11},
        {"on the window's foot, room below", 50, 24, 0, 25},
        {"on the buffer's foot", 25, 24, 1, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeConsole console(80, c.height, {0, 0, 79, 24}, {0, 0}, blank_cell());
        auto device = make_console_device(&console, console.info(), code_page_437());
        device->write_cells(c.row, 0, "Free", 4, 11);
        device->set_cursor(c.row, 4);
        EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
        EXPECT_EQ(c.scrolls, console.scrolls);
        EXPECT_EQ(0, console.cursor().X);
        EXPECT_EQ(c.cursor_y, console.cursor().Y);
        EXPECT_EQ("Free", console.row_text(c.cursor_y - 1));
    }
    FakeConsole console(80, 25, {0, 0, 79, 24}, {0, 0}, blank_cell());
    auto device = make_console_device(&console, console.info(), code_page_437());
    device->write_cells(0, 0, "cleared", 7, 7);
    device->set_cursor(0, 7);
    device->flush();
    const int calls = console.output_calls();
    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
    EXPECT_EQ(calls, console.output_calls());
}

// A cursor outside the window (scrolled away from) puts the screen where
// the cursor is.
TEST(Win32Console, TheScreenIsWhereTheCursorIs) {
    FakeConsole console(80, 200, {0, 0, 79, 24}, {5, 120}, old_cell());
    auto device = make_console_device(&console, console.info(), code_page_437());
    USHORT row = 0, column = 0;
    device->get_cursor(&row, &column);
    EXPECT_EQ(24, row);
    EXPECT_EQ(5, column);
    device->write_cells(row, column, "here", 4, 14);
    device->flush();
    EXPECT_EQ("....." + std::string("here") + std::string(71, '.'), console.row_text(120));
    EXPECT_EQ(96, console.window().Top);
    EXPECT_EQ(120, console.window().Bottom);
}

// A line wider than the window takes the rows it takes there, and the
// pause comes before any of them leaves the window unseen.
TEST_F(ListingOnTheConsole, LinesWiderThanTheWindowCountTheirRows) {
    struct Case {
        int columns, rows;
        std::size_t width;
        std::size_t pauses;
    } cases[] = {
        {40, 25, 44, 9},  // two rows a line: 11 lines a page, after the first
        {40, 25, 79, 9},
        {20, 10, 77, 34},  // four rows a line and a prompt of two: one line a page
        {80, 25, 44, 3},   // as ever
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " at " + std::to_string(c.columns) + "x" +
                     std::to_string(c.rows));
        FakeConsole console(
            c.columns, 1000,
            {0, 0, static_cast<SHORT>(c.columns - 1), static_cast<SHORT>(c.rows - 1)}, {0, 0},
            blank_cell());
        EXPECT_TRUE(paint_lines(console, 60, c.width));
        EXPECT_GE(console.output_calls_at_reads.size(), c.pauses / 2);
        EXPECT_LE(console.output_calls_at_reads.size(), c.pauses);
    }
}

// A line that exactly fills the window's width and then ends takes one row:
// no row is left blank between the lines.
TEST_F(ListingOnTheConsole, LineFillingTheWidthTakesOneRow) {
    FakeConsole console(79, 300, {0, 0, 78, 7}, {0, 0}, blank_cell());
    EXPECT_TRUE(paint_lines(console, 30, 79));
    for (int i = 1; i <= 30; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "LINE %03d", i);
        EXPECT_EQ(text, console.row_text(i - 1, 0, 8)) << "row " << i - 1;
    }
    // A pause after the fifth line (the header's three lines counted), then
    // after each seven, with the prompt below them on the window's eight rows.
    EXPECT_EQ(4u, console.output_calls_at_reads.size());
    for (std::size_t p = 1; p < 4; ++p)
        EXPECT_EQ(7u * 79, console.pages[p].find("<Press any key to continue>")) << p;
}

// The window resized at a pause: the pages that follow fit its new size.
TEST_F(ListingOnTheConsole, PagesFollowAWindowResizedAtAPause) {
    struct Case {
        const char* what;
        SMALL_RECT window;
    } cases[] = {
        {"narrower", {0, 0, 39, 24}},
        {"shorter", {0, 0, 79, 9}},
        {"narrower and shorter", {0, 0, 39, 9}},
        {"taller", {0, 0, 79, 49}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeConsole console(80, 1000, {0, 0, 79, 24}, {0, 0}, blank_cell());
        console.resize_at_next_read(c.window);
        EXPECT_TRUE(paint_lines(console, 100, 60));
        // Each later page is the window as it is now, its prompt in its last
        // two rows (the line that would not fit is painted after the key).
        ASSERT_GE(console.pages.size(), 3u);
        const int width = c.window.Right - c.window.Left + 1;
        const int height = c.window.Bottom - c.window.Top + 1;
        for (std::size_t p = 1; p + 1 < console.pages.size(); ++p) {
            const std::string& page = console.pages[p];
            ASSERT_EQ(static_cast<std::size_t>(width * height), page.size());
            EXPECT_LE(static_cast<std::size_t>((height - 2) * width),
                      page.find("<Press any key to continue>"))
                << page;
        }
    }
}

}  // namespace
