// The rules of the directory search that hold on every file system: which
// names a pattern matches, and which entries an attribute mask lets through.
#include "text/find_match.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(FindMatch, Patterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.*", ".", true},
        {"*", "x.y", true},
        {"*.TXT", "notes.txt", true},
        {"*.txt", "NOTES.TXT", true},
        {"README.*", "README", true},
        {"README.*", "README.", true},
        {"README.*", "READMEX", false},
        {"?.c", "a.c", true},
        {"?.c", "ab.c", false},
        {"??", "a", false},
        {"a?c", "a.c", true},
        {"*a*b", "xxaxxbxb", true},
        {"*a*b", "xxaxxbx", false},
        {"A*", "a", true},
        {"*.tar", "x.tar.gz", false},
        {"\x82*", "\x90", true},  // é* finds É
        {"CAF\x90.TXT", "caf\x82.txt", true},
        {"caf\x83", "CAF\x83", true},  // â has no capital in the code page
        {"caf\x83", "CAFA", false},
        // A pattern ending in '.' finds the names without an extension.
        {"NOTES.", "NOTES", true},
        {"notes.", "NOTES", true},
        {"NOTES.", "NOTES.TXT", false},
        {"NOTES.", "NOTESX", false},
        {"*.", "README", true},
        {"*.", "a.c", false},
        {"*.", ".bashrc", false},
        {"?????.", "NOTES", true},
        {"????.", "NOTES", false},
        // A pattern that begins with '.' finds dot names.
        {".*", ".bashrc", true},
        {".*", "README", false},
        {".b*", ".bashrc", true},
        {".b*", "bashrc", false},
        {"", "a", false},
        {"abc", "abcd", false},
        {"**x", "x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, pattern_matches(code_page_437(), c.pattern, c.name))
            << c.pattern << " " << c.name;
}

// Each of code page 437's case pairs, from its table: the small letter and
// the capital find each other; letters without a partner find only themselves.
TEST(FindMatch, CaseBlindOverTheCodePagesLetters) {
    const char pairs[][2] = {
        {'\x87', '\x80'}, {'\x81', '\x9A'}, {'\x82', '\x90'}, {'\x84', '\x8E'},
        {'\x86', '\x8F'}, {'\x91', '\x92'}, {'\x94', '\x99'}, {'\xA4', '\xA5'},
        {'\xE5', '\xE4'}, {'\xED', '\xE8'}, {'a', 'A'},       {'z', 'Z'},
    };
    for (const auto& pair : pairs) {
        const char small[] = {'x', pair[0], '\0'}, capital[] = {'x', pair[1], '\0'};
        EXPECT_TRUE(pattern_matches(code_page_437(), small, capital))
            << std::hex << +(unsigned char)pair[0];
        EXPECT_TRUE(pattern_matches(code_page_437(), capital, small))
            << std::hex << +(unsigned char)pair[0];
    }
    // â à ê ë è ï î ì ô ò û ù ÿ á í ó ú, α ß π τ δ ε and Γ Θ Ω have no partner.
    for (const char alone : {'\x83', '\x85', '\x88', '\x89', '\x8A', '\x8B', '\x8C', '\x8D', '\x93',
                             '\x95', '\x96', '\x97', '\x98', '\xA0', '\xA1', '\xA2', '\xA3', '\xE0',
                             '\xE1', '\xE3', '\xE7', '\xEB', '\xEE', '\xE2', '\xE9', '\xEA'}) {
        const char name[] = {alone, '\0'};
        for (int other = 1; other < 256; ++other) {
            const char pattern[] = {static_cast<char>(other), '\0'};
            if (other == '?' || other == '*' || other == '.') continue;
            EXPECT_EQ(pattern[0] == alone, pattern_matches(code_page_437(), pattern, name))
                << std::hex << +(unsigned char)alone << " " << other;
        }
    }
}

}  // namespace
