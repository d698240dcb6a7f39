// UTF-16 names into code page 437 and paths back.
#include "platform/win32/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WideToCp437, EachCharacterItsByteOrQuestionMark) {
    struct Case {
        std::wstring wide;
        std::string cp437;
    } cases[] = {
        {L"README.TXT", "README.TXT"},
        {L"caf\u00e9", "caf\x82"},
        {L"\u2554\u2550\u2557 \u263a", "\xC9\xCD\xBB \x01"},  // frame and face glyphs
        {L"\u65e5\u672c.txt", "??.txt"},                      // no such characters
        {L"\U0001F600x", "?x"},                               // a pair: one character
        {std::wstring(L"a\xD800"
                      L"b"),
         "a?b"},  // a lone half
        {std::wstring(L"\xDC00"), "?"},
        {L"\u25d9\u266a", "??"},  // the glyphs of line feed and carriage return
        {L"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.cp437, wide_to_cp437(c.wide)) << c.cp437;
        EXPECT_EQ(c.cp437, wide_to_cp437(c.wide.data(), c.wide.size())) << c.cp437;
    }
}

TEST(Cp437ToWide, PathsComeBackAsTheirNames) {
    EXPECT_EQ(L"C:\\caf\u00e9\\a?b", cp437_to_wide("C:\\caf\x82\\a?b"));
    // A control code cannot be in a name, so it was a glyph; 0x7F stays ASCII.
    EXPECT_EQ(L"\u263a\u25ba\x7f", cp437_to_wide("\x01\x10\x7f"));
    // Every byte a name can be shown with comes back to the same byte.
    for (int b = 1; b < 256; ++b) {
        if (b == '\n' || b == '\r') continue;
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(byte, wide_to_cp437(cp437_to_wide(byte))) << "byte " << b;
    }
}

}  // namespace
