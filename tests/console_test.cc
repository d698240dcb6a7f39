// The console on an in-memory screen: runs, the wrap at the right edge, the
// newline rule, colours, clearing, and the screenful pause.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "display/display.h"
#include "doubles/console_probe.h"
#include "exit/exit.h"
#include "platform/memory_screen.h"
#include "support.h"
#include "text/cp437.h"

namespace {

class ConsoleTest : public RunStateTest {};

TEST_F(ConsoleTest, LongRunWrapsToTheNextRow) {
    screen.set_cursor(3, 0);
    const std::string text = std::string(80, 'a') + "bcdef";
    console.write_text(text.c_str());
    EXPECT_EQ(std::string(80, 'a'), screen.row_text(3));
    EXPECT_EQ("bcdef", screen.row_text(4));
    EXPECT_EQ(4, screen.cursor_row());
    EXPECT_EQ(5, screen.cursor_column());
}

TEST_F(ConsoleTest, CarriageReturnGoesBackWithoutErasing) {
    console.write_text("abcdef");
    console.write_text("\r");
    EXPECT_EQ(0, screen.cursor_column());
    console.write_text("xy");
    EXPECT_EQ("xycdef", screen.row_text(0));
    EXPECT_EQ(2, screen.cursor_column());
}

TEST_F(ConsoleTest, NewlineOnTheBottomRowScrollsAndLosesTheTopRow) {
    screen.write_cells(0, 0, "top", 3, 7);
    screen.write_cells(1, 0, "second", 6, 7);
    screen.set_cursor(24, 0);
    console.set_text_color(Color::red);
    console.write_text("last\n");
    EXPECT_EQ("second", screen.row_text(0));
    EXPECT_EQ("last", screen.row_text(23));
    EXPECT_EQ("", screen.row_text(24));
    EXPECT_EQ(static_cast<BYTE>(Color::red),
              screen.attr_at(24, 0));  // the new row is blank in the current colour
    EXPECT_EQ(24, screen.cursor_row());
    EXPECT_EQ(0, screen.cursor_column());
}

TEST_F(ConsoleTest, RunEndingInTheLastColumnMovesToTheNextRow) {
    const std::string line(80, '=');
    screen.set_cursor(5, 0);
    console.write_text(line.c_str());
    EXPECT_EQ(6, screen.cursor_row());
    EXPECT_EQ(0, screen.cursor_column());
    // The line end that follows is that wrap: no row is left blank.
    console.write_text("\nnext");
    EXPECT_EQ(line, screen.row_text(5));
    EXPECT_EQ("next", screen.row_text(6));
    EXPECT_EQ("", screen.row_text(7));
    EXPECT_EQ(6, screen.cursor_row());
    EXPECT_EQ(4, screen.cursor_column());
    // Only the first line end after the wrap is taken by it.
    console.write_text(("\n" + line + "\n\nafter").c_str());
    EXPECT_EQ(line, screen.row_text(7));
    EXPECT_EQ("", screen.row_text(8));
    EXPECT_EQ("after", screen.row_text(9));

    // On the bottom row the wrap is the scroll, once, with or without a
    // line end after it.
    for (const char* end : {"", "\n"}) {
        SCOPED_TRACE(*end ? "line end" : "no line end");
        screen.scroll_up(0, 0, 24, 79, 25, ' ', 7);
        screen.write_cells(0, 0, "top", 3, 7);
        screen.set_cursor(24, 0);
        console = Console(screen);
        console.write_text((line + end).c_str());
        console.write_text("tail");
        EXPECT_EQ(line, screen.row_text(23));
        EXPECT_EQ("tail", screen.row_text(24));
        EXPECT_EQ("", screen.row_text(0));  // scrolled away, once
    }
}

TEST_F(ConsoleTest, ControlBytesOtherThanLineEndsAreGlyphs) {
    console.write_text("a\tb\ac\x1b[2J\x9b\x7f");
    EXPECT_EQ("a\tb\ac\x1b[2J\x9b\x7f", screen.row_text(0));
    EXPECT_EQ(11, screen.cursor_column());
    EXPECT_EQ(0, screen.cursor_row());
}

TEST_F(ConsoleTest, EmptyTextChangesNothing) {
    screen.set_cursor(7, 9);
    console.write_text("");
    EXPECT_EQ(7, screen.cursor_row());
    EXPECT_EQ(9, screen.cursor_column());
    // The position was not taken yet: the next write still starts at the cursor.
    screen.set_cursor(8, 2);
    console.write_text("x");
    EXPECT_EQ("  x", screen.row_text(8));
}

TEST_F(ConsoleTest, ColoursLandOnTheCellsWrittenAfterThem) {
    console.write_text("ab");
    console.set_text_color(Color::yellow);
    console.write_text("cd");
    console.set_text_color(Color::cyan);
    EXPECT_EQ(4, screen.cursor_column());  // a colour moves nothing
    console.write_text("e\nf");
    console.set_text_color(Color::bright_white);
    EXPECT_EQ("abcde", screen.row_text(0));
    EXPECT_EQ(colors("white*2 yellow*2 cyan"), screen.row_colors(0));
    EXPECT_EQ("f", screen.row_text(1));
    EXPECT_EQ(colors("cyan"), screen.row_colors(1));
}

TEST_F(ConsoleTest, ClearFillsInTheCurrentColourAndGoesHome) {
    screen.write_cells(10, 4, "old", 3, 14);
    screen.set_cursor(12, 30);
    console.set_text_color(Color::green);
    console.clear_screen();
    EXPECT_EQ("", screen.row_text(10));
    EXPECT_EQ(static_cast<BYTE>(Color::green), screen.attr_at(10, 4));
    EXPECT_EQ(static_cast<BYTE>(Color::green), screen.attr_at(24, 79));
    EXPECT_EQ(0, screen.cursor_row());
    EXPECT_EQ(0, screen.cursor_column());
    console.write_text("\nhead");
    EXPECT_EQ("head", screen.row_text(1));
}

TEST(MemoryScreenTest, ScreenOfNoColumnsOrRowsHoldsNothing) {
    for (const auto& size : {std::make_pair(0, 5), std::make_pair(5, 0), std::make_pair(0, 0)}) {
        std::string text;
        MemoryScreen empty(static_cast<USHORT>(size.first), static_cast<USHORT>(size.second),
                           TextSink(&text));
        empty.write_cells(0, 0, "text", 4, 7);
        empty.write_cells(3, 2, "x", 1, 7);
        empty.scroll_up(0, 0, 24, 79, 1, ' ', 7);
        empty.set_cursor(1, 1);
        EXPECT_EQ("", empty.row_text(0)) << size.first << "x" << size.second;
        EXPECT_EQ(DeviceEnd::Failure::none, empty.finish().failure);
        EXPECT_EQ("", text) << size.first << "x" << size.second;
        EXPECT_EQ(0, empty.cursor_row());
        EXPECT_EQ(0, empty.cursor_column());
    }
}

// Every byte, at every place of a row and among printable ASCII, comes out
// as its own glyph; the blanks at the row's end go, whatever their number.
TEST(MemoryScreenTest, EachByteAnywhereInARowIsItsGlyph) {
    for (int b = 0; b < 256; ++b) {
        for (USHORT at = 0; at < 24; ++at) {
            std::string text;
            MemoryScreen screen(40, 1, TextSink(&text));
            std::string cells(32, 'a');
            cells[at] = static_cast<char>(b);
            screen.write_cells(0, 0, cells.data(), static_cast<USHORT>(cells.size()), 7);
            std::string expected;
            for (char c : cells) expected += cp437_glyph_utf8(static_cast<unsigned char>(c));
            screen.finish();
            EXPECT_EQ(expected + "\n", text) << "byte " << b << " at " << at;
            // A blank last among the cells goes with the blanks after them.
            const std::string trailing(static_cast<std::size_t>(40 - at), ' ');
            screen.write_cells(0, at, trailing.data(), static_cast<USHORT>(trailing.size()), 7);
            text.clear();
            screen.finish();
            EXPECT_EQ(expected.substr(0, at) + "\n", text) << "byte " << b << " at " << at;
        }
    }
}

// The no-terminal screen: its rows go out as UTF-8 text in one piece
// however many chunks they take, with the colours kept only where asked
// (plain text prints none), and the hint of rows to come changes nothing.
TEST(MemoryScreenTest, UnboundedScreenWritesEveryRowAndKeepsColoursOnlyWhenAsked) {
    for (const bool keep_colors : {false, true}) {
        CapturedMessages out;
        const TextSink sink(message_stream);
        std::unique_ptr<MemoryScreen> screen =
            keep_colors ? std::make_unique<ScriptedScreen>(sink, ScriptedScreen::KeptColors{})
                        : std::make_unique<MemoryScreen>(sink, PlainColors::dropped);
        screen->expect_rows(10);
        std::string expected = "\n";  // row 0 is never written, but lies before the first
        const std::string full_row(80, 'x');
        // 80 cells of 3 bytes, a row: more rows than one chunk of output holds.
        const std::string boxes(80, '\xC4');
        std::string box_line;
        for (int i = 0; i < 80; ++i) box_line += "\u2500";
        for (USHORT row = 1; row <= 1000; ++row) {
            const std::string& text = row % 2 ? full_row : boxes;
            screen->write_cells(row, 0, text.data(), 80, 14);
            expected += (row % 2 ? full_row : box_line) + "\n";
        }
        screen->write_cells(0, 5, "a", 1, 12);
        expected = "     a" + expected;
        EXPECT_EQ(DeviceEnd::Failure::none, screen->finish().failure) << keep_colors;
        EXPECT_EQ(expected, out.text()) << keep_colors;
        EXPECT_EQ(keep_colors ? 12 : 7, screen->attr_at(0, 5));
        EXPECT_EQ(keep_colors ? 14 : 7, screen->attr_at(1000, 79));
        EXPECT_EQ(keep_colors ? colors("white*5 light_red") : colors("white*6"),
                  screen->row_colors(0));
    }
}

#ifdef __linux__
// A write that fails ends the run with its reason: no room on the device.
TEST(MemoryScreenTest, WriteThatFailsSaysWhy) {
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(nullptr, full);
    std::setvbuf(full, nullptr, _IONBF, 0);  // the write itself fails, not a later flush
    MemoryScreen screen(TextSink(full), PlainColors::dropped);
    screen.write_cells(0, 0, "x", 1, 7);
    const DeviceEnd end = screen.finish();
    EXPECT_EQ(DeviceEnd::Failure::write, end.failure);
    EXPECT_EQ(ENOSPC, end.error);
    std::fclose(full);
}
#endif

// Colours printed into the plain text: an SGR change before each visible
// character whose colour differs from the last one shown, the terminal's own
// colours at each line's start, and a reset at the end of each line that
// changed them. Blanks, inside a line or trailing, change nothing.
TEST(MemoryScreenTest, UnboundedScreenPrintsColoursAsAsked) {
    CapturedMessages out;
    auto screen = std::make_unique<MemoryScreen>(TextSink(message_stream), PlainColors::printed);
    screen->write_cells(0, 0, "ab", 2, 14);  // yellow
    screen->write_cells(0, 2, " ", 1, 7);    // a blank in white: no change
    screen->write_cells(0, 3, "c", 1, 14);
    screen->write_cells(0, 4, "\xC4\xC4", 2, 7);  // ── in white
    screen->write_cells(0, 6, "x", 1, 12);        // light red
    screen->write_cells(0, 7, "   ", 3, 2);       // trailing blanks in green
    screen->write_cells(2, 2, "z", 1, 7);         // row 1 blank, row 2 after two blanks
    screen->write_cells(3, 0, "Ab", 2, 0x1A);     // light green on blue
    screen->write_cells(3, 2, "c", 1, 0x4A);      // on red: the background alone
    screen->write_cells(3, 3, "d", 1, 0x43);      // cyan on red: the foreground alone
    screen->write_cells(3, 4, "e", 1, 0x07);      // both
    screen->write_cells(4, 0, "   y", 4, 2);      // blanks first, in green: on black too
    const std::string expected =
        "\x1b[0;93;40mab c\x1b[37m\u2500\u2500\x1b[91mx\x1b[0m\n"
        "\n"
        "\x1b[0;37;40m  z\x1b[0m\n"
        "\x1b[0;92;44mAb\x1b[41mc\x1b[36md\x1b[37;40me\x1b[0m\n"
        "\x1b[0;32;40m   y\x1b[0m\n";
    EXPECT_EQ(DeviceEnd::Failure::none, screen->finish().failure);
    EXPECT_EQ(expected, out.text());
}

// Paging on 25 rows with scripted keys.
class PagingTest : public RunStateTest {
protected:
    // end_row(true) `count` times from page_row 3, writing a numbered line
    // each time; the 1-based row ends after which a pause came, which it
    // does before the next line's text, never at the row end itself.
    std::vector<int> pauses_over(int count) {
        std::vector<int> pauses;
        ConsoleProbe::set_page_row(console, 3);
        for (int i = 1; i <= count; ++i) {
            const int keys_before = screen.keys_read();
            console.write_text(
                ("line " + std::to_string(i) + " of the listing, longer than the prompt").c_str());
            if (screen.keys_read() != keys_before) pauses.push_back(i - 1);
            const int keys_at_end = screen.keys_read();
            console.end_row(true);
            EXPECT_EQ(keys_at_end, screen.keys_read()) << "a pause at row end " << i;
        }
        return pauses;
    }
};

TEST_F(PagingTest, PausesWhenTheScreenIsFull) {
    for (int i = 0; i < 5; ++i) screen.push_key('x');
    screen.set_cursor(2, 0);
    ConsoleProbe::query_screen_mode(console);
    EXPECT_EQ(25, ConsoleProbe::screen_rows(console));
    EXPECT_EQ((std::vector<int>{22, 46}), pauses_over(50));
    EXPECT_EQ(5, ConsoleProbe::page_row(console));
    EXPECT_EQ(1, console.current_column());
    EXPECT_EQ(2, screen.keys_read());  // one key a pause
}

TEST_F(PagingTest, PromptStandsOnTheBottomRowAndIsCoveredAfterTheKey) {
    screen.push_key('x');
    screen.set_cursor(2, 0);
    ConsoleProbe::query_screen_mode(console);
    ConsoleProbe::set_page_row(console, 3);
    for (int i = 1; i <= 21; ++i) {
        console.write_text("row");
        console.end_row(true);
    }
    for (int i = 1; i < 4; ++i) console.next_column();
    console.write_text("row 22");
    console.end_row(true);  // the pause is due
    EXPECT_EQ(1, console.current_column());
    EXPECT_EQ(0, screen.keys_read());
    console.write_text("a line after the pause, longer than the prompt");
    EXPECT_EQ(1, screen.keys_read());
    // At the key: the prompt on the bottom row, the cursor at its start.
    EXPECT_EQ("<Press any key to continue>", screen.row_text_at_key(24));
    EXPECT_EQ("row 22", screen.row_text_at_key(23));
    EXPECT_EQ(24, screen.cursor_row_at_key());
    EXPECT_EQ(27, screen.cursor_column_at_key());
    EXPECT_EQ(1, ConsoleProbe::page_row(console));
    EXPECT_EQ("a line after the pause, longer than the prompt", screen.row_text(24));
}

// A screen that tells no size, or 0 rows (a terminal nobody sized), counts
// as 25 rows: a pause at every row end would show one line at a time.
TEST_F(PagingTest, UnknownOrNoScreenRowsCountAs25) {
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "failed query" : "0 rows");
        console = Console(screen);
        if (fails)
            screen.fail_mode_query();
        else
            screen.report_mode(0, 0);
        for (int i = 0; i < 3; ++i) screen.push_key('x');
        ConsoleProbe::query_screen_mode(console);
        EXPECT_EQ(25, ConsoleProbe::screen_rows(console));
        EXPECT_EQ((std::vector<int>{22, 46}), pauses_over(50));
    }
}

