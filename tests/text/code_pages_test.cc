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

// Code page 437 as the PC's screen draws it, each byte's glyph written out
// by hand.
constexpr char32_t kScreenGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// 437's letter pairs by hand: 'a' to 'z', and ç ü é ä å æ ö ñ σ φ made
// Ç Ü É Ä Å Æ Ö Ñ Σ Φ; the accented small letters without a capital stay.
char upper_cp437(char c) {
    switch (static_cast<unsigned char>(c)) {
        case 0x87:
            return '\x80';  // ç Ç
        case 0x81:
            return '\x9A';  // ü Ü
        case 0x82:
            return '\x90';  // é É
        case 0x84:
            return '\x8E';  // ä Ä
        case 0x86:
            return '\x8F';  // å Å
        case 0x91:
            return '\x92';  // æ Æ
        case 0x94:
            return '\x99';  // ö Ö
        case 0xA4:
            return '\xA5';  // ñ Ñ
        case 0xE5:
            return '\xE4';  // σ Σ
        case 0xED:
            return '\xE8';  // φ Φ
        default:
            return upper_ascii(c);
    }
}

TEST(CodePages, Page437IsTheProgramsCodePage437) {
    const CodePage& page = page_of(437);
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        EXPECT_EQ(kScreenGlyphs[b], cp437_glyph(byte)) << b;
        EXPECT_EQ(kScreenGlyphs[b], code_page_glyph(page, byte)) << b;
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
