// The terminal device on a pseudo-terminal, the test playing the terminal:
// the bytes it is sent, the keys it reads, the position query.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/terminal.h"
#include "process_support.h"
#include "tty_support.h"

namespace {

// The position query's waits, short: a tenth of the real wait for the
// answer, and an answer late by up to the alarm's time still taken.
const AnswerWaits kShortWait = {50, 20000};

bool same_modes(const struct termios& a, const struct termios& b) {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

class TerminalDeviceTest : public ::testing::Test {
protected:
    TerminalDeviceTest() {
        if (!pty.ready()) return;
        // Keys the test sends before a mode switch must not echo into the output.
        struct termios mode;
        tcgetattr(slave, &mode);
        mode.c_lflag &= ~ECHO;
        mode.c_oflag &= ~OPOST;  // the bytes as sent, no CR added to a LF
        tcsetattr(slave, TCSANOW, &mode);
        tcgetattr(slave, &found);
        device = make_terminal_device(slave, code_page_437());
        alarm(20);  // a read that waits for ever fails the test instead of hanging it
    }
    ~TerminalDeviceTest() override {
        alarm(0);
        device.reset();
    }

    // What the device sent so far: all that came before a mark the test
    // writes after it, on the same terminal.
    std::string sent() {
        static const std::string kMark = "\x1b_sent\x1b\\";  // APC: the device sends none
        if (::write(slave, kMark.data(), kMark.size()) != static_cast<ssize_t>(kMark.size())) {
            ADD_FAILURE() << "cannot write the mark";
            return "";
        }
        std::string out;
        char buffer[4096];
        struct pollfd p = {master, POLLIN, 0};
        while (out.size() < kMark.size() ||
               out.compare(out.size() - kMark.size(), kMark.size(), kMark) != 0) {
            if (poll(&p, 1, 10000) <= 0) {
                ADD_FAILURE() << "the mark never came, after: " << out;
                return out;
            }
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, n);
        }
        return out.substr(0, out.size() - kMark.size());
    }

    // Waits until the device reads a key: the terminal in the key read's mode.
    ::testing::AssertionResult reading_key(struct termios* mode) {
        for (int i = 0; i < 10000; ++i) {
            tcgetattr(slave, mode);
            if ((mode->c_lflag & ICANON) == 0 && mode->c_cc[VMIN] == 1)
                return ::testing::AssertionSuccess();
            usleep(1000);
        }
        return ::testing::AssertionFailure() << "no key read; local modes " << mode->c_lflag;
    }

    void type(const std::string& keys) {
        ASSERT_EQ(static_cast<ssize_t>(keys.size()), ::write(master, keys.data(), keys.size()));
    }

    // The next key as "chChar/chScan" in hex, or "fail".
    std::string next_key() {
        KBDKEYINFO key{};
        if (!device->read_key(&key)) return "fail";
        char text[16];
        std::snprintf(text, sizeof text, "%02X/%02X", key.chChar, key.chScan);
        return text;
    }

    struct termios now_modes() const {
        struct termios now {};
        tcgetattr(slave, &now);
        return now;
    }

    void write(USHORT row, USHORT column, const std::string& text, BYTE attr) {
        device->write_cells(row, column, text.data(), static_cast<USHORT>(text.size()), attr);
    }

    PseudoTerminal pty{80, 25};  // closed after the device's end
    int& master = pty.master;    // -1 once a test has closed it
    int& slave = pty.slave;
    struct termios found {};
    std::unique_ptr<VideoDevice> device;
};

TEST_F(TerminalDeviceTest, SendsGlyphsColoursAndMovesOnlyWhenNeeded) {
    ASSERT_TRUE(device);
    USHORT columns = 0, rows = 0;
    ASSERT_TRUE(device->get_mode(&columns, &rows));
    EXPECT_EQ(80, columns);
    EXPECT_EQ(25, rows);

    write(2, 3, "A\x1b[2J\x9b\x01\xC9", 14);
    write(2, 11, "b", 14);     // right after: no move, same colour
    write(2, 12, "c", 12);     // another colour
    write(5, 0, "d", 1);       // elsewhere
    device->set_cursor(5, 1);  // where the terminal's cursor already is
    device->flush();
    EXPECT_EQ(
        "\x1b[3;4H\x1b[0;93;40m"
        "A\xE2\x86\x90[2J\xC2\xA2\xE2\x98\xBA\xE2\x95\x94"  // A←[2J¢☺╔
        "b\x1b[91mc\x1b[6;1H\x1b[34md",
        sent());

    // The colour mapping: PC palette order to ANSI, bright ones with 90-97.
    const char* const kSgr[16] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                  "90", "94", "92", "96", "91", "95", "93", "97"};
    for (int c = 0; c < 16; ++c) {
        write(7, static_cast<USHORT>(c), "x", static_cast<BYTE>(c));
        device->flush();
        const std::string out = sent();
        EXPECT_NE(std::string::npos, out.find(std::string("\x1b[") + kSgr[c] + "m")) << c << out;
    }

    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
    EXPECT_EQ("\x1b[0m", sent());  // the terminal's own colours back; the cursor stays
}

