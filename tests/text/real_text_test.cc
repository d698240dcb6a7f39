// The real text behind code-page-437 text, how a path begins, and the
// matching over real text.
#include "text/real_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "text/find_match.h"
#include "text/path_root.h"

namespace {

// Cyrillic, which code page 437 lacks: each letter shows as '?'.
const std::string kTest = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";  // тест
const std::string kAbvg = "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3";  // абвг

TEST(RealTextTest, CharactersTheCodePageCannotGiveBackAreExact) {
    struct Case {
        std::string text;
        std::string shown, marked;
    } cases[] = {
        {"README.txt", "README.txt", "README.txt"},
        {"caf\xC3\xA9", "caf\x82", "caf\xC3\xA9"},                         // é is in it
        {"\xE2\x98\xBA", "\x01", "\xE2\x98\xBA"},                          // ☺ is its glyph
        {kTest + ".txt", "????.txt", "[" + std::string(kTest) + "].txt"},  // Cyrillic
        {"a\x01"
         "b",
         "a\x01"
         "b",
         "a[\x01]b"},  // shows as ☺
        {"a\xFF"
         "b\n",
         "a?b?", "a[\xFF]b[\n]"},  // not UTF-8, LF
        {"?*", "?*", "?*"},        // typed
    };
    for (const Case& c : cases) {
        const RealText text = real_text_of(code_page_437(), c.text, false);
        EXPECT_EQ(c.shown, shown_form(text)) << c.text;
        EXPECT_EQ(c.marked, marked(text)) << c.text;
        EXPECT_EQ(c.text, real_form(text)) << c.text;
        EXPECT_EQ("[" + c.text + "]", marked(real_text_of(code_page_437(), c.text, true)))
            << c.text;
    }
}

// A path is cut, joined and cut short without losing the real text behind
// any character, whether each stands for one byte or for several.
TEST(RealTextTest, EditsKeepEachCharactersRealText) {
    const CodePage& page = code_page_437();
    const RealText ab = typed_text_of(page, "ab");
    const RealText test = real_text_of(page, kTest, false);  // four exact, of two bytes each
    const auto joined = [](RealText first, const RealText& second) {
        first.append(second);
        return first;
    };
    const auto with = [](RealText text, const RealChar& c) {
        text.push_back(c);
        return text;
    };
    const auto popped = [](RealText text, int count) {
        while (count-- > 0) text.pop_back();
        return text;
    };
    RealText inserted = ab;
    inserted.insert(inserted.begin() + 1, test.begin(), test.end());
    RealText doubled = joined(ab, test);
    doubled.append(doubled);
    RealText own = joined(ab, test);
    own.push_back(own[2]);
    const RealChar separator{'\\', false, "\\"};
    struct Case {
        const char* what;
        RealText text;
        std::string shown, marked;
    } cases[] = {
        {"joined", joined(ab, test), "ab????", "ab[" + kTest + "]"},
        {"joined the other way", joined(test, ab), "????ab", "[" + kTest + "]ab"},
        {"inserted", inserted, "a????b", "a[" + kTest + "]b"},
        {"a slice across both", joined(ab, test).slice(1, 3), "b??", "b[\xD1\x82\xD0\xB5]"},
        {"a slice of one-byte characters", joined(test, ab).slice(4, 2), "ab", "ab"},
        {"a slice, then more", with(joined(test, ab).slice(4, 2), test[0]), "ab?", "ab[\xD1\x82]"},
        {"the last two taken off", popped(joined(ab, test), 2), "ab??", "ab[\xD1\x82\xD0\xB5]"},
        {"all taken off", popped(joined(ab, test), 6), "", ""},
        {"one character on none", with(RealText(), test[0]), "?", "[\xD1\x82]"},
        {"joined to none", joined(RealText(), test), "????", "[" + kTest + "]"},
        {"taken off, then more", with(popped(joined(test, ab), 3), ab[1]), "???b",
         "[\xD1\x82\xD0\xB5\xD1\x81]b"},
        {"itself appended", doubled, "ab????ab????", "ab[" + kTest + "]ab[" + kTest + "]"},
        {"its own character", own, "ab?????", "ab[" + kTest + "\xD1\x82]"},
        {"listed", RealText{test[3], ab[1], separator}, "?b\\", "[\xD1\x82]b\\"},
        {"a range", RealText(test.begin() + 1, test.begin() + 3), "??", "[\xD0\xB5\xD1\x81]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shown, shown_form(c.text));
        EXPECT_EQ(c.marked, marked(c.text));
        ASSERT_EQ(c.shown.size(), c.text.size());
        // Read by index, by iterator and whole, the characters are the same.
        std::string real;
        std::size_t i = 0;
        for (const RealChar& ch : c.text) {
            EXPECT_EQ(c.text[i].shown, ch.shown);
            EXPECT_EQ(c.text[i].exact, ch.exact);
            EXPECT_EQ(c.text[i].real, ch.real);
            real += std::string(ch.real);
            ++i;
        }
        EXPECT_EQ(real, real_form(c.text));
    }
}

// How a path begins, read the same way by the resolver, the search and
// the drives: only typed characters make a root.
TEST(PathRootTest, DrivesSharesAndTheRest) {
    using Kind = PathRoot::Kind;
    struct Case {
        RealText path;
        Kind kind;
        char letter;
        std::size_t length;
        int separators;
    } cases[] = {
        {typed_text_of(code_page_437(), ""), Kind::relative, '\0', 0, 0},
        {typed_text_of(code_page_437(), "dir\\f"), Kind::relative, '\0', 0, 0},
        {typed_text_of(code_page_437(), "C:\\dir"), Kind::drive, 'C', 3, 0},
        {typed_text_of(code_page_437(), "c:/"), Kind::drive, 'c', 3, 0},
        {typed_text_of(code_page_437(), "x:dir"), Kind::drive_relative, 'x', 2, 0},
        {typed_text_of(code_page_437(), "Q:"), Kind::drive_relative, 'Q', 2, 0},
        {typed_text_of(code_page_437(), "1:\\x"), Kind::relative, '\0', 0,
         0},  // no letter: no drive
        {typed_text_of(code_page_437(), "\\dir"), Kind::current_root, '\0', 1, 0},
        {typed_text_of(code_page_437(), "/dir"), Kind::current_root, '\0', 1, 0},
        {typed_text_of(code_page_437(), "\\\\srv\\share\\dir\\f"), Kind::network, '\0', 12, 4},
        {typed_text_of(code_page_437(), "//srv/share"), Kind::network, '\0', 11, 3},
        {typed_text_of(code_page_437(), "\\\\srv"), Kind::network, '\0', 5, 2},
        {typed_text_of(code_page_437(), "\\\\?\\C:\\odd"), Kind::network, '\0', 7, 4},
        // An exact character is its real text alone: no separator, no drive.
        {real_text_of(code_page_437(), "C:\\dir", true), Kind::relative, '\0', 0, 0},
        {real_text_of(code_page_437(), "\\\\srv", true), Kind::relative, '\0', 0, 0},
    };
    for (const Case& c : cases) {
        const PathRoot root = path_root(c.path);
        EXPECT_EQ(static_cast<int>(c.kind), static_cast<int>(root.kind)) << marked(c.path);
        EXPECT_EQ(c.letter, root.letter) << marked(c.path);
        EXPECT_EQ(c.length, root.length) << marked(c.path);
        EXPECT_EQ(c.separators, root.separators) << marked(c.path);
    }
    EXPECT_EQ(1u, drive_of_letter('a'));
    EXPECT_EQ(3u, drive_of_letter('C'));
}

// A pattern and a component from real text, against real names.
TEST(RealTextTest, MatchingOverRealText) {
    struct Case {
        RealText pattern;
        std::string name;
        bool matches, names;  // as a pattern, and as a directory component
    } cases[] = {
        {real_text_of(code_page_437(), kTest + ".txt", false), kTest + ".txt", true, true},
        {real_text_of(code_page_437(), kTest + ".txt", false), kAbvg + ".txt", false, false},
        {real_text_of(code_page_437(), kTest + ".txt", false), "abcd.txt", false, false},
        {real_text_of(code_page_437(), kTest + ".TXT", false), kTest + ".txt", true,
         true},  // case aside
        {typed_text_of(code_page_437(), "????.txt"), kTest + ".txt", true,
         true},  // a typed '?' is any one
        {typed_text_of(code_page_437(), "????.txt"), "abcd.txt", true, false},
        {typed_text_of(code_page_437(), "????"), "????", true, true},
        {typed_text_of(code_page_437(), "????"), kTest, true,
         true},  // a typed '?' names one shown as '?'
        {real_text_of(code_page_437(), "\xD0\x9F\xD1\x80\xD0\xB8*", false),
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2", true, false},  // При* and Прив
        {real_text_of(code_page_437(), "\xD0\x9F\xD1\x80\xD0\xB8*", false),
         "\xD0\x9F\xD1\x80\xD0\xBE", false, false},  // При* and Про
        {real_text_of(code_page_437(), "abc", true), "ABC", false,
         false},  // exact: the real text alone
        {typed_text_of(code_page_437(), "a*b"), "axxb", true, false},
        {real_text_of(code_page_437(), "a*b", true), "a*b", true, true},  // an exact '*' is itself
        {real_text_of(code_page_437(), "a*b", true), "axxb", false, false},
        {typed_text_of(code_page_437(), "README.*"), "readme", true, false},
        {real_text_of(code_page_437(), kTest + ".*", false), kTest, true, false},
        {typed_text_of(code_page_437(), "caf\x82"), "CAF\xC3\x89", true,
         true},  // é finds É: a pair of the code page
        {typed_text_of(code_page_437(), "caf\x83"), "CAF\xC3\x82", false,
         false},  // â has no capital there: not Â
        {typed_text_of(code_page_437(), "caf\x82"), "caf\xC3\xA9", true, true},
        {typed_text_of(code_page_437(), "x\x01"), "x\x01", true,
         true},  // typed ☺ names a raw control character
    };
    for (const Case& c : cases) {
        const RealText name = real_text_of(code_page_437(), c.name, true);
        EXPECT_EQ(c.matches, pattern_matches(code_page_437(), c.pattern, name))
            << marked(c.pattern) << " " << c.name;
        EXPECT_EQ(c.names, names_entry(code_page_437(), c.pattern, name))
            << marked(c.pattern) << " " << c.name;
    }
}

}  // namespace
