// The code pages' tables: their glyphs against the C library's and Python's
// converters, their capitals, and the way back from a glyph to its byte.
#include "text/code_pages.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "text/cp437.h"
#include "text/utf8.h"

#ifndef _WIN32
#include <iconv.h>
#include <locale.h>
#include <wctype.h>
#endif

namespace {

// How glibc's iconv spells each page; 720 it lacks (Python's codec has it).
struct IconvName {
    int page;
    const char* name;
};
constexpr IconvName kIconvNames[] = {
    {437, "IBM437"}, {720, nullptr},   {737, "CP737"},  {775, "IBM775"}, {850, "IBM850"},
    {852, "IBM852"}, {855, "IBM855"},  {857, "IBM857"}, {858, "IBM858"}, {860, "IBM860"},
    {861, "IBM861"}, {862, "IBM862"},  {863, "IBM863"}, {865, "IBM865"}, {866, "IBM866"},
    {869, "IBM869"}, {1125, "CP1125"},
};

const CodePage& page_of(int number) {
    const CodePage* page = find_code_page(number);
    EXPECT_NE(nullptr, page) << number;
    return page ? *page : kCodePages[0];
}

// UTF-8 text in `page`, character by character.
std::string in_page(int number, const std::string& utf8) {
    const CodePage& page = page_of(number);
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = decode_utf8(utf8, at, &cp);
        if (length == 0) return "(not UTF-8)";
        out += code_page_byte(page, cp);
        at += length;
    }
    return out;
}

TEST(CodePages, OfferedPages) {
    const int offered[] = {437, 720, 737, 775, 850, 852, 855, 857, 858,
                           860, 861, 862, 863, 865, 866, 869, 1125};
    ASSERT_EQ(sizeof offered / sizeof offered[0], kCodePageCount);
    for (std::size_t i = 0; i < kCodePageCount; ++i) {
        EXPECT_EQ(offered[i], kCodePageNumbers[i]);
        const CodePage* page = find_code_page(offered[i]);
        ASSERT_NE(nullptr, page) << offered[i];
        EXPECT_EQ(offered[i], page->number);
    }
    // Their frame bytes are letters; the others are no DOS page, or none at all.
    for (int refused : {864, 874, 1252, 65001, 0, -437, 438})
        EXPECT_EQ(nullptr, find_code_page(refused)) << refused;
}

TEST(CodePages, EveryPageKeepsTheFrameAndThePcSymbols) {
    for (const CodePage& page : kCodePages) {
        EXPECT_EQ(U'\u2500', code_page_glyph(page, 0xC4)) << page.number;  // ─
        EXPECT_EQ(U'\u2502', code_page_glyph(page, 0xB3)) << page.number;  // │
        EXPECT_EQ(U'\u252C', code_page_glyph(page, 0xC2)) << page.number;  // ┬
        EXPECT_EQ(U'\u2534', code_page_glyph(page, 0xC1)) << page.number;  // ┴
        EXPECT_EQ(U'\u263A', code_page_glyph(page, 0x01)) << page.number;  // ☺
        EXPECT_EQ(U'\u2190', code_page_glyph(page, 0x1B)) << page.number;  // ←
        EXPECT_EQ(U'\u2302', code_page_glyph(page, 0x7F)) << page.number;  // ⌂
        EXPECT_EQ(U'A', code_page_glyph(page, 'A')) << page.number;
        EXPECT_EQ(U'~', code_page_glyph(page, '~')) << page.number;
    }
}

TEST(CodePages, Page437IsTheProgramsCodePage437) {
    const CodePage& page = page_of(437);
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(cp437_glyph(byte), code_page_glyph(page, byte)) << b;
        EXPECT_EQ(upper_cp437(static_cast<char>(b)), code_page_upper(page, static_cast<char>(b)))
            << b;
    }
}

TEST(CodePages, UnassignedBytesShowAQuestionMark) {
    struct Case {
        int page;
        unsigned char byte;
    } cases[] = {
        {857, 0xD5}, {857, 0xE7}, {857, 0xF2}, {869, 0x80}, {869, 0x85},
        {869, 0x87}, {869, 0x93}, {869, 0x94}, {720, 0x80}, {720, 0x90},
    };
    for (const Case& c : cases) {
        const CodePage& page = page_of(c.page);
        EXPECT_EQ(kUnassigned, page.glyphs[c.byte - 0x80]) << c.page << " " << int{c.byte};
        EXPECT_EQ(U'?', code_page_glyph(page, c.byte)) << c.page << " " << int{c.byte};
        EXPECT_EQ(static_cast<char>(c.byte), code_page_upper(page, static_cast<char>(c.byte)));
    }
    EXPECT_EQ(U'\u20AC', code_page_glyph(page_of(858), 0xD5));  // 858 is 850 with the euro
    EXPECT_EQ(U'\u0131', code_page_glyph(page_of(850), 0xD5));  // ı
}

