// Command lines as cmd's own commands split them: quotes toggle and are
// dropped, a backslash is always itself.
#include "text/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CommandWords, SplitAsCmdsOwnCommandsRead) {
    using Words = std::vector<std::wstring>;
    struct Case {
        std::wstring line;
        Words words;
    } cases[] = {
        {L"qv", {L"qv"}},
        {L"qv /1 C:\\dir", {L"qv", L"/1", L"C:\\dir"}},
        // The quoted folder that cmd's completion writes, wherever it stands.
        {L"qv \"C:\\dir\\\" /1", {L"qv", L"C:\\dir\\", L"/1"}},
        {L"qv /6 \"C:\\a b\\\" C:\\c", {L"qv", L"/6", L"C:\\a b\\", L"C:\\c"}},
        {L"qv \"C:\\Program Files\\\"", {L"qv", L"C:\\Program Files\\"}},
        {L"qv \"*.txt\"", {L"qv", L"*.txt"}},
        // A quote inside a word quotes from there on.
        {L"qv a\" \"b.txt", {L"qv", L"a b.txt"}},
        {L"qv C:\\\"a b\"\\c", {L"qv", L"C:\\a b\\c"}},
        // Tabs separate as spaces do, runs of them as one.
        {L"qv\t/1\t \tC:\\x  ", {L"qv", L"/1", L"C:\\x"}},
        {L"  qv   a", {L"qv", L"a"}},
        {L"qv \"a\tb\"", {L"qv", L"a\tb"}},
        // Empty quotes are an empty word.
        {L"qv \"\" /1", {L"qv", L"", L"/1"}},
        {L"qv \"\"\"\"", {L"qv", L""}},
        // A quote left open runs to the end of the line.
        {L"qv \"C:\\a b", {L"qv", L"C:\\a b"}},
        {L"qv C:\\dir\"", {L"qv", L"C:\\dir"}},
        {L"qv \"", {L"qv", L""}},
        // Backslashes are never escapes: not before a quote, not in pairs.
        {L"qv \\\"", {L"qv", L"\\"}},
        {L"qv \\\"a b", {L"qv", L"\\a b"}},
        {L"qv \\\\server\\share", {L"qv", L"\\\\server\\share"}},
        // The C runtime's quoting of a trailing backslash: a doubled one.
        {L"qv \"C:\\a b\\\\\" /1", {L"qv", L"C:\\a b\\\\", L"/1"}},
        // Its escaped quote inside a word: the backslash stays, the quote toggles.
        {L"qv a\\\"b c", {L"qv", L"a\\b c"}},
        // The program's name, quoted or not, is read by the same rule.
        {L"\"C:\\Program Files\\qv.exe\" /1", {L"C:\\Program Files\\qv.exe", L"/1"}},
        {L"C:\\\"my tools\"\\qv.exe \"x y\"", {L"C:\\my tools\\qv.exe", L"x y"}},
        {L"\"qv\"\"\" a", {L"qv", L"a"}},
        // Nothing but blanks: no words.
        {L"", {}},
        {L" \t ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()));
        EXPECT_EQ(c.words, split_command_line(c.line));
    }
}

}  // namespace