// A window that changes its size at a pause: the next page is as long as
// the window is then, and the position is asked anew.
TEST_F(PagingTest, PageAfterAResizeFollowsTheNewRowCount) {
    for (int i = 0; i < 3; ++i) screen.push_key('x');
    screen.set_cursor(2, 0);
    ConsoleProbe::query_screen_mode(console);
    screen.resize_at_next_key(80, 15);
    EXPECT_EQ((std::vector<int>{22, 36, 50}), pauses_over(51));
    EXPECT_EQ(15, ConsoleProbe::screen_rows(console));
    // The prompt on the bottom row of the smaller window.
    EXPECT_EQ("<Press any key to continue>", screen.row_text_at_key(14));
    EXPECT_EQ("line 50 of the listing, longer than the prompt", screen.row_text_at_key(13));
}

TEST_F(PagingTest, FailedKeyReadEndsThePauseAtOnce) {
    screen.push_read_failure();
    screen.push_key('x');
    ConsoleProbe::query_screen_mode(console);
    EXPECT_EQ((std::vector<int>{22}), pauses_over(23));
    EXPECT_EQ(1, screen.keys_read());               // the failure alone: no second try
    EXPECT_EQ(2, ConsoleProbe::page_row(console));  // the prompt's line, and the one after
}

TEST_F(PagingTest, ReadKeyReportsAFailedRead) {
    screen.push_key('q');
    screen.push_read_failure();
    EXPECT_EQ('q', console.read_key());
    EXPECT_EQ(-1, console.read_key());
    EXPECT_EQ(-1, console.read_key());  // nothing scripted: fails, never waits
}

