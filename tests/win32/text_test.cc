// UTF-16 names into code page 437 and paths back.
#include "platform/win32/text.h"

#include <gtest/gtest.h>

#include <string>

#include "text/find_match.h"
#include "win32_support.h"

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
        EXPECT_EQ(c.cp437, wide_to_code_page(code_page_437(), c.wide)) << c.cp437;
        EXPECT_EQ(c.cp437, wide_to_code_page(code_page_437(), c.wide.data(), c.wide.size()))
            << c.cp437;
    }
}

TEST(Cp437ToWide, PathsComeBackAsTheirNames) {
    EXPECT_EQ(L"C:\\caf\u00e9\\a?b", code_page_to_wide(code_page_437(), "C:\\caf\x82\\a?b"));
    // A control code cannot be in a name, so it was a glyph; 0x7F stays ASCII.
    EXPECT_EQ(L"\u263a\u25ba\x7f", code_page_to_wide(code_page_437(), "\x01\x10\x7f"));
    // Every byte a name can be shown with comes back to the same byte.
    for (int b = 1; b < 256; ++b) {
        if (b == '\n' || b == '\r') continue;
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(byte,
                  wide_to_code_page(code_page_437(), code_page_to_wide(code_page_437(), byte)))
            << "byte " << b;
    }
}

// Real text keeps every name whole, a lone half of a pair too, and shows
// as utf8_to_code_page shows it.
TEST(WideToReal, EveryNameComesBackWhole) {
    struct Case {
        std::wstring wide;
        std::string real, shown;
    } cases[] = {
        {L"README.TXT", "README.TXT", "README.TXT"},
        {L"\u0442\u0435\u0441\u0442", "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82", "????"},
        {L"caf\u00e9", "caf\xC3\xA9", "caf\x82"},
        {L"\U0001F600x", "\xF0\x9F\x98\x80x", "?x"},
        {std::wstring(L"a\xD800"
                      L"b"),
         "a\xED\xA0\x80"
         "b",
         "a???b"},
        {std::wstring(L"\xDC00\xD800"), "\xED\xB0\x80\xED\xA0\x80", "??????"},  // halves reversed
        {L"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.real, wide_to_real(c.wide)) << c.shown;
        EXPECT_EQ(c.real, wide_to_real(c.wide.data(), c.wide.size())) << c.shown;
        EXPECT_TRUE(c.wide == real_to_wide(c.real)) << c.shown;
        EXPECT_EQ(c.shown, shown_form(real_name(code_page_437(), c.wide))) << c.shown;
    }
    // Bytes that no UTF-16 gives.
    EXPECT_TRUE(std::wstring(L"a\xFFFD\xFFFD"
                             L"b") == real_to_wide("a\xC0\x80"
                                                   "b"));
    EXPECT_TRUE(std::wstring(L"\xFFFD") == real_to_wide("\xFF"));
}

TEST(WideOf, ExactCharactersByTheirRealTextTypedOnesByTheirGlyph) {
    struct Case {
        const char* what;
        RealText text;
        std::wstring wide;
    } cases[] = {
        {"typed", typed_text_of(code_page_437(), "C:\\a?\x82\x01\x7f"), L"C:\\a?\u00e9\u263a\x7f"},
        {"an argument", real_text_of(code_page_437(), "caf\xC3\xA9 \xD1\x82\xD0\xB5?", false),
         L"caf\u00e9 \u0442\u0435?"},
        {"a lone half", real_name(code_page_437(), std::wstring(L"x\xD800y")),
         std::wstring(L"x\xD800y")},
        {"the two kinds", real_text_of(code_page_437(), "\xE2\x8C\x82\x7f", true), L"\u2302\x7f"},
    };
    for (const Case& c : cases) EXPECT_TRUE(c.wide == wide_of(code_page_437(), c.text)) << c.what;
}

// Folded, an exact character names its letter in either case, as Windows
// names do; a character that is not exact keeps to the code page's rules.
TEST(FoldCase, ExactCharactersMatchInEitherCase) {
    struct Case {
        std::wstring component, name;
        bool names;
    } cases[] = {
        {L"\u0422\u0415\u0421\u0422", L"\u0442\u0435\u0441\u0442", true},  // ТЕСТ, тест
        {L"DATA", L"Data", true},
        {L"CAF\u00c9", L"caf\u00e9", true},
        {L"\u0442\u0435\u0441\u0442", L"\u0430\u0431\u0432\u0433", false},  // тест, абвг
        {std::wstring(L"\xD800"), std::wstring(L"\xD800"), true},
        {std::wstring(L"\xD800"), std::wstring(L"\xD801"), false},
    };
    for (const Case& c : cases) {
        const std::string what = wide_to_real(c.component) + " / " + wide_to_real(c.name);
        EXPECT_EQ(c.names,
                  names_entry(code_page_437(), fold_case(real_name(code_page_437(), c.component)),
                              fold_case(real_name(code_page_437(), c.name))))
            << what;
        EXPECT_EQ(c.component == c.name,
                  names_entry(code_page_437(), real_name(code_page_437(), c.component),
                              real_name(code_page_437(), c.name)))
            << what;
    }
    // A typed É names é: the code page pairs them. Its â has no capital, so
    // a typed â does not name Â.
    EXPECT_TRUE(names_entry(code_page_437(),
                            fold_case(real_text_of(code_page_437(), "CAF\xC3\x89", false)),
                            fold_case(real_name(code_page_437(), L"caf\u00e9"))));
    EXPECT_FALSE(names_entry(code_page_437(),
                             fold_case(real_text_of(code_page_437(), "caf\xC3\xA2", false)),
                             fold_case(real_name(code_page_437(), L"CAF\u00c2"))));
    EXPECT_TRUE(names_entry(code_page_437(),
                            fold_case(real_text_of(code_page_437(), "CAF\xC3\xA9", false)),
                            fold_case(real_name(code_page_437(), L"caf\u00e9"))));
}

}  // namespace
