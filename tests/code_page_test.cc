// The whole run in the code page in force, on the in-memory disk and
// screen: the names, the label and the path in the page's letters, the
// sort by its bytes, and a name found by its letters in either case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/run.h"
#include "code_page_glyphs.h"
#include "doubles/memory_disk.h"
#include "support.h"
#include "text/code_page_text.h"

namespace {

const std::string kRuleTop =
    "───────────────────┬───────────────────┬───────────────────┬───────────────────";
const std::string kRuleBottom =
    "───────────────────┴───────────────────┴───────────────────┴───────────────────";

// What a run left: its status, its error message, and rows 1 to 4 of the
// screen (the header, the rule, the first row of entries, the rule) as the
// page's glyphs.
struct Listed {
    int status;
    std::string messages;
    std::vector<std::string> rows;
    std::string first_row_bytes;
};

Listed list(int page_number, Disk& disk, std::vector<std::string> args) {
    const CodePage* page = find_code_page(page_number);
    EXPECT_NE(nullptr, page) << page_number;
    if (!page) return Listed{};
    ScriptedScreen screen(80, 25);
    FileSystem files(disk, *page);
    RunState run(screen, files);
    std::vector<char*> argv = {const_cast<char*>("qv")};
    for (std::string& a : args) argv.push_back(&a[0]);
    CapturedMessages messages;
    Listed listed;
    listed.status = run_program(run, static_cast<int>(argv.size()), argv.data());
    listed.messages = messages.text();
    for (USHORT r = 1; r <= 4; ++r)
        listed.rows.push_back(code_page_to_utf8(*page, screen.row_text(r)));
    listed.first_row_bytes = screen.row_text(3);
    return listed;
}

class CodePageRun : public ::testing::Test {
protected:
    CodePageRun() {
        disk.label = "WORK";
        disk.units_available = 1;
        disk.add("C:\\WORK", MemoryDisk::Entry{"ОТЧЁТ.ДОК", 0x20, 0, 0, 1024});
        disk.add("C:\\WORK", MemoryDisk::Entry{"readme.txt", 0x20, 0, 0, 512});
    }
    MemoryDisk disk;
};

TEST_F(CodePageRun, NamesShowInThePagesLetters) {
    struct Case {
        int page;
        std::string row;
    } cases[] = {
        {866, "readme   txt    512│ОТЧЁТ    ДОК   1024│                   │"},
        {1125, "readme   txt    512│ОТЧЁТ    ДОК   1024│                   │"},
        {855, "readme   txt    512│ОТЧЁТ    ДОК   1024│                   │"},
        // Where the page lacks them, '?' sorts before the letters.
        {437, "?????    ???   1024│readme   txt    512│                   │"},
        {850, "?????    ???   1024│readme   txt    512│                   │"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const Listed listed = list(c.page, disk, {"C:\\WORK"});
        EXPECT_EQ(0, listed.status);
        ASSERT_EQ(4u, listed.rows.size());
        EXPECT_EQ("Vol: WORK   Filespec: C:\\WORK\\*.*", listed.rows[0]);
        EXPECT_EQ(kRuleTop, listed.rows[1]);  // the frame's bytes are the same glyphs in every page
        EXPECT_EQ(c.row, listed.rows[2]);
        EXPECT_EQ(kRuleBottom, listed.rows[3]);
    }
    // The cells hold the page's bytes.
    EXPECT_EQ(
        "readme   txt    512\xB3\x8E\x92\x97\xF0\x92    \x84\x8E\x8A   1024\xB3"
        "                   \xB3",
        list(866, disk, {"C:\\WORK"}).first_row_bytes);
}

// A name typed in the page's small letters finds the entry in capitals.
TEST_F(CodePageRun, NameFoundByItsLettersInEitherCase) {
    const std::string typed = "C:\\WORK\\отчёт.док";
    const Listed found = list(866, disk, {typed});
    EXPECT_EQ(0, found.status);
    ASSERT_EQ(4u, found.rows.size());
    EXPECT_EQ("Vol: WORK   Filespec: C:\\WORK\\отчёт.док", found.rows[0]);
    EXPECT_EQ("ОТЧЁТ    ДОК   1024│                   │                   │", found.rows[2]);
    // In code page 437 the typed letters are no characters of its own: only
    // a name of those very letters would do.
    const Listed not_found = list(437, disk, {typed});
    EXPECT_EQ(1, not_found.status);
    EXPECT_EQ("ERROR_NO_MORE_FILES", not_found.messages);
}

TEST(CodePageRunOrder, SortedByThePagesBytes) {
    struct Case {
        int page;
        std::vector<std::string> names;
        std::string row;
    } cases[] = {
        // UTF-8 would put Ё (D0 81) before А (D0 90); 866 has it at 0xF0.
        {866,
         {"ЁЖ.TXT", "аб.TXT", "АБ.TXT", "zz.TXT"},
         "zz       TXT      0│АБ       TXT      0│аб       TXT      0│ЁЖ       TXT      0"},
        // And á (C3 A1) before é (C3 A9); 850 has é at 0x82, á at 0xA0.
        {850,
         {"á.txt", "ä.txt", "é.txt", "E.txt"},
         "E        txt      0│é        txt      0│ä        txt      0│á        txt      0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        MemoryDisk disk;
        for (const std::string& name : c.names) disk.add("C:\\D", MemoryDisk::Entry{name});
        const Listed listed = list(c.page, disk, {"C:\\D"});
        EXPECT_EQ(0, listed.status);
        ASSERT_EQ(4u, listed.rows.size());
        EXPECT_EQ(c.row, listed.rows[2]);
    }
}

// Turkish: I, i, ı and İ match one another case-blind, and a name typed as
// the disk has it is that name alone.
TEST(CodePageRunOrder, TurkishIsMatchOneAnotherAndAnExactNameWins) {
    MemoryDisk disk;
    for (const char* name : {"FILE.TXT", "FİLE.TXT", "fıle.txt"})
        disk.add("C:\\T", MemoryDisk::Entry{name});
    const std::string all = "FILE     TXT      0│FİLE     TXT      0│fıle     txt      0│";
    struct Case {
        std::string filespec;
        std::string row;
    } cases[] = {
        {"C:\\T\\file.*", all},
        {"C:\\T\\fİle.*", all},
        {"C:\\T\\FILE.*", all},
        {"C:\\T\\FıLE.*", all},
        {"C:\\T\\f?le.*", all},
        {"C:\\T\\file.txt", all},  // no name is this one: all that match
        {"C:\\T\\FİLE.TXT", "FİLE     TXT      0│                   │                   │"},
        {"C:\\T\\FILE.TXT", "FILE     TXT      0│                   │                   │"},
        {"C:\\T\\fıle.txt", "fıle     txt      0│                   │                   │"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filespec);
        const Listed listed = list(857, disk, {c.filespec});
        EXPECT_EQ(0, listed.status);
        ASSERT_EQ(4u, listed.rows.size());
        EXPECT_EQ(c.row, listed.rows[2]);
    }
}

// The label and the current directory in the page too; where it lacks
// their letters, the directory is still the one its real text names.
TEST(CodePageRunOrder, LabelAndCurrentDirectoryInThePage) {
    MemoryDisk disk;
    disk.label = "ДИСК";
    disk.current_dir = "ОТЧЁТЫ";
    disk.add("C:\\ОТЧЁТЫ", MemoryDisk::Entry{"A.TXT"});
    struct Case {
        int page;
        std::string header;
    } cases[] = {
        {866, "Vol: ДИСК   Filespec: C:\\ОТЧЁТЫ\\*.*"},
        {437, "Vol: ????   Filespec: C:\\??????\\*.*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const Listed listed = list(c.page, disk, {});
        EXPECT_EQ(0, listed.status);
        ASSERT_EQ(4u, listed.rows.size());
        EXPECT_EQ(c.header, listed.rows[0]);
        EXPECT_EQ("A        TXT      0│                   │                   │", listed.rows[2]);
    }
}

}  // namespace
