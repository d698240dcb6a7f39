// Names whole (--long-names) and plain text without a right edge, with the
// real program on real folders: in a file or pipe, at the width COLUMNS
// gives, and with QV_OPTIONS.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dos_volumes.h"
#include "fs_support.h"
#include "support.h"

namespace {

// The number of characters (cells) in UTF-8 text.
std::size_t cells(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// The rows of a listing's text between its two rules.
std::vector<std::string> rows_of(const std::string& text) {
    const std::vector<std::string> lines = lines_of(text);
    std::vector<std::string> rows;
    int rules = 0;
    for (const std::string& line : lines) {
        if (line.compare(0, 3, "\xE2\x94\x80") == 0) {
            ++rules;
            continue;
        }
        if (rules == 1) rows.push_back(line);
    }
    return rows;
}

// Runs qv in a new session with `environment` set on top of the test's,
// standard output and error captured.
ProcessResult run_qv_with(const std::vector<std::string>& args,
                          const std::vector<std::pair<std::string, std::string>>& environment) {
    std::vector<std::string> argv = {QV_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    Launch launch;
    launch.err = Stderr::Capture;
    launch.environment = environment;
    launch.unset = {"COLUMNS", "QV_OPTIONS"};
    for (const auto& set : environment)
        launch.unset.erase(std::remove(launch.unset.begin(), launch.unset.end(), set.first),
                           launch.unset.end());
    return run_program(argv, launch);
}

class LongNames : public ::testing::Test {
protected:
    LongNames() {
        for (const std::string& name : names) make_file(tmp.at(name), name.size());
    }
    // Names of up to 123 characters, beside names that fit 8.3.
    const std::vector<std::string> names = {
        "asan_symbolize",
        "asan_symbolize-14",
        "with space.txt",
        "a-rather-long-file-name-of-a-release.tar.gz",
        std::string(123, 'n'),
        std::string(60, 'm') + ".txt",
        "README",
        "X.EXE",
    };
    TempDir tmp;
};

// In a file: every name whole, one line a row, the sizes and dates in one
// column after the longest name and a space.
TEST_F(LongNames, OneColumnInAFileShowsEveryNameWhole) {
    const ProcessResult r = run_qv_with({"--long-names", "/1", dos_path(tmp.path())}, {});
    ASSERT_EQ(0, r.status) << r.errors;
    const std::vector<std::string> rows = rows_of(r.output);
    ASSERT_EQ(names.size(), rows.size()) << r.output;
    for (const std::string& name : names) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const std::string& text) {
            return text.compare(0, name.size() + 1, name + " ") == 0;
        });
        ASSERT_NE(rows.end(), row) << name << " not whole in\n" << r.output;
        // The name, blanks to the longest (123), one space, then the 32 of the rest.
        EXPECT_EQ(123u + 1 + 32, row->size()) << *row;
        EXPECT_EQ(std::to_string(name.size()),
                  row->substr(124, 7).substr(7 - std::to_string(name.size()).size()))
            << *row;
    }
    // The rules are one longer than the rows.
    const std::vector<std::string> lines = lines_of(r.output);
    EXPECT_EQ(123u + 34, cells(lines[1]));
}

// Two, four and six columns keep their count: in plain text within 80
// columns, or COLUMNS; a name cut to its cell ends in '~', and a wider
// screen cuts fewer.
TEST_F(LongNames, CellsWidenWithinTheWidth) {
    struct Case {
        const char* columns_option;
        const char* columns;  // COLUMNS, or null
        std::size_t width;
    } cases[] = {
        {"/2", nullptr, 80}, {"/4", nullptr, 80}, {"/6", nullptr, 80}, {"/2", "200", 200},
        {"/4", "200", 200},  {"/6", "200", 200},  {"/4", "ten", 80},  // not a number: 80
    };
    for (const char* option : {"/2", "/4", "/6"}) {
        std::size_t cut_at_80 = 0;
        for (const Case& c : cases) {
            if (std::string(c.columns_option) != option) continue;
            SCOPED_TRACE(std::string(option) + " at " + std::to_string(c.width));
            std::vector<std::pair<std::string, std::string>> environment;
            if (c.columns) environment.emplace_back("COLUMNS", c.columns);
            const ProcessResult r =
                run_qv_with({"--long-names", option, dos_path(tmp.path())}, environment);
            ASSERT_EQ(0, r.status) << r.errors;
            std::size_t cut = 0;
            for (const std::string& line : lines_of(r.output)) {
                if (line.compare(0, 4, "Vol:") == 0 || line.find(" Files,  ") != std::string::npos)
                    continue;
                EXPECT_LE(cells(line), c.width) << line;
                // Each cell ends before a separator or the row's end.
                std::size_t at = 0;
                while (at < line.size()) {
                    std::size_t end = line.find("\xE2\x94\x82", at);  // │
                    const std::string cell = line.substr(at, end - at);
                    cut += cell.find('~') != std::string::npos;
                    if (end == std::string::npos) break;
                    at = end + 3;
                }
            }
            EXPECT_NE(std::string::npos, r.output.find("~")) << r.output;
            if (c.width == 80) {
                if (c.columns == nullptr) cut_at_80 = cut;
            } else {
                EXPECT_LT(cut, cut_at_80) << r.output;
            }
        }
    }
}