TEST_F(TerminalDeviceTest, FilledLastColumnWrapsOnceWithCarriageReturnLineFeed) {
    ASSERT_TRUE(device);
    USHORT columns, rows;
    device->get_mode(&columns, &rows);
    const std::string line(80, '=');
    device->set_cursor(3, 0);
    write(3, 0, line, 7);
    device->set_cursor(4, 0);  // the console's newline rule
    write(4, 0, "next", 7);
    device->set_cursor(4, 4);
    device->flush();
    EXPECT_EQ("\x1b[4;1H\x1b[0;37;40m" + line + "\r\nnext", sent());

    // On the bottom row the console scrolls after the write: one line end only.
    const BYTE blank[2] = {' ', 7};
    write(24, 0, line, 7);
    device->scroll_up(0, 0, 24, 79, 1, blank[0], blank[1]);
    device->set_cursor(24, 0);
    write(24, 0, "tail", 7);
    device->set_cursor(24, 4);
    device->flush();
    EXPECT_EQ("\x1b[25;1H" + line + "\r\ntail", sent());

    // A scroll with the cursor elsewhere goes to the bottom row first.
    write(10, 0, "x", 7);
    device->set_cursor(10, 1);
    device->scroll_up(0, 0, 24, 79, 1, blank[0], blank[1]);
    device->flush();
    EXPECT_EQ("\x1b[11;1Hx\x1b[25;1H\r\n\x1b[11;2H", sent());

    // Clearing: erase the screen in the fill colour.
    device->scroll_up(0, 0, 24, 79, 25, ' ', 7);
    device->set_cursor(0, 0);
    device->flush();
    EXPECT_EQ("\x1b[2J\x1b[1;1H", sent());
}

TEST_F(TerminalDeviceTest, ReadsOneWholeKeystrokeAtATime) {
    ASSERT_TRUE(device);
    struct Case {
        const char* typed;
        std::vector<std::string> keys;
    } cases[] = {
        {"x", {"78/00"}},
        {"\x1b[A"
         "y",
         {"E0/48", "79/00"}},                    // Up, then y
        {"\x1bOB\x1b[6~", {"E0/50", "E0/51"}},   // Down, PgDn
        {"\x1bOP\x1b[24~", {"00/3B", "00/86"}},  // F1, F12
        {"\x1b[1;5C"
         "z",
         {"00/00", "7A/00"}},    // Ctrl+Right: one key
        {"\x1b[[A", {"00/00"}},  // the Linux console's F1
        {"\xC3\xA9"
         "e",
         {"82/00", "65/00"}},  // é is one key
        {"\x1bq"
         "r",
         {"00/00", "72/00"}},       // Alt+q
        {"\x1b\x1b[D", {"00/00"}},  // Alt+Left
        {"\x1b", {"1B/01"}},        // a lone Esc: the read waits for no more
        {"k", {"6B/00"}},           // and a key typed after it is a key of its own
    };
    for (const Case& c : cases) {
        type(c.typed);
        for (const std::string& expected : c.keys) EXPECT_EQ(expected, next_key()) << c.typed;
    }
    EXPECT_TRUE(same_modes(found, [&] {
        struct termios now;
        tcgetattr(slave, &now);
        return now;
    }()));
}

