// Where a keystroke ends, which key it is, and the cursor-position report,
// from the bytes alone.
#include "platform/posix/keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A length of 0 means that the bytes so far may still grow into a longer keystroke. Each row is
// measured twice: "\x1b[1;5" gives 0 while more may follow, but all 5 bytes once nothing more
// came. A keystroke that is already complete gives the same length both times, and the bytes after
// it are not counted.
TEST(Keystroke, LengthOfTheFirstKeystroke) {
    struct Case {
        std::string bytes;
        std::size_t waiting;  // while more bytes may follow
        std::size_t ended;    // when no more came
    } cases[] = {
        {"", 0, 0},
        {"xy", 1, 1},
        {"\x1b", 0, 1},  // Esc, or the start of a sequence
        {"\x1b[", 0, 2},
        {"\x1b[Ay", 3, 3},
        {"\x1b[1;5", 0, 5},
        {"\x1b[1;5Cz", 6, 6},
        {"\x1b[1;5\x01", 5, 5},  // a byte that cannot be in it ends it
        {"\x1b[1\xC3\xA9", 3, 3},
        {"\x1b[[A", 4, 4},  // the Linux console's F1
        {"\x1b[[", 0, 3},
        {"\x1bO", 0, 2},
        {"\x1bOPx", 3, 3},
        {"\x1bqr", 2, 2},  // Alt+q
        {"\x1b\x1b", 0, 2},
        {"\x1b\x1b[Dx", 4, 4},  // Alt+Left
        {"\x1b\x1bOA", 4, 4},
        {"\x1b\x1bx", 3, 3},
        {"\x1b\x1b\x1b", 3, 3},
        {"\x1b\xC3\xA9", 3, 3},  // Alt+é
        {"\x1b\xC3", 0, 2},
        {"\xC3\xA9"
         "e",
         2, 2},
        {"\xC3", 0, 1},
        {"\xC3"
         "e",
         1, 1},
        {"\xE2\x98\xBA", 3, 3},
        {"\xE2\x98", 0, 2},
        {"\xF0\x9F\x98\x80!", 4, 4},
        {"\xF0\x9F"
         "a",
         2, 2},
        {"\x80\x80", 1, 1},  // a stray continuation byte
        {"\x1b[" + std::string(40, '1') + "R", kMaxKeystroke, kMaxKeystroke},
        {"\x1b[" + std::string(kMaxKeystroke - 3, '1') + "R", kMaxKeystroke, kMaxKeystroke},
        {"\x1b[" + std::string(kMaxKeystroke - 3, '1'), 0, kMaxKeystroke - 1},
    };
    // The last three rows test the limit. Two bytes of prefix, kMaxKeystroke - 3 digits and the R
    // make exactly kMaxKeystroke bytes; without the R it is one byte short and still waits. With
    // 40 digits the sequence is cut at the limit, so endless input cannot hold up the reader.
    for (const Case& c : cases) {
        EXPECT_EQ(c.waiting, keystroke_length(c.bytes.data(), c.bytes.size(), true)) << c.bytes;
        EXPECT_EQ(c.ended, keystroke_length(c.bytes.data(), c.bytes.size(), false)) << c.bytes;
    }
}

std::string key_text(const std::string& keystroke) {
    const KBDKEYINFO key = key_info(keystroke, code_page_437());
    char text[16];
    std::snprintf(text, sizeof text, "%02X/%02X", key.chChar, key.chScan);
    return text;
}

