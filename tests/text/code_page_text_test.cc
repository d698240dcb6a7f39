// Text in the code page in force: UTF-8 into a page's bytes and back, the
// real text kept behind each character, and case-blind matching by the
// page's own letters.
#include "text/code_page_text.h"

#include <gtest/gtest.h>

#include <string>

#include "code_page_glyphs.h"
#include "support.h"
#include "text/find_match.h"
#include "text/real_text.h"

namespace {

const CodePage& page_of(int number) {
    const CodePage* page = find_code_page(number);
    EXPECT_NE(nullptr, page) << number;
    return page ? *page : code_page_437();
}

TEST(CodePageText, Utf8IntoThePagesBytes) {
    struct Case {
        int page;
        std::string utf8;
        std::string bytes;
    } cases[] = {
        {866, "ОТЧЁТ.ДОК", "\x8E\x92\x97\xF0\x92.\x84\x8E\x8A"},
        {866, "отчёт.док", "\xAE\xE2\xE7\xF1\xE2.\xA4\xAE\xAA"},
        {437, "ОТЧЁТ.ДОК", "?????.???"},
        {866, "Жи", "\x86\xA8"},
        {866, "і", "?"},  // Ukrainian і: 866 lacks it, 1125 has it
        {1125, "і", "\xF7"},
        {850, "søn Ápice", "s\x9Bn \xB5pice"},
        {437, "søn Ápice", "s?n ?pice"},
        {852, "Łódź", "\x9D\xA2\x64\xAB"},
        {737, "Αθήνα", "\x80\x9F\xE3\xA4\x98"},
        {857, "İıĞ", "\x98\x8D\xA6"},
        {858, "€", "\xD5"},
        {850, "€", "?"},
        // ¶ and § stand in 850's upper half too: that byte, not the symbol's.
        {850, "§¶", "\xF5\xF4"},
        {437, "§¶", "\x15\x14"},
        {866, "☺⌂", "\x01\x7F"},
        {866, "a\nb\rc", "a?b?c"},  // the console would act on these
        {866, "◙♪", "??"},          // and on the glyphs' bytes
        {866,
         "a\xFF"
         "b",
         "a?b"},  // not UTF-8
        {866, "─│┬┴", "\xC4\xB3\xC2\xC1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, utf8_to_code_page(page_of(c.page), c.utf8)) << c.page << " " << c.utf8;
}

TEST(CodePageText, BytesAsTheirGlyphs) {
    struct Case {
        int page;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {866, "\x8E\x92\x97\xF0\x92", "ОТЧЁТ"},
        {437, "\x8E\x92\x97\xF0\x92", "ÄÆù≡Æ"},
        {850, "\x9B\xB5\xD5", "øÁı"},
        {858, "\xD5", "€"},
        {857, "\xD5\xE7", "??"},  // unassigned in 857
        {869, "\x80", "?"},
        {1125, "\xF6\xF7", "Іі"},
        {866, "\x01\x14\x15\x7F", "☺¶§⌂"},  // the PC's symbols in every page
        {850, "\xC4\xB3\xC2\xC1", "─│┬┴"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.utf8, code_page_to_utf8(page_of(c.page), c.bytes)) << c.page << " " << c.utf8;
        // The terminal's and the plain text's table says the same.
        const GlyphTable glyphs = code_page_utf8_glyphs(page_of(c.page));
        std::string from_table;
        for (unsigned char b : c.bytes) from_table.append(glyphs[b].bytes, glyphs[b].length);
        EXPECT_EQ(c.utf8, from_table) << c.page;
    }
}

// At 437 the terminal and the plain text write what they always wrote.
TEST(CodePageText, Page437WritesCodePage437sGlyphs) {
    const GlyphTable glyphs = code_page_utf8_glyphs(code_page_437());
    for (int b = 0; b < 256; ++b) {
        const std::string ours(glyphs[b].bytes, glyphs[b].length);
        EXPECT_EQ(cp437_glyph_utf8(static_cast<unsigned char>(b)), ours) << b;
    }
}

// Exact (in brackets): what the page's glyph does not give back.
TEST(CodePageText, RealTextIsExactWhereThePageLacksTheCharacter) {
    struct Case {
        int page;
        std::string text;
        std::string shown;
        std::string marked;
    } cases[] = {
        {866, "ОТЧЁТ.ДОК", "\x8E\x92\x97\xF0\x92.\x84\x8E\x8A", "ОТЧЁТ.ДОК"},
        {437, "ОТЧЁТ.ДОК", "?????.???", "[ОТЧЁТ].[ДОК]"},
        {866, "іx", "?x", "[і]x"},
        {1125, "іx", "\xF7x", "іx"},
        {850, "§", "\xF5", "§"},
        {866, "§", "\x15", "§"},
        {857, "ı?", "\x8D?", "ı?"},
    };
    for (const Case& c : cases) {
        const RealText text = real_text_of(page_of(c.page), c.text, false);
        EXPECT_EQ(c.shown, shown_form(text)) << c.page << " " << c.text;
        EXPECT_EQ(c.marked, marked(text)) << c.page << " " << c.text;
        EXPECT_EQ(c.text, real_form(text));
    }
    // Typed bytes stand for their glyphs in the page.
    EXPECT_EQ("Жж", real_form(typed_text_of(page_of(866), "\x86\xA6")));
    EXPECT_EQ("åæ", real_form(typed_text_of(page_of(437), "\x86\x91")));
    EXPECT_EQ("", marked(typed_text_of(page_of(866), "")));
}

// Through the matcher of a search: a pattern as typed, a name as read.
TEST(CodePageText, CaseBlindByThePagesOwnLetters) {
    struct Case {
        int page;
        std::string pattern;
        std::string name;
        bool matches;
    } cases[] = {
        {866, "отчёт.док", "ОТЧЁТ.ДОК", true},
        {866, "ОТЧЁТ.*", "отчёт.док", true},
        {866, "ж", "Ж", true},
        {866, "ё", "Ё", true},
        {866, "ё", "е", false},  // no accent stripped
        {437, "отчёт.док", "ОТЧЁТ.ДОК", false},
        // Turkish: I, i, ı and İ are one letter, so that both the Turkish
        // pairs (I ı, İ i) and the ASCII one hold.
        {857, "i", "I", true},
        {857, "I", "i", true},
        {857, "ı", "I", true},
        {857, "ı", "i", true},
        {857, "İ", "i", true},
        {857, "İ", "I", true},
        {857, "ı", "İ", true},
        {857, "İ", "ı", true},
        {857, "ı", "ı", true},
        {857, "İ", "İ", true},
        {857, "ğş", "ĞŞ", true},
        {857, "IŞIK.TXT", "ışık.txt", true},
        {857, "ışık.txt", "IŞIK.TXT", true},
        {857, "İSTANBUL.TXT", "istanbul.txt", true},
        {857, "istanbul.txt", "İSTANBUL.TXT", true},
        {857, "I*", "ışık.txt", true},
        {857, "*?ST*", "İSTANBUL.TXT", true},
        {857, "ışık.txt", "isik.txt", false},  // ş is no s
        {857, "ı", "l", false},
        {857, "İ", "j", false},
        // Elsewhere the dotless ı has no partner.
        {850, "ı", "I", false},
        {850, "ı", "i", false},
        {850, "ı", "ı", true},
        // Greek: both small sigmas have the one capital.
        {737, "σ", "Σ", true},
        {737, "ς", "Σ", true},
        {737, "Σ", "ς", true},
        {737, "σ", "ς", true},
        {737, "ά", "Ά", true},
        {737, "ά", "α", false},
        {850, "á", "Á", true},
        {850, "ÿ", "Y", false},  // 850 has no Ÿ
        {850, "é", "e", false},
        {437, "é", "É", true},
        {437, "á", "Á", false},  // 437 has no Á
        {852, "łő", "ŁŐ", true},
        {1125, "іґ", "ІҐ", true},
        {866, "і", "І", false},  // neither is in 866: each matches only itself
        {866, "і", "і", true},
    };
    for (const Case& c : cases) {
        const CodePage& page = page_of(c.page);
        const NameMatcher matcher(real_text_of(page, c.pattern, false), page);
        EXPECT_EQ(c.matches, matcher.matches(c.name, utf8_to_code_page(page, c.name)))
            << c.page << " " << c.pattern << " " << c.name;
    }
}

// A directory in a path is named by the same letters, case aside.
TEST(CodePageText, DirectoriesByThePagesOwnLetters) {
    struct Case {
        int page;
        std::string component;
        std::string name;
        bool names;
    } cases[] = {
        {857, "İSTANBUL", "istanbul", true},
        {857, "ILIK", "ılık", true},
        {857, "ılık", "ILIK", true},
        {857, "İLİK", "ılık", true},
        {857, "ILIK", "ılıkk", false},
        {857, "I?IK", "ılık", false},  // '?' is no wildcard here
        {866, "ДОК", "док", true},
        {850, "ILIK", "ılık", false},
    };
    for (const Case& c : cases) {
        const CodePage& page = page_of(c.page);
        EXPECT_EQ(c.names, names_entry(page, real_text_of(page, c.component, false),
                                       real_text_of(page, c.name, true)))
            << c.page << " " << c.component << " " << c.name;
    }
}

// Every pair of a page's table finds each other both ways, and a small
// letter without a capital finds only itself.
TEST(CodePageText, EveryPairOfEachPageMatchesBothWays) {
    for (const CodePage& page : kCodePages) {
        for (int b = 0x80; b < 0x100; ++b) {
            const char small[] = {static_cast<char>(b), '\0'};
            const char capital[] = {static_cast<char>(page.upper[b - 0x80]), '\0'};
            EXPECT_TRUE(pattern_matches(page, small, capital)) << page.number << " " << b;
            EXPECT_TRUE(pattern_matches(page, capital, small)) << page.number << " " << b;
            if (capital[0] != small[0]) continue;
            // Alone unless it is some letter's capital.
            bool is_capital = false;
            for (int other = 0x80; other < 0x100; ++other)
                is_capital = is_capital || (other != b && page.upper[other - 0x80] == b);
            if (is_capital) continue;
            for (int other = 1; other < 0x100; ++other) {
                const char name[] = {static_cast<char>(other), '\0'};
                EXPECT_EQ(other == b, pattern_matches(page, small, name))
                    << page.number << " " << b;
            }
        }
    }
}

}  // namespace