TEST_F(TerminalDeviceTest, KeyReadIsRawWithoutEchoForTheReadAlone) {
    ASSERT_TRUE(device);
    struct termios during {};
    std::thread player([&] {
        EXPECT_TRUE(reading_key(&during));
        type("k");
    });
    EXPECT_EQ("6B/00", next_key());
    player.join();
    EXPECT_EQ(0u, during.c_lflag & (ICANON | ECHO));
    EXPECT_NE(0u, during.c_lflag & ISIG);  // Ctrl-C still interrupts
    EXPECT_EQ(1, during.c_cc[VMIN]);
    EXPECT_EQ(0, during.c_cc[VTIME]);
    struct termios after;
    tcgetattr(slave, &after);
    EXPECT_TRUE(same_modes(found, after));
}

TEST_F(TerminalDeviceTest, HangUpEndsTheKeyReadAtOnce) {
    ASSERT_TRUE(device);
    close(master);
    master = -1;
    EXPECT_EQ("fail", next_key());
}

// Reads what the device writes to the terminal until it asks for the
// cursor's position (or writes nothing for ten seconds).
void wait_for_query(int master) {
    std::string seen;
    char byte;
    struct pollfd p = {master, POLLIN, 0};
    while (seen.find("\x1b[6n") == std::string::npos && poll(&p, 1, 10000) > 0 &&
           read(master, &byte, 1) == 1)
        seen += byte;
}

// Plays the terminal's side of the position query: waits until the device
// asks, then sends `reply`.
std::thread answer_query(int master, const std::string& reply) {
    return std::thread([master, reply] {
        wait_for_query(master);
        ASSERT_EQ(static_cast<ssize_t>(reply.size()), ::write(master, reply.data(), reply.size()));
    });
}