// Cursor and editing keys carry E0 as the character and are told apart by the scan code; function
// keys carry 00 instead. Sequences with no key here, such as Alt+q or an arrow with a modifier,
// give 00/00. Text is converted to code page 437, so é becomes 82, and a UTF-8 character cut short
// becomes 3F, a question mark.
TEST(Keystroke, KeyAsTheKeyboardServiceReportsIt) {
    struct Case {
        const char* keystroke;
        const char* key;  // chChar/chScan
    } cases[] = {
        {"a", "61/00"},
        {"\x1b", "1B/01"},
        {"\r", "0D/00"},
        {"\x1b[A", "E0/48"},
        {"\x1bOD", "E0/4B"},
        {"\x1b[H", "E0/47"},
        {"\x1b[4~", "E0/4F"},
        {"\x1b[2~", "E0/52"},
        {"\x1b[3~", "E0/53"},
        {"\x1b[5~", "E0/49"},
        {"\x1bOP", "00/3B"},
        {"\x1bOS", "00/3E"},
        {"\x1b[15~", "00/3F"},
        {"\x1b[21~", "00/44"},
        {"\x1b[23~", "00/85"},
        {"\x1b[1;5C", "00/00"},
        {"\x1b[Z", "00/00"},
        {"\x1bq", "00/00"},
        {"\x1b\x1b[D", "00/00"},
        {"\x1b[[A", "00/00"},
        {"\xC3\xA9", "82/00"},
        {"\xE2\x98\xBA", "01/00"},
        {"\xE2\x94\x80", "C4/00"},
        {"\xE2\x98", "3F/00"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.key, key_text(c.keystroke)) << c.keystroke;
}

// A typed character is reported in the page in force, '?' where it lacks it.
TEST(Keystroke, CharacterInThePageInForce) {
    struct Case {
        int page;
        const char* keystroke;
        BYTE ch;
    } cases[] = {
        {866, "ж", 0xA6}, {866, "Ё", 0xF0}, {437, "ж", '?'},  {850, "ø", 0x9B},
        {437, "ø", '?'},  {850, "é", 0x82}, {857, "ı", 0x8D}, {866, "─", 0xC4},
    };
    for (const Case& c : cases) {
        const KBDKEYINFO key = key_info(c.keystroke, *find_code_page(c.page));
        EXPECT_EQ(c.ch, key.chChar) << c.page << " " << c.keystroke;
        EXPECT_EQ(0, key.chScan) << c.page << " " << c.keystroke;
    }
}

// The length has three meanings. Above 0 it is the size of a whole report, as 7 for "\x1b[7;12R";
// -1 means the bytes could still become one; 0 means they cannot. A number may have five digits at
// most: "\x1b[12345" is still open, while a sixth digit rules the report out.
TEST(CursorReport, ReadAtTheStart) {
    struct Case {
        std::string bytes;
        int length;
        int row;
        int column;
    } cases[] = {
        {"\x1b[7;12R", 7, 7, 12},
        {"\x1b[7;12Rab", 7, 7, 12},
        {"\x1b[12345;99999R", 14, 12345, 99999},
        {"\x1b[0;0R", 6, 0, 0},  // a report still, though of no cell
        {"", -1, 0, 0},
        {"\x1b", -1, 0, 0},
        {"\x1b[", -1, 0, 0},
        {"\x1b[7", -1, 0, 0},
        {"\x1b[7;", -1, 0, 0},
        {"\x1b[7;12", -1, 0, 0},
        {"\x1b[12345", -1, 0, 0},
        {"x\x1b[7;12R", 0, 0, 0},
        {"\x1bO7;12R", 0, 0, 0},
        {"\x1b[;12R", 0, 0, 0},
        {"\x1b[7;R", 0, 0, 0},
        {"\x1b[7;12H", 0, 0, 0},
        {"\x1b[7:12R", 0, 0, 0},
        {"\x1b[123456;1R", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CursorReport r = read_cursor_report(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.length, r.length) << c.bytes;
        // Row and column mean something only for a whole report, so the zeros in the other rows
        // are not compared.
        if (r.length > 0) {
            EXPECT_EQ(c.row, r.row) << c.bytes;
            EXPECT_EQ(c.column, r.column) << c.bytes;
        }
    }
}

// The search passes over other keys and gives the offset of the first whole report: behind the
// three bytes of an arrow key that is 3. Unlike read_cursor_report, it gives 0 and not -1 for a
// report that has only begun.
TEST(CursorReport, FoundAmongKeysTypedBefore) {
    struct Case {
        std::string bytes;
        std::size_t at;
        int length;  // 0: none yet
    } cases[] = {
        {"ab\x1b[7;12R"
         "c",
         2, 7},
        {"\x1b\x1b[3;4R", 1, 6},             // Esc typed just before
        {"\x1b[A\x1b[3;4R\x1b[5;6R", 3, 6},  // an arrow, then the first of two
        {"ab\x1b[7", 0, 0},                  // the start of one: the rest to come
        {"\x1b[7;12Hx", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        // No row expects 99, so a search that finds a report without storing its offset fails the
        // comparison.
        std::size_t at = 99;
        const CursorReport r = find_cursor_report(c.bytes.data(), c.bytes.size(), &at);
        EXPECT_EQ(c.length, r.length) << c.bytes;
        if (c.length > 0) {
            EXPECT_EQ(c.at, at) << c.bytes;
        }
    }
}

// Where the last bytes begin a report still to be finished: what a signal
// handler that took the rest leaves behind as no key.
TEST(CursorReport, BegunAtTheEnd) {
    struct Case {
        std::string bytes;
        std::size_t at;  // the size: none begun
    } cases[] = {
        {"ab\x1b[7;1", 2},  {"\x1b", 0},
        {"k\x1b[", 1},      {"\x1b[3;4R\x1b[5", 6},  // a whole one, then the start of a second
        {"\x1b[3;4R", 6},                            // whole: none begun
        {"\x1b[7;12Hx", 8},                          // no report
        {"\x1b[7x", 4},                              // cut short: no report
        {"ab", 2},          {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.at, begun_report_at(c.bytes.data(), c.bytes.size())) << c.bytes;
}

}  // namespace