// QV_OPTIONS comes before the command line: its options apply and the
// command line's win; a word that is no option is skipped and said, and
// the run goes on.
TEST_F(LongNames, OptionsFromTheEnvironment) {
    const std::string dir = dos_path(tmp.path());
    struct Case {
        const char* variable;
        std::vector<std::string> args;
        bool long_names;
        const char* errors;
    } cases[] = {
        {"--long-names", {"/1", dir}, true, ""},
        {"--long-names /1", {"--short-names", dir}, false, ""},
        {"\t--long-names  /4\t/1 ", {dir}, true, ""},
        {"--limit 0 --long-names /1", {dir}, true, ""},
        {"--long-names x.txt /? --no-such --codepage=xyz --help /1",
         {dir},
         true,
         "qv: QV_OPTIONS: skipped, no option there: 'x.txt' '/?' '--no-such' '--codepage=xyz' "
         "'--help'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        const ProcessResult r = run_qv_with(c.args, {{"QV_OPTIONS", c.variable}});
        EXPECT_EQ(0, r.status);
        EXPECT_EQ(c.errors, r.errors);
        const std::vector<std::string> rows = rows_of(r.output);
        ASSERT_EQ(names.size(), rows.size()) << r.output;  // one column
        const bool whole = r.output.find("asan_symbolize-14 ") != std::string::npos;
        EXPECT_EQ(c.long_names, whole) << r.output;
    }
    // --help names the variable and shows its value.
    const ProcessResult help = run_qv_with({"--help"}, {{"QV_OPTIONS", "--long-names /1"}});
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.output.find("It holds: --long-names /1\n")) << help.output;
}

// Plain text has no right edge: a long header, a gathered include list, a
// long failing argument's line and a summary of large figures are each one
// line, never cut into 80-column pieces.
TEST(PlainText, LongLinesAreOneLineEach) {
    TempDir tmp;
    std::string deep = tmp.path();
    while (deep.size() < 200) {
        deep += "/directory-of-a-deep-path";
        ASSERT_EQ(0, mkdir(deep.c_str(), 0755));
    }
    make_file(deep + "/a.txt", 1);
    std::vector<std::string> gathered = {"/6"};
    for (int i = 0; i < 40; ++i) {
        const std::string name = "name" + std::to_string(1000 + i) + ".txt";
        make_file(tmp.at(name), 1);
        gathered.push_back(dos_path(tmp.at(name)));
    }
    const std::string missing = dos_path(tmp.at(std::string(120, 'q') + "-nowhere.txt"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string line_starts;  // the one line that holds the text whole
        std::size_t longer_than;
    } cases[] = {
        {"a header of a deep path", {dos_path(deep)}, "Vol: ", 200},
        {"a gathered include list", gathered, "Vol: ", 250},
        {"a failing argument", {"/6", dos_path(tmp.at("name1000.txt")), missing}, missing, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = run_qv_with(c.args, {});
        const std::vector<std::string> lines = lines_of(r.output);
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& text) {
            return text.compare(0, c.line_starts.size(), c.line_starts) == 0;
        });
        ASSERT_NE(lines.end(), line) << r.output;
        EXPECT_GT(line->size(), c.longer_than) << r.output;
        if (c.line_starts == missing) {
            EXPECT_EQ(missing + ": ERROR_NO_MORE_FILES", *line);
        } else {
            EXPECT_EQ("\xE2\x94\x80", (line + 1)->substr(0, 3)) << "the rule on the next line";
        }
    }
}

// A summary of 12 TB figures (a FUSE file system of the tests' own that
// says so) is one line, its Free figure whole.
TEST(PlainText, SummaryOfLargeFiguresIsOneLine) {
    const unsigned long long tb4 = 4000000000000ull;
    const std::string files = "{\"A.DAT\": [" + std::to_string(tb4) + ", " +
                              std::to_string(tb4 / 512) + "], \"B.DAT\": [" + std::to_string(tb4) +
                              ", " + std::to_string(tb4 / 512) + "], \"C.DAT\": [" +
                              std::to_string(tb4) + ", " + std::to_string(tb4 / 512) + "]}";
    CountingFuse fuse;
    std::string why;
    if (!fuse.mount(files, "{}", "", &why, "12000000000000")) GTEST_SKIP() << why;
    const ProcessResult r = run_qv_with({"/6", dos_path(fuse.path())}, {});
    EXPECT_EQ(0, r.status) << r.errors;
    const std::vector<std::string> lines = lines_of(r.output);
    ASSERT_FALSE(lines.empty()) << r.output;
    EXPECT_EQ(
        "3 Files,  12,000,000,000,000 Used,  12,000,000,000,000 Alloc,  12,000,000,000,000 Free",
        lines.back());
}

}  // namespace
