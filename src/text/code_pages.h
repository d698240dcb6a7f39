#pragma once
// The DOS code pages names can be shown in: the glyph and the capital of each
// byte of a page's upper half (0x80-0xFF). Below 0x80 every page is code
// page 437: ASCII at 0x20-0x7E, the PC's symbols at 0x01-0x1F and 0x7F.

#include <cstddef>

#include "text/cp437.h"

/// The pages offered, in ascending order. Each shows the frame's ─ │ ┬ ┴ at
/// 0xC4, 0xB3, 0xC2 and 0xC1; 864 and 874 are left out, their bytes there are
/// letters.
constexpr int kCodePageNumbers[] = {437, 720, 737, 775, 850, 852, 855, 857, 858,
                                    860, 861, 862, 863, 865, 866, 869, 1125};
constexpr std::size_t kCodePageCount = sizeof kCodePageNumbers / sizeof kCodePageNumbers[0];

/// What a glyph of the tables holds where the page leaves the byte unassigned.
constexpr char16_t kUnassigned = 0;

/// One page's upper half, byte 0x80 + i at index i.
struct CodePage {
    int number;
    char16_t glyphs[128];      ///< the Unicode glyph, or kUnassigned
    unsigned char upper[128];  ///< its capital in the page, or the byte itself; 857's ı and İ: I
};

/// Every page offered, in the order of kCodePageNumbers (code_pages.cc,
/// made by scripts/code-pages).
extern const CodePage kCodePages[kCodePageCount];

static_assert(kCodePageNumbers[0] == 437, "code_page_437 takes the first page");

/// Code page 437, the PC's own: the page where nothing chooses another.
inline const CodePage& code_page_437() { return kCodePages[0]; }

/// The page numbered `number`, or null for a page not offered.
inline const CodePage* find_code_page(int number) {
    for (const CodePage& page : kCodePages)
        if (page.number == number) return &page;
    return nullptr;
}

/// The glyph `byte` shows in `page`: below 0x80 code page 437's, '?' for a
/// byte the page leaves unassigned.
inline char32_t code_page_glyph(const CodePage& page, unsigned char byte) {
    if (byte < 0x80) return cp437_glyph(byte);
    const char16_t glyph = page.glyphs[byte - 0x80];
    return glyph == kUnassigned ? U'?' : glyph;
}

/// `c` in upper case in `page`, as case-blind matching compares it: 'a' to
/// 'z' made 'A' to 'Z', a small letter of the upper half made the page's
/// capital of it where the page has one, and in 857 ı and İ made I (so I, i,
/// ı and İ match one another); every other byte as it is.
inline char code_page_upper(const CodePage& page, char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x80 ? upper_ascii(c) : static_cast<char>(page.upper[byte - 0x80]);
}

/// The byte that shows `glyph` in `page`: ASCII as it is, else the upper
/// half's byte (¶ and § included, which the PC's symbols have too), else a
/// symbol's; '?' where the page has none, and for line feed, carriage return
/// and their glyphs, which the console would act on.
inline char code_page_byte(const CodePage& page, char32_t glyph) {
    if (glyph < 0x80) return glyph == '\n' || glyph == '\r' ? '?' : static_cast<char>(glyph);
    for (int i = 0; i < 128; ++i)
        if (page.glyphs[i] == glyph) return static_cast<char>(0x80 + i);
    // 0x20-0x7E show ASCII, so only the symbols can match here.
    for (unsigned char b = 0x01; b < 0x80; ++b)
        if (b != '\n' && b != '\r' && cp437_glyph(b) == glyph) return static_cast<char>(b);
    return '?';
}
