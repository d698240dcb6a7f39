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
        {"\x82*", "\x90", false},
        {"", "a", false},
        {"abc", "abcd", false},
        {"**x", "x", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, pattern_matches(c.pattern, c.name)) << c.pattern << " " << c.name;
}

TEST(FindMatch, AttributeMask) {
    struct Case {
        std::uint16_t attributes, mask;
        bool delivered;
    } cases[] = {
        {0x20, 0x00, true}, {0x21, 0x00, true},  {0x10, 0x00, false}, {0x10, 0x37, true},
        {0x02, 0x37, true}, {0x04, 0x10, false}, {0x16, 0x16, true},  {0x12, 0x10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.delivered, attributes_match(c.attributes, c.mask))
            << std::hex << c.attributes << " " << c.mask;
}

}  // namespace