TEST_F(PagingTest, ArrowKeyEndsOnePauseOnly) {
    screen.push_key(0xE0, 0x48);  // Up: one keystroke in two parts
    screen.push_key('x');
    ConsoleProbe::query_screen_mode(console);
    EXPECT_EQ((std::vector<int>{22, 46}), pauses_over(47));
    EXPECT_EQ(2, screen.keys_read());
}

// A pause due at a row end with no newline (the summary's) never comes
// where nothing follows. Where more of the run follows, it comes first:
// the prompt follows the last text on its line and goes after the key, so
// that the text stays whole and the output goes on from after it.
TEST_F(PagingTest, DuePromptFollowsTheLastTextWithoutNewlineAndGoesAfterTheKey) {
    struct Case {
        USHORT row;  // where the text starts
        int width;
        USHORT text_row;  // where it stands in the end
        USHORT cursor_row;
        USHORT cursor_column;  // after the pause
    } cases[] = {
        {10, 27, 10, 10, 27},
        {10, 70, 10, 10, 70},  // the prompt runs on into the next row
        {24, 70, 23, 23, 70},  // and from the bottom row scrolls the screen
        {10, 80, 10, 11, 0},   // the text fills its row: the prompt starts the next
    };
    for (const bool more_follows : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.width) + (more_follows ? ", more follows" : ", the end"));
            console = Console(screen);
            screen.scroll_up(0, 0, 24, 79, 25, ' ', 7);
            screen.push_key('x');
            screen.set_cursor(c.row, 0);
            ConsoleProbe::query_screen_mode(console);
            ConsoleProbe::set_page_row(console, 24);
            const std::string text =
                ("  1 Files  2,048 Bytes Free" + std::string(80, '.')).substr(0, c.width);
            console.write_text(text.c_str());
            const int keys_before = screen.keys_read();
            console.end_row(false);
            EXPECT_EQ(keys_before, screen.keys_read());  // not at the row end
            if (!more_follows) {
                EXPECT_EQ(DeviceEnd::Failure::none, console.finish().failure);
                EXPECT_EQ(keys_before, screen.keys_read());  // nor at the end
                screen.read_key(nullptr);                    // the key left for the next case
                continue;
            }
            console.continue_output();
            EXPECT_EQ(keys_before + 1, screen.keys_read());  // the pause came
            EXPECT_EQ(text, screen.row_text(c.text_row));
            EXPECT_EQ("", screen.row_text(c.text_row + 1));  // nothing of the prompt left
            // The line ends where the pause left the position.
            EXPECT_EQ(c.cursor_column == 0 ? c.cursor_row : c.cursor_row + 1, screen.cursor_row());
            EXPECT_EQ(0, screen.cursor_column());
            // The text's line, and the new one where the pause did not leave it at its start.
            EXPECT_EQ(c.cursor_column == 0 ? 1 : 2, ConsoleProbe::page_row(console));
        }
    }
}

