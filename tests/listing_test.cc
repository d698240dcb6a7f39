// The framed listing and its summary on the in-memory screen.
#include <gtest/gtest.h>

#include "catalog/catalog.h"
#include "display/display.h"
#include "doubles/console_probe.h"
#include "listing_support.h"

namespace {

// The widths of the rules follow from the cells between them: four of 19 and three separators make
// 79, two of 39 and one separator make 79, six of 12 and five separators make 77.
const char kTop4[] =
    "───────────────────┬───────────────────┬───────────────────┬───────────────────";
const char kBottom4[] =
    "───────────────────┴───────────────────┴───────────────────┴───────────────────";
// One wider than a one-column row, which takes 19 for name and size, 11 for the date, 9 for the
// time and 5 for the attributes, 44 in all.
const char kRule1[] = "─────────────────────────────────────────────";
const char kTop2[] =
    "───────────────────────────────────────┬───────────────────────────────────────";
const char kBottom2[] =
    "───────────────────────────────────────┴───────────────────────────────────────";
const char kTop6[] =
    "────────────┬────────────┬────────────┬────────────┬────────────┬────────────";
const char kBottom6[] =
    "────────────┴────────────┴────────────┴────────────┴────────────┴────────────";

const Row kHeader = {"Vol: WORK   Filespec: C:\\PROJ\\*.*", "light_cyan*33"};
// The figures are those that set_example_catalogue and the fixture's disk supply, so a change to
// either must be carried over here. The length, 56, is also the column where the cursor has to
// stop.
const Row kExampleSummary = {"6 Files,  159,396 Used,  163,840 Alloc,  12,345,344 Free",
                             "light_cyan*56"};

class ListingTest : public ListingFixture {};

struct Example {
    const char* name;
    std::uint8_t columns;
    char size_unit;
    std::vector<Row> rows;  // from the top rule to the bottom rule
};

class ExampleListing : public ListingFixture, public ::testing::WithParamInterface<Example> {};

// Runs the same catalogue through each layout, so a difference between two examples comes from the
// column count or the size unit alone.
TEST_P(ExampleListing, HeaderRowsColoursAndSummary) {
    const Example& ex = GetParam();
    set_example_catalogue();
    options.columns = ex.columns;
    options.size_unit = ex.size_unit;
    show_listing(console, files, options, catalog);

    EXPECT_EQ("", text_of(screen, 0));  // left by the header's leading newline
    expect_rows(screen, 1, {kHeader});
    expect_rows(screen, 2, ex.rows);
    // Both rules are among the expected rows, so their number alone gives the summary's place: the
    // one-column example has 8 rows from row 2 on, which puts the summary on row 10.
    const int summary_row = 2 + static_cast<int>(ex.rows.size());
    expect_rows(screen, summary_row, {kExampleSummary});
    EXPECT_EQ("", text_of(screen, summary_row + 1));
    // No newline after "Free".
    EXPECT_EQ(summary_row, screen.cursor_row());
    EXPECT_EQ(56, screen.cursor_column());
    EXPECT_EQ((std::vector<USHORT>{3, 3}), disk.fs_info_drives);  // label, then free space
}

// With unit K a size is rounded up: 104857 bytes are 102.4 K and show as 103K, 1234 show as 2K,
// while an empty file stays at 0K. Six entries in four columns leave the second row two short: the
// third cell is blank but still closed by a separator, and nothing is expected for the fourth.
// With six columns the sizes are gone, and SRC in the last column counts as three cells, not
// twelve.
INSTANTIATE_TEST_SUITE_P(
    Examples, ExampleListing,
    ::testing::Values(
        Example{"FourColumns",
                4,
                'B',
                {{kTop4, "white*79"},
                 {"BACKUP   ZIP 104857│MAKE     CMD   1234│NOTES             0│REPORT   TXT  12345",
                  "yellow*19 white red*12 yellow*7 white green*12 yellow*7 white bright_white*12 "
                  "yellow*7"},
                 {"SETUP    EXE  40960│SRC           <dir>│                   │",
                  "green*12 yellow*7 white light_magenta*19 white white*19 white"},
                 {kBottom4, "white*79"}}},
        Example{
            "OneColumn",
            1,
            'B',
            {{kRule1, "white*45"},
             {"BACKUP   ZIP 104857 10/09/1990 17:45:10 ---A", "yellow*19 red*11 green*9 magenta*5"},
             {"MAKE     CMD   1234 06/30/1990 07:07:14 ----",
              "red*12 yellow*7 red*11 green*9 magenta*5"},
             {"NOTES             0 01/02/1991 08:00:04 -H--",
              "green*12 yellow*7 red*11 green*9 magenta*5"},
             {"REPORT   TXT  12345 03/07/1990 14:05:32 ---A",
              "bright_white*12 yellow*7 red*11 green*9 magenta*5"},
             {"SETUP    EXE  40960 12/24/1990 23:59:58 R--A",
              "green*12 yellow*7 red*11 green*9 magenta*5"},
             {"SRC           <dir> 02/11/1990 09:30:00 ----",
              "light_magenta*19 red*11 green*9 magenta*5"},
             {kRule1, "white*45"}}},
        Example{"TwoColumnsKilobytes",
                2,
                'K',
                {{kTop2, "white*79"},
                 {"BACKUP   ZIP   103K 10/09/1990 17:45:10│MAKE     CMD     2K 06/30/1990 07:07:14",
                  "yellow*19 red*11 green*9 white red*12 yellow*7 red*11 green*9"},
                 {"NOTES            0K 01/02/1991 08:00:04│REPORT   TXT    13K 03/07/1990 14:05:32",
                  "green*12 yellow*7 red*11 green*9 white bright_white*12 yellow*7 red*11 green*9"},
                 {"SETUP    EXE    40K 12/24/1990 23:59:58│SRC           <dir> 02/11/1990 09:30:00",
                  "green*12 yellow*7 red*11 green*9 white light_magenta*19 red*11 green*9"},
                 {kBottom2, "white*79"}}},
        Example{"SixColumns",
                6,
                'B',
                {{kTop6, "white*77"},
                 {"BACKUP   ZIP│MAKE     CMD│NOTES       │REPORT   TXT│SETUP    EXE│SRC",
                  "yellow*12 white red*12 white green*12 white bright_white*12 white green*12 "
                  "white light_magenta*3"},
                 {kBottom6, "white*77"}}}),
    [](const ::testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

// With no entries the two rules meet, on rows 2 and 3, and the summary still appears on row 4. The
// free space comes from the disk and not from the catalogue, so it keeps its value.
TEST_F(ListingTest, EmptyCatalogue) {
    show_listing(console, files, options, catalog);
    expect_rows(screen, 1,
                {kHeader,
                 {kTop4, "white*79"},
                 {kBottom4, "white*79"},
                 {"0 Files,  0 Used,  0 Alloc,  12,345,344 Free", "light_cyan*44"}});
    EXPECT_EQ("", text_of(screen, 5));
}

// Neither failure stops the listing. The empty label leaves the four blanks around it, which
// shortens the header from 33 to 29, and the free space counts as 0.
TEST_F(ListingTest, QueriesThatFailLeaveNoLabelAndNoFreeSpace) {
    disk.label_failure = ERROR_INVALID_DRIVE;
    disk.allocation_failure = ERROR_INVALID_DRIVE;
    show_listing(console, files, options, catalog);
    expect_rows(screen, 1, {{"Vol:    Filespec: C:\\PROJ\\*.*", "light_cyan*29"}});
    expect_rows(screen, 4, {{"0 Files,  0 Used,  0 Alloc,  0 Free", "light_cyan*35"}});
}

// The last row: full, or filled out with blank cells and separators for all
// columns but the last.
struct FillCase {
    // Must be 4 or 6: the test knows the bottom rules of these two layouts alone.
    std::uint8_t columns;
    // Has to fill exactly two rows, that is 5 to 8 entries for four columns and 7 to 12 for six,
    // because the test looks for the last row on row 4 and the bottom rule on row 5.
    int entries;
    Row last_row;  // the row above the bottom rule
};

class LastRow : public ListingFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(LastRow, FillsAllButTheLastColumn) {
    const FillCase& c = GetParam();
    std::vector<DirEntry> entries;
    for (int i = 1; i <= c.entries; ++i) {
        const std::string name = "FILE" + std::to_string(i) + ".TXT";
        // Size and number are the same, so in four columns the size cell also tells which entry
        // was drawn. Attributes, extension and the zero date play no part in the padding.
        entries.push_back(make_entry(name.c_str(), i, ATTR_ARCHIVE, 0, 0));
    }
    set_entries(entries);
    options.columns = c.columns;
    show_listing(console, files, options, catalog);
    expect_rows(screen, 4, {c.last_row});
    EXPECT_EQ(c.columns == 4 ? kBottom4 : kBottom6, text_of(screen, 5));  // no blank row
}

// Each layout has an exactly full last row, where padding would add an unwanted row, and one with
// a single entry, where the padding is longest. The white runs count separators and blanks
// together: 3 + 2 * 19 = 41 for four columns and 5 + 4 * 12 = 53 for six.
INSTANTIATE_TEST_SUITE_P(
    Rows, LastRow,
    ::testing::Values(
        FillCase{4,
                 8,
                 {"FILE5    TXT      5│FILE6    TXT      6│FILE7    TXT      7│FILE8    TXT      8",
                  "bright_white*12 yellow*7 white bright_white*12 yellow*7 white bright_white*12 "
                  "yellow*7 white bright_white*12 yellow*7"}},
        FillCase{4,
                 5,
                 {"FILE5    TXT      5│                   │                   │",  // [60]
                  "bright_white*12 yellow*7 white*41"}},
        FillCase{6,
                 12,
                 {"FILE7    TXT│FILE8    TXT│FILE9    TXT│FILE10   TXT│FILE11   TXT│FILE12   TXT",
                  "bright_white*12 white bright_white*12 white bright_white*12 white "
                  "bright_white*12 white bright_white*12 white bright_white*12"}},
        FillCase{6,
                 7,
                 {"FILE7    TXT│            │            │            │            │",  // [65]
                  "bright_white*12 white*53"}}));

// Every size cell keeps its seven characters: past seven digits (with /K,
// past six), the smallest of K, M, G, T, P whose count, rounded up, has at
// most six digits. So full rows of two and four columns stay at 79.
TEST_F(ListingTest, SizeCellsKeepTheirWidth) {
    // The cases sit on both sides of each change of unit. 1,023,998,976 is exactly 999,999 K and
    // still fits; one byte more rounds up to 1,000,000 K, seven digits, so it moves on to M, where
    // 976.6 rounds up to 977M. The largest 64-bit value needs eight digits in T, so it ends as
    // 16384P.
    struct Case {
        std::uint64_t size;
        const char* bytes;
        const char* kilobytes;
    } cases[] = {
        {0, "      0", "     0K"},
        {1'024, "   1024", "     1K"},
        {1'025, "   1025", "     2K"},
        {1'048'576, "1048576", "  1024K"},
        {9'999'999, "9999999", "  9766K"},  // all seven places: no space after the extension
        {10'000'000, "  9766K", "  9766K"},
        {99'999'999, " 97657K", " 97657K"},
        {1'023'998'976, "999999K", "999999K"},
        {1'023'998'977, "   977M", "   977M"},
        {1'024'000'000, "   977M", "   977M"},
        {1'073'741'824, "  1024M", "  1024M"},
        {4'294'967'296, "  4096M", "  4096M"},  // past 32 bits: no wrap to 1K
        {5'368'709'120, "  5120M", "  5120M"},
        {999'999ull << 20, "999999M", "999999M"},
        {1ull << 50, "  1024T", "  1024T"},
        {18'446'744'073'709'551'615u, " 16384P", " 16384P"},
    };
    // A count divisible by 4 also fills rows of one and two columns. The loop below builds no
    // blank cells for a short last row, so another count would make the expected rows wrong.
    static_assert(std::size(cases) % 4 == 0, "full rows only");
    // Six columns are left out because that layout shows no sizes.
    for (const std::uint8_t columns : {1, 2, 4}) {
        for (const char unit : {'B', 'K'}) {
            SCOPED_TRACE(std::to_string(columns) + " columns, unit " + unit);
            // A new screen and console for each pass: rows and the page count start afresh, and
            // the fixture's own console is not used here.
            ScriptedScreen shown(80, 25);
            Console on_shown(shown);
            options.columns = columns;
            options.size_unit = unit;
            std::vector<DirEntry> entries;
            std::vector<Row> rows;
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                const Case& c = cases[i];
                // Date and time words of 0, too.
                entries.push_back(make_entry("A.TXT", c.size, 0, 0, 0));
                // The first entry of a row opens it; the others are put behind a white separator.
                // For four columns, i = 0, 4, 8 and 12 start the four rows.
                if (i % columns == 0) {
                    rows.push_back({"", ""});
                } else {
                    rows.back().text += "│";
                    rows.back().colors += " white ";
                }
                // Twelve characters of name and seven of size, with no blank of their own between
                // them: at 9999999 the digits touch the extension.
                rows.back().text +=
                    std::string("A        TXT") + (unit == 'B' ? c.bytes : c.kilobytes);
                rows.back().colors += "bright_white*12 yellow*7";
                // Date and time appear for one and two columns, the attributes for one column
                // alone. A zero date word has month 0 and day 0, and its year counts from 1980,
                // hence 00/00/1980.
                if (columns <= 2) {
                    rows.back().text += " 00/00/1980 00:00:00";
                    rows.back().colors += " red*11 green*9";
                }
                if (columns == 1) {
                    rows.back().text += " ----";
                    rows.back().colors += " magenta*5";
                }
            }
            set_entries(entries);
            show_listing(on_shown, files, options, catalog);
            expect_rows(shown, 3, rows);
            // One column gives 19 + 20 + 5 = 44, two give 2 * 39 + 1 = 79 and four give 4 * 19 + 3
            // = 79.
            const std::size_t width = columns == 1 ? 44 : 79;
            // Measured on the code page text, where a character is one byte. The UTF-8 text of
            // text_of would count three bytes for each separator.
            for (std::size_t r = 0; r < rows.size(); ++r)
                EXPECT_EQ(width, shown.row_text(3 + static_cast<int>(r)).size()) << "row " << r;
            // One screen line each, as the pause counts them: 22 rows fill the page.
            EXPECT_EQ(3 + static_cast<int>(rows.size()) + 2, ConsoleProbe::page_row(on_shown));
        }
    }
}

// Pins the order in which the colour is chosen. A directory is light magenta even when hidden or
// named .EXE; next, read-only, hidden or system gives green whatever the extension; then the
// extension decides. It has to match in full and in upper case, so both A.EX and setup.exe fall
// back to bright white.
TEST_F(ListingTest, NameColours) {
    set_entries({
        make_entry("TOOLS.EXE", 0, ATTR_DIRECTORY, 0, 0),
        make_entry("HIDDEN", 0, ATTR_DIRECTORY | ATTR_HIDDEN, 0, 0),
        make_entry("setup.exe", 5, ATTR_ARCHIVE, 0, 0),
        make_entry("SETUP.EXE", 5, ATTR_READONLY, 0, 0),
        make_entry("IO.SYS", 5, ATTR_SYSTEM, 0, 0),
        make_entry("A.EX", 5, 0, 0, 0),
        make_entry("READ.TXT", 5, ATTR_ARCHIVE, 0, 0),
        make_entry("CMD.COM", 5, 0, 0, 0),
        make_entry("OLD.ARC", 5, 0, 0, 0),
        make_entry("GO.BAT", 5, 0, 0, 0),
    });
    // One column puts an entry on each row, in the order given above: show_listing does not sort,
    // so the expected rows follow the table.
    options.columns = 1;
    show_listing(console, files, options, catalog);
    expect_rows(
        screen, 3,
        {
            {"TOOLS    EXE  <dir> 00/00/1980 00:00:00 ----",
             "light_magenta*19 red*11 green*9 magenta*5"},
            {"HIDDEN        <dir> 00/00/1980 00:00:00 -H--",
             "light_magenta*19 red*11 green*9 magenta*5"},
            {"setup    exe      5 00/00/1980 00:00:00 ---A",
             "bright_white*12 yellow*7 red*11 green*9 magenta*5"},
            {"SETUP    EXE      5 00/00/1980 00:00:00 R---",
             "green*12 yellow*7 red*11 green*9 magenta*5"},
            {"IO       SYS      5 00/00/1980 00:00:00 --S-",
             "green*12 yellow*7 red*11 green*9 magenta*5"},
            {"A        EX       5 00/00/1980 00:00:00 ----",
             "bright_white*12 yellow*7 red*11 green*9 magenta*5"},
            {"READ     TXT      5 00/00/1980 00:00:00 ---A",
             "bright_white*12 yellow*7 red*11 green*9 magenta*5"},
            {"CMD      COM      5 00/00/1980 00:00:00 ----",
             "cyan*12 yellow*7 red*11 green*9 magenta*5"},
            {"OLD      ARC      5 00/00/1980 00:00:00 ----", "yellow*19 red*11 green*9 magenta*5"},
            {"GO       BAT      5 00/00/1980 00:00:00 ----",
             "red*12 yellow*7 red*11 green*9 magenta*5"},
        });
}

// The choice goes by the date word and ignores the time: B.TXT at midnight and D at 23:59:58 are
// both shown, while A.TXT at 23:00 of the day before is not. The two that remain move up into the
// first two cells. The summary still says 4 files and 6 bytes.
TEST_F(ListingTest, NewestOnlyLeavesNoGapsAndTheSummaryCountsTheWholeCatalogue) {
    const std::uint16_t older = pack_date(2024, 5, 1);
    const std::uint16_t newest = pack_date(2024, 5, 2);
    set_entries({
        make_entry("A.TXT", 1, 0, older, pack_time(23, 0, 0)),
        make_entry("B.TXT", 2, 0, newest, pack_time(0, 0, 0)),
        make_entry("C.TXT", 3, 0, older, 0),
        make_entry("D", 0, ATTR_DIRECTORY, newest, pack_time(23, 59, 58)),
    });
    catalog.total_size = 6;
    catalog.total_alloc = 12288;
    // Set by hand because the entries do not come from read_directory; the filter compares each
    // entry's date with this field.
    catalog.newest_date = newest;
    options.newest_only = 'N';
    show_listing(console, files, options, catalog);
    expect_rows(screen, 3,
                {{"B        TXT      2│D             <dir>│                   │",
                  "bright_white*12 yellow*7 white light_magenta*19 white white*19 white"},
                 {kBottom4, "white*79"},
                 {"4 Files,  6 Used,  12,288 Alloc,  12,345,344 Free", "light_cyan*49"}});
}

// Whole names: the extension after the last dot colours the name as the
// 8.3 extension does (the whole of it, against the same six), and the
// order is the base and then the extension, byte by byte.
TEST_F(ListingFixture, LongNamesAreColouredAndOrderedByTheirWholeExtension) {
    // Added out of order, so the expected order has to come from sort_entries. Capitals sort
    // before small letters, which puts run.exe after X.EXE. The last dot parts x.tar.ZIP into
    // x.tar and ZIP, so it is yellow, while ZIPPED is not taken for ZIP, and exe in small letters
    // does not match EXE.
    for (const char* name :
         {"ABC.BAT", "x.tar.ZIP", "AB.ZIP", "X.EXE", "AB", "A.ZIPPED", "run.exe"})
        disk.add("C:\\T", MemoryDisk::Entry{name, 0x20, 0, 0, 1, 1});
    options.long_names = true;
    options.columns = 6;
    set_filespec(catalog, "C:\\T\\*", typed_text_of(code_page_437(), "C:\\T\\*"));
    // This test fills the catalogue through the directory read instead of set_entries. A failure
    // ends the test here, since the rows below would then mean nothing.
    ASSERT_EQ(NO_ERROR, read_directory(files, options, &catalog));
    sort_entries(options, &catalog);
    show_listing(console, files, options, catalog);
    expect_rows(screen, 3,
                {{"A.ZIPPED    \u2502AB          \u2502AB.ZIP      \u2502ABC.BAT     "
                  "\u2502X.EXE       \u2502run.exe",
                  "bright_white*12 white bright_white*12 white yellow*12 white red*12 white "
                  "cyan*12 white bright_white*7"},
                 {"x.tar.ZIP   \u2502            \u2502            \u2502            \u2502"
                  "            \u2502",
                  "yellow*12 white*53"}});
}

// Rows enough for 2,000 entries without a pause.
class TallListingTest : public ListingFixture {
protected:
    // The tallest listing of this fixture ends on row 338, so 600 rows leave it on one page and no
    // key is needed.
    TallListingTest() : ListingFixture(600) {}
};

TEST_F(TallListingTest, SummaryFiguresPassFourGigabytes) {
    // 163,840 units of 64 sectors of 512 bytes: 5 GiB, not 1 GiB.
    disk.bytes_per_sector = 512;
    // The product is 5,368,709,120 bytes, past the 4,294,967,296 that 32 bits can count; a 32-bit
    // product would wrap to 1,073,741,824.
    disk.sectors_per_unit = 64;
    disk.units_available = 163840;
    std::vector<DirEntry> entries(2000, make_entry("X", 0, 0, 0, 0));
    // One file carries the whole size and the other 1,999 entries are empty. It takes 152,588
    // units of 32,768 bytes, which is the 5,000,003,584 set as the allocated total.
    entries[0] = make_entry("DISK.IMG", 5000000000u, 0, 0, 0);
    set_entries(entries);
    catalog.total_size = 5000000000u;
    catalog.total_alloc = 5000003584u;
    options.columns = 6;  // 334 rows of names, whatever the sizes
    show_listing(console, files, options, catalog);
    // 2,000 entries in six columns need 334 rows, from row 3 to row 336. The bottom rule follows
    // on 337 and the summary on 338.
    EXPECT_EQ(338, screen.cursor_row());
    EXPECT_EQ("2,000 Files,  5,000,000,000 Used,  5,000,003,584 Alloc,  5,368,709,120 Free",
              text_of(screen, 338));
}

TEST(FormatThousands, GroupsOfThree) {
    // One more than 64 bits can hold, so ByteTotal has to be the wider type before the shift.
    const ByteTotal two_to_64 = ByteTotal{1} << 64;
    // Pairs such as 999 and 1,000, or the values on either side of 2^32 and 2^64, show a comma or
    // a carry that goes wrong at the step. The last value is the longest text there can be: 39
    // digits and 12 commas, 51 characters.
    struct Case {
        ByteTotal value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {999999, "999,999"},
        {1000000, "1,000,000"},
        {4294967295u, "4,294,967,295"},
        {4294967296u, "4,294,967,296"},
        {18446744073709551615u, "18,446,744,073,709,551,615"},
        {two_to_64, "18,446,744,073,709,551,616"},
        {3 * ((ByteTotal{1} << 63) - 1), "27,670,116,110,564,327,421"},
        {2000 * (two_to_64 - 1), "36,893,488,147,419,103,230,000"},  // the most a catalogue holds
        {~ByteTotal{0}, "340,282,366,920,938,463,463,374,607,431,768,211,455"},
    };
    for (const Case& c : cases) EXPECT_STREQ(c.text, format_thousands(c.value)) << c.text;
}

// A screen that notes, at each pause, the row that holds the prompt.
class PausingScreen : public ScriptedScreen {
public:
    PausingScreen(USHORT columns, USHORT rows) : ScriptedScreen(columns, rows) {}
    bool read_key(KBDKEYINFO* key) override {
        // Noted before the key is handed out, because the listing goes on after that and may write
        // over the prompt. The text stays in the code page, which makes no difference for the
        // plain ASCII of the prompt.
        prompts.push_back({row_text(cursor_row()), row_colors(cursor_row())});
        return ScriptedScreen::read_key(key);
    }
    struct Shown {
        std::string text, colors;
    };
    std::vector<Shown> prompts;
};

struct PauseCase {
    const char* name;
    std::uint8_t columns;
    int entries;
    const char* prompt_row;  // the row with the prompt, as the pause shows it; nullptr: none
    const char* colors;
    const char* last_row;  // the bottom row when the run has ended; nullptr: not checked
    int end_column;        // where the cursor stands then; -1: not checked
};

// Eight rows: the first pause is due at the fifth line end of the listing.
class PauseInListing : public ListingFixture, public ::testing::WithParamInterface<PauseCase> {
protected:
    // One key is queued for the one pause that a case may have. A case without a pause leaves it
    // unread, which the count of keys read then shows.
    PauseInListing() : shown(80, 8) { shown.push_key('x'); }
    PausingScreen shown;
    // Holds a reference to `shown`, so it has to be declared after it: members are built in the
    // order of their declaration.
    Console on_shown{shown};
};

TEST_P(PauseInListing, PromptInTheColourInForce) {
    const PauseCase& c = GetParam();
    std::vector<DirEntry> entries;
    // The entries are all alike, so just their number decides where the page fills up.
    for (int i = 0; i < c.entries; ++i) entries.push_back(make_entry("F.TXT", 1, 0, 0, 0));
    set_entries(entries);
    options.columns = c.columns;
    show_listing(on_shown, files, options, catalog);
    if (c.prompt_row) {
        ASSERT_EQ(1u, shown.prompts.size());
        EXPECT_EQ(c.prompt_row, shown.prompts[0].text);
        EXPECT_EQ(colors(c.colors), shown.prompts[0].colors);
        // One pause takes one key; a second read would mean another pause or a key left over from
        // the first.
        EXPECT_EQ(1, shown.keys_read());
    } else {
        EXPECT_EQ(0u, shown.prompts.size());
        EXPECT_EQ(0, shown.keys_read());
    }
    if (c.last_row) {
        EXPECT_EQ(c.last_row, text_of(shown, 7));
    }
    // A case that names an end column also expects the cursor on the bottom row, with the summary.
    // Column 0 would be a valid place, so -1 marks the cases that skip this check.
    if (c.end_column >= 0) {
        EXPECT_EQ(7, shown.cursor_row());
        EXPECT_EQ(c.end_column, shown.cursor_column());
    }
    // The end of the run brings no pause either.
    const int keys = shown.keys_read();
    // Ending the run must succeed and must not ask for a key, even when the summary stands on the
    // last row of the page.
    EXPECT_EQ(DeviceEnd::Failure::none, on_shown.finish().failure);
    EXPECT_EQ(keys, shown.keys_read());
}

const char kPrompt[] = "<Press any key to continue>";

// Six, 12, 24 and 36 entries all make six rows, so the page fills after the fifth and one row
// follows the pause. The prompt takes magenta from the attributes in one column and green from the
// time in two; in four and six columns, and after a row with blank cells, it is white. Four
// entries in one column bring the fifth line end at the bottom rule, and three stop one short of
// it.
INSTANTIATE_TEST_SUITE_P(
    Pauses, PauseInListing,
    ::testing::Values(PauseCase{"AfterOneColumnRow", 1, 6, kPrompt, "magenta*27", nullptr, -1},
                      PauseCase{"AfterTwoColumnRow", 2, 12, kPrompt, "green*27", nullptr, -1},
                      PauseCase{"AfterFourColumnRow", 4, 24, kPrompt, "white*27", nullptr, -1},
                      PauseCase{"AfterSixColumnRow", 6, 36, kPrompt, "white*27", nullptr, -1},
                      PauseCase{"AfterFillRow", 2, 9, kPrompt, "white*27", nullptr, -1},
                      // The summary covers the prompt of the bottom rule.
                      PauseCase{"AtBottomRule", 1, 4, kPrompt, "white*27",
                                "4 Files,  0 Used,  0 Alloc,  12,345,344 Free", 44},
                      // The summary on the last row: nothing follows it, so no pause;
                      // the run's end puts the shell on the next line.
                      PauseCase{"AtSummary", 1, 3, nullptr, "",
                                "3 Files,  0 Used,  0 Alloc,  12,345,344 Free", 44}),
    [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

}  // namespace
