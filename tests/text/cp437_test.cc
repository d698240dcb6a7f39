// Code page 437: UTF-8 into its bytes, and its glyphs back.
#include <gtest/gtest.h>

#include <string>

#include "code_page_glyphs.h"
#include "text/code_page_text.h"

namespace {

TEST(Cp437, Utf8ToCodePage) {
    struct Case {
        const char* utf8;
        const char* cp437;
    } cases[] = {
        {"README.TXT", "README.TXT"},
        {"caf\xC3\xA9", "caf\x82"},  // é
        {"\xC3\xBC"
         "ber",
         "\x81"
         "ber"},                                   // ü
        {"\xE2\x98\xBA", "\x01"},                  // ☺ comes back as its byte
        {"\xE2\x94\x80\xE2\x94\x82", "\xC4\xB3"},  // ─│
        {"\xD0\x96\xD0\xB8", "??"},                // Cyrillic: not in the code page
        {"\xE6\x97\xA5", "?"},                     // CJK
        {"a\xFF"
         "b",
         "a?b"},                             // not UTF-8
        {"\xC3", "?"},                       // cut short
        {"\xC0\xAF", "??"},                  // overlong '/'
        {"\xF0\x9F\x98\x80", "?"},           // outside the BMP
        {"\xC2\xA0", "\xFF"},                // no-break space
        {"a\nb\rc\td\x1b", "a?b?c\td\x1b"},  // only the bytes the console acts on change
        {"a\xE2\x97\x99"
         "b\xE2\x99\xAA",
         "a?b?"},  // and their glyphs, ◙ and ♪
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.cp437, utf8_to_code_page(code_page_437(), c.utf8)) << c.utf8;
}

TEST(Cp437, GlyphsOfControlAndHighBytes) {
    EXPECT_EQ(U'\u263A', cp437_glyph(0x01));
    EXPECT_EQ(U'\u25D9', cp437_glyph(0x0A));
    EXPECT_EQ(U'\u2190', cp437_glyph(0x1B));  // ESC is an arrow, not a control code
    EXPECT_EQ(U'\u2302', cp437_glyph(0x7F));
    EXPECT_EQ(U'\u00E2', cp437_glyph(0x83));
    EXPECT_EQ(U'\u00A2', cp437_glyph(0x9B));
    EXPECT_EQ(U'\u00DF', cp437_glyph(0xE1));
    EXPECT_EQ(U' ', cp437_glyph(0x00));
    EXPECT_EQ("\xE2\x94\xAC\xE2\x94\xB4", code_page_to_utf8(code_page_437(), "\xC2\xC1"));  // ┬┴
    // Every byte but NUL, line feed and carriage return survives the round trip.
    for (int b = 1; b < 256; ++b) {
        if (b == '\n' || b == '\r') continue;
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(one, utf8_to_code_page(code_page_437(), code_page_to_utf8(code_page_437(), one)))
            << b;
    }
}

}  // namespace