// The run's end leaves the cursor at column 0 of a line of its own, below
// the last text, so that the shell's prompt does not join it.
TEST_F(PagingTest, EndOfTheRunEndsAnOpenLine) {
    struct Case {
        const char* text;
        USHORT row;  // where it starts
        USHORT text_row;
        USHORT end_row;
    } cases[] = {
        {"6 Files,  159,396 Used", 10, 10, 11},
        {"6 Files,  159,396 Used", 24, 23, 24},  // the bottom row scrolls
        {"ended\n", 10, 10, 11},                 // ended already: no empty line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        console = Console(screen);
        screen.scroll_up(0, 0, 24, 79, 25, ' ', 7);
        screen.set_cursor(c.row, 0);
        console.write_text(c.text);
        EXPECT_EQ(DeviceEnd::Failure::none, console.finish().failure);
        EXPECT_EQ(std::string(c.text).substr(0, std::strcspn(c.text, "\n")),
                  screen.row_text(c.text_row));
        EXPECT_EQ(c.end_row, screen.cursor_row());
        EXPECT_EQ(0, screen.cursor_column());
    }
    // A console that was never used writes nothing.
    console = Console(screen);
    screen.set_cursor(5, 7);
    EXPECT_EQ(DeviceEnd::Failure::none, console.finish().failure);
    EXPECT_EQ(5, screen.cursor_row());
    EXPECT_EQ(7, screen.cursor_column());
}

}  // namespace