#ifndef _WIN32
// The code point glibc's `cd` (a page to UTF-32BE) gives `byte`, or 0 where it has none.
char32_t iconv_glyph(iconv_t cd, unsigned char byte) {
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8];
    char* from = in;
    char* to = reinterpret_cast<char*>(out);
    std::size_t left = 1;
    std::size_t room = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &from, &left, &to, &room) == static_cast<std::size_t>(-1) ||
        room != sizeof out - 4)
        return 0;
    return char32_t{out[0]} << 24 | char32_t{out[1]} << 16 | char32_t{out[2]} << 8 | out[3];
}

// The byte glibc's `cd` (UTF-32BE to a page) gives `cp`, or -1 where the page has none.
int iconv_byte(iconv_t cd, char32_t cp) {
    char in[4] = {static_cast<char>(cp >> 24), static_cast<char>(cp >> 16),
                  static_cast<char>(cp >> 8), static_cast<char>(cp)};
    char out[8];
    char* from = in;
    char* to = out;
    std::size_t left = sizeof in;
    std::size_t room = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &from, &left, &to, &room) == static_cast<std::size_t>(-1) ||
        room != sizeof out - 1)
        return -1;
    return static_cast<unsigned char>(out[0]);
}
#endif

TEST(CodePages, UpperHalvesAreIconvs) {
#ifdef _WIN32
    GTEST_SKIP() << "compared with glibc's iconv on Linux";
#else
    for (const IconvName& name : kIconvNames) {
        if (!name.name) continue;
        const CodePage& page = page_of(name.page);
        iconv_t cd = iconv_open("UTF-32BE", name.name);
        ASSERT_NE(reinterpret_cast<iconv_t>(-1), cd) << name.name;
        int compared = 0;
        for (int b = 0x80; b < 0x100; ++b) {
            const char32_t expected = iconv_glyph(cd, static_cast<unsigned char>(b));
            // A byte iconv leaves out is one the table leaves out.
            EXPECT_EQ(expected, page.glyphs[b - 0x80]) << name.name << " byte " << b;
            compared += expected != 0;
        }
        iconv_close(cd);
        EXPECT_GE(compared, 119) << name.name;  // 869 leaves out the most, 9
    }
#endif
}

TEST(CodePages, Page720IsPythonsCodec) {
#ifdef _WIN32
    GTEST_SKIP() << "compared with Python's cp720 on Linux";
#else
    FILE* python = popen(
        "python3 -c \"import sys; "
        "sys.stdout.buffer.write(bytes(range(128, 256)).decode('cp720').encode('utf-8'))\"",
        "r");
    ASSERT_NE(nullptr, python);
    std::string utf8;
    char buffer[512];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, python)) > 0;)
        utf8.append(buffer, n);
    const int status = pclose(python);
    if (status != 0 && utf8.empty()) GTEST_SKIP() << "no python3 to compare with";
    ASSERT_EQ(0, status);
    const CodePage& page = page_of(720);
    int b = 0x80;
    for (std::size_t at = 0; at < utf8.size(); ++b) {
        char32_t cp = 0;
        const std::size_t length = decode_utf8(utf8, at, &cp);
        ASSERT_NE(0u, length);
        ASSERT_LT(b, 0x100);
        // The codec's C1 controls stand for bytes the page leaves unassigned.
        const char32_t expected = cp >= 0x80 && cp <= 0x9F ? kUnassigned : cp;
        EXPECT_EQ(expected, page.glyphs[b - 0x80]) << "byte " << b;
        at += length;
    }
    EXPECT_EQ(0x100, b);
#endif
}