// Whether the terminal shows input as it comes (canonical, echo) or not at all.
bool shows_no_input(int fd) {
    struct termios mode;
    tcgetattr(fd, &mode);
    return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

TEST_F(TerminalDeviceTest, StartPositionFromTheCursorReport) {
    ASSERT_TRUE(device);
    // Keys typed while the answer travels come before it: they are kept for
    // the key reads. Those typed after it stay in the terminal.
    std::thread player = answer_query(master, "ab\x1b[7;12Rcd");
    USHORT row = 0, column = 0;
    device->get_cursor(&row, &column);
    player.join();
    EXPECT_EQ(6, row);
    EXPECT_EQ(11, column);
    EXPECT_EQ("61/00", next_key());
    EXPECT_EQ("62/00", next_key());
    EXPECT_EQ("\x1b[7;12H", sent());  // the cursor shown where the answer put it
    EXPECT_EQ("cd", left_for_the_shell(slave));

    device->get_cursor(&row, &column);  // asked once only
    EXPECT_EQ("", sent());
    EXPECT_EQ(6, row);
    struct termios after;
    tcgetattr(slave, &after);
    EXPECT_TRUE(same_modes(found, after));
}

// Keys typed ahead are the shell's: with input waiting the position is not
// asked (its answer would come after them), and nothing is read.
TEST_F(TerminalDeviceTest, KeysTypedAheadMeanNoQueryAndStayForTheShell) {
    ASSERT_TRUE(device);
    type("echo TYPED");  // no line end yet: still input waiting
    USHORT row = 0, column = 9;
    device->get_cursor(&row, &column);
    EXPECT_EQ(24, row);
    EXPECT_EQ(0, column);
    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
    EXPECT_EQ("", sent());
    EXPECT_EQ("echo TYPED", left_for_the_shell(slave));
    struct termios after;
    tcgetattr(slave, &after);
    EXPECT_TRUE(same_modes(found, after));
}

// With keys typed ahead the screen's rows are not known: the device tells
// the console the bottom row, as before, but moves relative to the line the
// cursor is on until 24 line ends on the bottom row have brought it to the
// terminal's bottom row; a column it has not set it takes from the line's
// start. The pause takes a key typed ahead; the others stay for the shell.
TEST_F(TerminalDeviceTest, KeysTypedAheadMeanMovesFromTheCursorsLineUntilTheScreenFills) {
    ASSERT_TRUE(device);
    type("ls");
    USHORT row = 0, column = 9;
    device->get_cursor(&row, &column);
    EXPECT_EQ(24, row);
    EXPECT_EQ(0, column);
    const auto line_end = [&] { device->scroll_up(0, 0, 24, 79, 1, ' ', 7); };
    device->set_cursor(24, 0);
    line_end();  // from wherever the echo of the keys left the cursor on its line
    write(24, 0, "header", 11);
    line_end();
    write(24, 0, "row", 7);
    device->set_cursor(23, 2);  // up into the header, and left
    device->flush();
    EXPECT_EQ("\x1b[0;37;40m\r\n\x1b[96mheader\x1b[37m\r\nrow\x1b[1A\x1b[1D", sent());

    // After a flush the column is set anew from the line's start.
    write(24, 3, "s", 7);
    write(24, 6, "t", 7);
    write(20, 0, "above", 7);
    write(20, 2, "o", 7);
    device->set_cursor(24, 0);
    device->flush();
    EXPECT_EQ("\x1b[1B\r\x1b[3Cs\x1b[2Ct\x1b[4A\rabove\x1b[3Do\x1b[4B\r", sent());

    // A row that fills the last column: the next row's start is a line end;
    // elsewhere the column is set from the line's start.
    const std::string full(80, '=');
    write(22, 0, full, 7);
    write(23, 0, "next", 7);
    write(21, 0, full, 7);
    device->set_cursor(21, 5);
    device->flush();
    EXPECT_EQ("\x1b[2A\r" + full + "\r\nnext\x1b[2A\r" + full + "\r\x1b[5C", sent());

    std::string line_ends;
    for (int i = 0; i < 21; ++i) {
        line_end();
        line_ends += "\r\n";
    }
    device->set_cursor(20, 0);
    device->flush();
    EXPECT_EQ("\x1b[3B" + line_ends + "\x1b[4A", sent());  // 23 of 24 line ends

    // The 24th: the screen has filled, and the rows are the terminal's.
    line_end();
    device->set_cursor(20, 5);
    device->flush();
    EXPECT_EQ("\x1b[4B\r\n\x1b[21;6H", sent());

    EXPECT_EQ("6C/00", next_key());
    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
    EXPECT_EQ("\x1b[21;6H\x1b[0m", sent());
    EXPECT_EQ("s", left_for_the_shell(slave));
    EXPECT_TRUE(same_modes(found, now_modes()));
}

// A window resized while the line is followed: the line is followed anew,
// until the line ends have filled the screen at its new size.
TEST_F(TerminalDeviceTest, LineFollowedAnewAfterAResize) {
    ASSERT_TRUE(device);
    type("ls");
    USHORT row, column, columns, rows;
    device->get_cursor(&row, &column);
    for (int i = 0; i < 20; ++i) device->scroll_up(0, 0, 24, 79, 1, ' ', 7);
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 10;
    ASSERT_EQ(0, ioctl(slave, TIOCSWINSZ, &size));
    EXPECT_EQ("6C/00", next_key());  // the size is asked again after a key
    sent();
    ASSERT_TRUE(device->get_mode(&columns, &rows));
    ASSERT_EQ(10, rows);
    device->get_cursor(&row, &column);  // asked again, and a key still waits
    EXPECT_EQ(9, row);
    EXPECT_EQ(0, column);
    std::string line_ends;
    for (int i = 0; i < 8; ++i) {
        device->scroll_up(0, 0, 9, 79, 1, ' ', 7);
        line_ends += "\r\n";
    }
    device->set_cursor(5, 0);
    device->flush();
    EXPECT_EQ(line_ends + "\x1b[4A", sent());
    device->scroll_up(0, 0, 9, 79, 1, ' ', 7);
    device->set_cursor(5, 0);
    device->flush();
    EXPECT_EQ("\x1b[4B\r\n\x1b[6;1H", sent());
    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
    EXPECT_EQ("s", left_for_the_shell(slave));
}

// Plays the terminal's side of a position query that is answered late: waits
// until the device asks, then holds `reply` back until released. Should the
// device wait for it without end, it gets it after ten seconds all the same,
// and what it does with it shows.
class HeldAnswer {
public:
    HeldAnswer(int master, const std::string& reply)
        : player_([this, master, reply, go = go_.get_future()] {
              wait_for_query(master);
              released_in_time_ =
                  go.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
              EXPECT_EQ(static_cast<ssize_t>(reply.size()),
                        ::write(master, reply.data(), reply.size()));
          }) {}
    ~HeldAnswer() { release(); }
    /// Sends the answer now; false if it had to be sent before.
    bool release() {
        if (player_.joinable()) {
            go_.set_value();
            player_.join();
        }
        return released_in_time_;
    }

private:
    std::promise<void> go_;
    bool released_in_time_ = false;
    std::thread player_;
};

TEST_F(TerminalDeviceTest, NoAnswerMeansTheBottomRowAndALateOneIsNoKey) {
    device = make_terminal_device(slave, code_page_437(), true, kShortWait);
    HeldAnswer answer(master, "\x1b[3;4Rk");
    const auto start = std::chrono::steady_clock::now();
    USHORT row = 0, column = 9;
    device->get_cursor(&row, &column);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(24, row);
    EXPECT_EQ(0, column);
    // The wait, less the millisecond that the device's clock rounds off.
    EXPECT_GE(waited, std::chrono::milliseconds(49));
    // Until it comes the answer must not show in the listing.
    EXPECT_TRUE(shows_no_input(slave));

    ASSERT_TRUE(answer.release()) << "the device waited for an answer that never came";
    EXPECT_EQ("6B/00", next_key());
    struct termios after;
    tcgetattr(slave, &after);
    EXPECT_TRUE(same_modes(found, after));  // the answer is in: the terminal as found
}

// An answer later than the wait for it reaches neither the screen nor the
// shell: the end of the run waits for it, and keys typed after it stay.
TEST_F(TerminalDeviceTest, LateAnswerIsTakenBeforeTheTerminalIsGivenBack) {
    device = make_terminal_device(slave, code_page_437(), true, kShortWait);
    HeldAnswer answer(master, "\x1b[5;1Rz");
    USHORT row = 0, column = 9;
    device->get_cursor(&row, &column);
    EXPECT_EQ(24, row);  // too late for the position
    EXPECT_TRUE(shows_no_input(slave));
    // It comes only once the position has been given up, as the run ends.
    ASSERT_TRUE(answer.release()) << "the device waited for an answer that never came";
    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
    EXPECT_EQ("z", left_for_the_shell(slave));
    struct termios after;
    tcgetattr(slave, &after);
    EXPECT_TRUE(same_modes(found, after));
    EXPECT_EQ("", sent());
}

// A slow terminal's answer in pieces further apart than a key's bytes,
// and an answer sent twice: begun within its wait, an answer is read whole
// and gives the position; begun later, or a second time, it is no key. Past
// its late deadline a report is a key again (Shift+F3 sends one).
TEST_F(TerminalDeviceTest, AnswerInPiecesOrTwiceIsNoKey) {
    const std::vector<std::string> pieces = {"\x1b", "[", "7", ";", "1", "2", "R", "k"};
    const struct {
        const char* name;
        AnswerWaits waits;
        std::vector<std::string> sent;  // 80 ms apart
        USHORT row, column;
        std::vector<std::string> keys;
    } cases[] = {
        {"in pieces, begun within the wait", {100, 20000}, pieces, 6, 11, {"6B/00"}},
        {"in pieces after the wait", {0, 20000}, pieces, 24, 0, {"6B/00"}},
        {"twice", {500, 20000}, {"\x1b[7;12R\x1b[7;12Rk"}, 6, 11, {"6B/00"}},
        {"a report past the late deadline", {0, 0}, {"\x1b[1;2Rk"}, 24, 0, {"00/00", "6B/00"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device = make_terminal_device(slave, code_page_437(), true, c.waits);
        std::thread player([&] {
            wait_for_query(master);
            for (std::size_t i = 0; i < c.sent.size(); ++i) {
                if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(80));
                type(c.sent[i]);
            }
        });
        USHORT row = 0, column = 9;
        device->get_cursor(&row, &column);
        EXPECT_EQ(c.row, row);
        EXPECT_EQ(c.column, column);
        for (const std::string& key : c.keys) EXPECT_EQ(key, next_key());
        player.join();
        EXPECT_EQ("", left_for_the_shell(slave));
        EXPECT_TRUE(same_modes(found, now_modes()));
    }
}

// A write that fails and a restore that fails, on a terminal that hung up:
// the end says which failed, and why.
TEST_F(TerminalDeviceTest, FailedWriteAndFailedRestoreEndWithTheirReasons) {
    device->write_cells(0, 0, "x", 1, 7);
    close(master);  // a hang-up: every write and every mode change fails
    master = -1;
    device->flush();
    DeviceEnd end = device->finish();
    EXPECT_EQ(DeviceEnd::Failure::write, end.failure);
    EXPECT_EQ(EIO, end.error);

    PseudoTerminal other(80, 25);
    ASSERT_TRUE(other.ready());
    device = make_terminal_device(other.slave, code_page_437(), true, {0, 20000});
    USHORT row, column;
    device->get_cursor(&row, &column);  // unanswered: its mode stays while the answer is due
    ASSERT_TRUE(shows_no_input(other.slave));
    close(other.master);
    other.master = -1;
    end = device->finish();
    EXPECT_EQ(DeviceEnd::Failure::restore, end.failure);
    EXPECT_EQ(EIO, end.error);
}

// The cells are the glyphs of the page in force, and keys come in it.
TEST_F(TerminalDeviceTest, GlyphsAndKeysOfThePageInForce) {
    device = make_terminal_device(slave, *find_code_page(866));
    USHORT columns, rows;
    device->get_mode(&columns, &rows);
    write(0, 0, "\x8E\x92\xC4\xB3\x01\xF0", 7);
    device->flush();
    EXPECT_EQ("\x1b[1;1H\x1b[0;37;40mОТ─│☺Ё", sent());
    type("ж");
    EXPECT_EQ("A6/00", next_key());
    type("і");  // Ukrainian: not in 866
    EXPECT_EQ("3F/00", next_key());
    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
}

// A terminal that nobody sized (0 x 0) counts as 80 x 25.
TEST_F(TerminalDeviceTest, NoSizeCountsAs80By25) {
    struct winsize none {};
    ASSERT_EQ(0, ioctl(slave, TIOCSWINSZ, &none));
    device = make_terminal_device(slave, code_page_437());
    USHORT columns = 0, rows = 0;
    EXPECT_TRUE(device->get_mode(&columns, &rows));
    EXPECT_EQ(80, columns);
    EXPECT_EQ(25, rows);
}

// NO_COLOR: the cells go out without a colour, and nothing needs a reset.
TEST_F(TerminalDeviceTest, WithoutColoursNoColourIsSent) {
    device = make_terminal_device(slave, code_page_437(), false);
    USHORT columns, rows;
    device->get_mode(&columns, &rows);
    write(2, 3, "A", 14);
    write(2, 4, "b", 12);
    device->scroll_up(0, 0, 24, 79, 1, ' ', 11);
    device->scroll_up(0, 0, 24, 79, 25, ' ', 11);
    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
    EXPECT_EQ("\x1b[3;4HAb\x1b[25;1H\r\n\x1b[2J", sent());
}

// A device on descriptors that are no terminal.
TEST(TerminalDeviceOnNoTerminal, NoModesMeansNoKeyReadAndNoPositionQuery) {
    int ends[2];
    ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends));
    alarm(20);  // a read that waits for a line would hang
    std::unique_ptr<VideoDevice> device = make_terminal_device(ends[0], code_page_437());
    // A key is there: a read without the key read's mode would take it.
    ASSERT_EQ(1, ::write(ends[1], "k", 1));
    USHORT row = 9, column = 9;
    device->get_cursor(&row, &column);  // its answer could not be read unseen
    EXPECT_EQ(24, row);
    EXPECT_EQ(0, column);
    KBDKEYINFO key{};
    EXPECT_FALSE(device->read_key(&key));
    device->write_cells(0, 0, "x", 1, 7);
    EXPECT_EQ(DeviceEnd::Failure::none, device->finish().failure);
    std::string out(64, '\0');
    out.resize(static_cast<std::size_t>(std::max<ssize_t>(0, read(ends[1], &out[0], out.size()))));
    EXPECT_EQ("\x1b[25;1H\x1b[1;1H\x1b[0;37;40mx\x1b[25;1H\x1b[0m", out);
    char typed;
    EXPECT_EQ(1, recv(ends[0], &typed, 1, MSG_DONTWAIT));  // the key is still there
    alarm(0);
    close(ends[0]);
    close(ends[1]);
}

