// The real text behind code-page-437 text: what is kept of the current
// directories and the resolved path, and how a path maps back through it.
#include "text/real_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"
#include "text/find_match.h"

namespace {

// Cyrillic, which code page 437 lacks: each letter shows as '?'.
const std::string kTest = "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82";  // тест
const std::string kAbvg = "\xD0\xB0\xD0\xB1\xD0\xB2\xD0\xB3";  // абвг

class RealTextTest : public ::testing::Test {
protected:
    RealTextTest() { forget_real_texts(); }
    ~RealTextTest() override { forget_real_texts(); }
};

TEST_F(RealTextTest, CharactersTheCodePageCannotGiveBackAreExact) {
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
        const RealText text = real_text_of(c.text, false);
        EXPECT_EQ(c.shown, shown_form(text)) << c.text;
        EXPECT_EQ(c.marked, marked(text)) << c.text;
        EXPECT_EQ(c.text, real_form(text)) << c.text;
        EXPECT_EQ("[" + c.text + "]", marked(real_text_of(c.text, true))) << c.text;
    }
}

TEST_F(RealTextTest, TheCurrentDirectoryIsGivenInTheFormOfDosQCurDir) {
    EXPECT_EQ("tmp\\????\\caf\x82", current_dir_to_cp437(3, {"tmp", kTest, "caf\xC3\xA9"}));
    EXPECT_EQ("", current_dir_to_cp437(4, {}));
    // What DosQCurDir gave maps back to the kept segments, each exact; a '\'
    // inside a name (POSIX allows one) stays part of its segment.
    current_dir_to_cp437(5, {"a\\b", kAbvg});
    struct Case {
        int drive;
        const char* shown;
        std::string marked;
    } cases[] = {
        {3, "tmp\\????\\caf\x82", "[tmp]\\[" + kTest + "]\\[caf\xC3\xA9]"},
        {4, "", ""},
        {5, "a\\b\\????", "[a\\b]\\[" + kAbvg + "]"},
        {3, "tmp\\????", "tmp\\????"},  // not what was kept: as typed
        {6, "tmp", "tmp"},              // nothing kept for that drive
    };
    for (const Case& c : cases) {
        const RealText real = current_dir_behind(c.drive, c.shown);
        EXPECT_EQ(c.marked, marked(real)) << c.shown;
        EXPECT_EQ(c.shown, shown_form(real)) << c.shown;
    }
    EXPECT_EQ(2u, path_segments(current_dir_behind(5, "a\\b\\????")).size());
}

// The resolved path kept is C:\tmp\тест; each case maps a path back through it.
TEST_F(RealTextTest, PathsMapBackThroughTheResolvedPath) {
    RealText resolved = typed_text_of("C:\\");
    const RealText tmp = real_text_of("tmp", true), test = real_text_of(kTest, true);
    resolved.insert(resolved.end(), tmp.begin(), tmp.end());
    resolved.push_back(typed_text_of("\\")[0]);
    resolved.insert(resolved.end(), test.begin(), test.end());
    const std::string dir = "C:\\[tmp]\\[" + kTest + "]";
    struct Case {
        const char* what;
        const char* path;
        std::string marked;
    } cases[] = {
        {"the path itself", "C:\\tmp\\????", dir},
        {"completed", "C:\\tmp\\????\\*.*", dir + "\\*.*"},
        {"a name below", "C:\\tmp\\????\\????.txt", dir + "\\????.txt"},
        {"not a whole segment", "C:\\tmp\\?????", "C:\\tmp\\?????"},
        {"shorter", "C:\\tmp", "C:\\tmp"},
        {"another path", "C:\\tmp\\x\\????", "C:\\tmp\\x\\????"},
        {"another drive", "D:\\tmp\\????", "D:\\tmp\\????"},
        {"not at a separator", "C:\\tmp\\????*.*", "C:\\tmp\\????*.*"},
    };
    for (const Case& c : cases) {
        keep_resolved_path(resolved);
        const RealText real = real_text_behind(c.path);
        EXPECT_EQ(c.marked, marked(real)) << c.what;
        EXPECT_EQ(c.path, shown_form(real)) << c.what;
    }
    forget_real_texts();
    EXPECT_EQ("C:\\tmp\\????", marked(real_text_behind("C:\\tmp\\????")));  // nothing kept
}

// A pattern and a component from real text, against real names.
TEST_F(RealTextTest, MatchingOverRealText) {
    struct Case {
        RealText pattern;
        std::string name;
        bool matches, names;  // as a pattern, and as a directory component
    } cases[] = {
        {real_text_of(kTest + ".txt", false), kTest + ".txt", true, true},
        {real_text_of(kTest + ".txt", false), kAbvg + ".txt", false, false},
        {real_text_of(kTest + ".txt", false), "abcd.txt", false, false},
        {real_text_of(kTest + ".TXT", false), kTest + ".txt", true, true},  // case aside
        {typed_text_of("????.txt"), kTest + ".txt", true, true},  // a typed '?' is any one
        {typed_text_of("????.txt"), "abcd.txt", true, false},
        {typed_text_of("????"), "????", true, true},
        {typed_text_of("????"), kTest, true, true},  // a typed '?' names one shown as '?'
        {real_text_of("\xD0\x9F\xD1\x80\xD0\xB8*", false), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2", true,
         false},  // При* and Прив
        {real_text_of("\xD0\x9F\xD1\x80\xD0\xB8*", false), "\xD0\x9F\xD1\x80\xD0\xBE", false,
         false},                                           // При* and Про
        {real_text_of("abc", true), "ABC", false, false},  // exact: the real text alone
        {typed_text_of("a*b"), "axxb", true, false},
        {real_text_of("a*b", true), "a*b", true, true},  // an exact '*' is itself
        {real_text_of("a*b", true), "axxb", false, false},
        {typed_text_of("README.*"), "readme", true, false},
        {real_text_of(kTest + ".*", false), kTest, true, false},
        {typed_text_of("caf\x82"), "CAF\xC3\x89", true,
         true},  // é finds É: a pair of the code page
        {typed_text_of("caf\x83"), "CAF\xC3\x82", false, false},  // â has no capital there: not Â
        {typed_text_of("caf\x82"), "caf\xC3\xA9", true, true},
        {typed_text_of("x\x01"), "x\x01", true, true},  // typed ☺ names a raw control character
    };
    for (const Case& c : cases) {
        const RealText name = real_text_of(c.name, true);
        EXPECT_EQ(c.matches, pattern_matches(c.pattern, name))
            << marked(c.pattern) << " " << c.name;
        EXPECT_EQ(c.names, names_entry(c.pattern, name)) << marked(c.pattern) << " " << c.name;
    }
}

}  // namespace