TEST(CodePages, GlyphsToBytes) {
    struct Case {
        int page;
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {866, "Жи", "\x86\xA8"},
        {866, "і", "?"},  // Ukrainian і: 866 lacks it
        {1125, "і", "\xF7"},
        {1125, "ґҐ", "\xF3\xF2"},
        {852, "Łódź", "\x9D\xA2\x64\xAB"},
        {737, "Αθήνα", "\x80\x9F\xE3\xA4\x98"},
        {857, "İıĞ", "\x98\x8D\xA6"},
        {858, "€", "\xD5"},
        {850, "€", "?"},
        {720, "ش", "\xAC"},
        {862, "א", "\x80"},
        // ¶ and § stand in the upper half of these pages and among the PC's symbols.
        {850, "§¶", "\xF5\xF4"},
        {852, "§", "\xF5"},
        {775, "¶", "\xF4"},
        {437, "§¶", "\x15\x14"},  // only the symbols have them
        {866, "§", "\x15"},
        {850, "☺⌂←", "\x01\x7F\x1B"},
        {850, "a\nb\rc", "a?b?c"},
        {850, "◙♪", "??"},  // the glyphs of line feed and carriage return
        {850, "─│┬┴", "\xC4\xB3\xC2\xC1"},
        {866, "日", "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, in_page(c.page, c.utf8)) << c.page << " " << c.utf8;
}

TEST(CodePages, EveryAssignedByteComesBackFromItsGlyph) {
    for (const CodePage& page : kCodePages) {
        for (int b = 0x80; b < 0x100; ++b) {
            if (page.glyphs[b - 0x80] == kUnassigned) continue;
            const auto byte = static_cast<unsigned char>(b);
            EXPECT_EQ(static_cast<char>(b), code_page_byte(page, code_page_glyph(page, byte)))
                << page.number << " byte " << b;
        }
        EXPECT_EQ('?', code_page_byte(page, U'?'));
    }
}

TEST(CodePages, UpperCase) {
    struct Case {
        int page;
        unsigned char byte;
        unsigned char upper;
    } cases[] = {
        {857, 'i', 'I'},    {857, 'I', 'I'},   {857, 0x8D, 0x49},  // ı I: with i too
        {857, 0x98, 0x49},                                         // İ I: one letter
        {857, 0xA7, 0xA6},                                         // ğ Ğ
        {857, 0xA6, 0xA6},  {857, 0x9F, 0x9E},                     // ş Ş
        {857, 0x87, 0x80},                                         // ç Ç
        {737, 0xA9, 0x91},                                         // σ Σ
        {737, 0xAA, 0x91},                                         // ς Σ
        {737, 0x91, 0x91},  {737, 0x98, 0x80},                     // α Α
        {737, 0xE1, 0xEA},                                         // ά Ά
        {869, 0xFD, 0x98},                                         // ώ Ώ
        {866, 0xA6, 0x86},                                         // ж Ж
        {866, 0xF1, 0xF0},                                         // ё Ё
        {1125, 0xF7, 0xF6},                                        // і І
        {1125, 0xF3, 0xF2},                                        // ґ Ґ
        {855, 0x80, 0x81},                                         // ђ Ђ
        {852, 0x88, 0x9D},                                         // ł Ł
        {852, 0x8B, 0x8A},                                         // ő Ő
        {775, 0x83, 0xA0},                                         // ā Ā
        {850, 0xA0, 0xB5},                                         // á Á
        {850, 0x98, 0x98},                                         // ÿ: 850 has no Ÿ
        {850, 0xE1, 0xE1},                                         // ß
        {850, 0xD5, 0xD5},                                         // ı
        {437, 0xA0, 0xA0},                                         // á: 437 has no Á
        {437, 0x82, 0x90},                                         // é É
        {437, 0xE0, 0xE0},                                         // α: 437 has no Α
        {862, 0x80, 0x80},                                         // א
        {720, 0xAC, 0xAC},                                         // ش
        {850, 0xC4, 0xC4},  {850, 0x01, 0x01}, {850, 'z', 'Z'},   {850, '{', '{'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<char>(c.upper),
                  code_page_upper(page_of(c.page), static_cast<char>(c.byte)))
            << c.page << " byte " << int{c.byte};
    }
}

TEST(CodePages, CapitalsAreTheCLibrarysInTheSamePage) {
#ifdef _WIN32
    GTEST_SKIP() << "compared with glibc's iconv and case mapping on Linux";
#else
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (!utf8) GTEST_SKIP() << "no C.UTF-8 locale";
    for (const IconvName& name : kIconvNames) {
        if (!name.name) continue;
        const CodePage& page = page_of(name.page);
        iconv_t from = iconv_open("UTF-32BE", name.name);
        iconv_t to = iconv_open(name.name, "UTF-32BE");
        ASSERT_NE(reinterpret_cast<iconv_t>(-1), from) << name.name;
        ASSERT_NE(reinterpret_cast<iconv_t>(-1), to) << name.name;
        int pairs = 0;
        for (int b = 0x80; b < 0x100; ++b) {
            const char32_t small = iconv_glyph(from, static_cast<unsigned char>(b));
            const auto capital =
                static_cast<char32_t>(towupper_l(static_cast<wint_t>(small), utf8));
            // A capital outside the upper half is no pair: ı's is the ASCII I.
            int expected = b;
            if (small != 0 && capital != small) {
                const int byte = iconv_byte(to, capital);
                if (byte >= 0x80) expected = byte;
            }
            // But in Turkish ı and İ are I's and i's other forms: all four one letter.
            if (name.page == 857 && (small == U'\u0131' || small == U'\u0130')) expected = 'I';
            const char upper = code_page_upper(page, static_cast<char>(b));
            EXPECT_EQ(static_cast<char>(expected), upper) << name.name << " byte " << b;
            // Both ways: the capital is its own upper case.
            EXPECT_EQ(upper, code_page_upper(page, upper)) << name.name << " byte " << b;
            pairs += expected != b;
        }
        iconv_close(from);
        iconv_close(to);
        EXPECT_GE(pairs, 3) << name.name;  // 862 has the fewest: ñ Ñ, σ Σ, φ Φ
    }
    freelocale(utf8);
#endif
}

}  // namespace