TEST(TerminalDeviceOnNoTerminal, WriteThatFailsFailsTheEndWithItsReason) {
    const int full = open("/dev/full", O_RDWR | O_CLOEXEC);
    ASSERT_GE(full, 0);
    std::unique_ptr<VideoDevice> device = make_terminal_device(full, code_page_437());
    device->write_cells(0, 0, "x", 1, 7);
    device->flush();
    const DeviceEnd end = device->finish();
    EXPECT_EQ(DeviceEnd::Failure::write, end.failure);
    EXPECT_EQ(ENOSPC, end.error);
    close(full);
}

// Set in the job: the next restore of the signal mask, the end of the hold
// around a mode switch's writing of the modes, is first sent SIGTSTP.
bool stop_at_mask_restore = false;
// Set then: the signals were held back where the modes are written.
bool stop_held_back = false;

// What /proc/<pid>/stat says of `pid`: 'S' asleep, 'T' stopped; '?' when gone.
char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
}

// Waits up to ten seconds for `holds`.
template <typename Condition>
bool eventually(Condition holds) {
    for (int i = 0; i < 10000; ++i) {
        if (holds()) return true;
        usleep(1000);
    }
    return false;
}

// Ctrl-Z while the key read switches the terminal's mode, on a terminal of
// the device's own with its signals handled: the stop comes once the mode
// is written whole, the terminal is as found while stopped, and after fg
// the key read goes on in its own mode.
TEST(TerminalDeviceAsAJob, StopDuringAModeSwitchSetsTheWholeModeAgain) {
    PseudoTerminal pty(80, 25);
    ASSERT_TRUE(pty.ready());
    const struct termios found = pty.modes();
    Launch launch;
    launch.terminal = pty.slave_name;
    launch.as_job = true;
    const Started job = start_body(
        [] {
            stop_at_mask_restore = true;
            VideoDevice* device = open_terminal_device(true, code_page_437());
            if (!device) return 10;
            KBDKEYINFO key{};
            if (!device->read_key(&key) || key.chChar != 'k') return 11;
            if (!stop_held_back) return 12;
            return device->finish().failure == DeviceEnd::Failure::none ? 0 : 13;
        },
        launch);
    ASSERT_GT(job.program, 0);
    // Where the test stops short, the job goes with it.
    struct Reaper {
        Started job;
        bool waited = false;
        ~Reaper() {
            if (waited) return;
            if (job.program > 0) kill(job.program, SIGKILL);
            if (job.pid > 0) wait_for_end(job.pid);
        }
    } reaper{job};
    ASSERT_TRUE(eventually([&] { return process_state(job.program) == 'T'; }));
    EXPECT_TRUE(same_modes(found, pty.modes()));
    ASSERT_EQ(0, kill(job.program, SIGCONT));
    struct termios key_read = found;
    key_read.c_lflag &= ~(ICANON | ECHO);
    key_read.c_cc[VMIN] = 1;
    key_read.c_cc[VTIME] = 0;
    ASSERT_TRUE(eventually([&] {
        return same_modes(key_read, pty.modes()) && process_state(job.program) == 'S' &&
               same_modes(key_read, pty.modes());
    })) << "local modes "
        << pty.modes().c_lflag << ", state " << process_state(job.program);
    ASSERT_EQ(1, ::write(pty.master, "k", 1));
    reaper.waited = true;
    EXPECT_EQ(0, wait_for_end(job.pid));
    EXPECT_TRUE(same_modes(found, pty.modes()));
}

}  // namespace

// The C library's sigprocmask, for every caller in this program, but that
// where asked, SIGTSTP comes while the handled signals are held: as a stop
// typed in the middle of a mode switch would.
extern "C" int sigprocmask(int how, const sigset_t* set, sigset_t* old) noexcept {
    using Call = int (*)(int, const sigset_t*, sigset_t*);
    static const Call next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "sigprocmask"));
    if (how == SIG_SETMASK && stop_at_mask_restore) {
        stop_at_mask_restore = false;
        sigset_t now;
        next(SIG_BLOCK, nullptr, &now);
        stop_held_back = sigismember(&now, SIGTSTP) == 1;
        raise(SIGTSTP);
    }
    return next(how, set, old);
}
