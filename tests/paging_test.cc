// The pause on screens of any size: each screenful is read at its pause,
// and every line that scrolls away must have been on one of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/display.h"
#include "doubles/read_screen.h"
#include "listing_support.h"
#include "text/cp437.h"

namespace {

// The rows of a page, whole, as the text they show: a row that fills the
// screen's width goes on in the next, and the blanks after a row's text
// never hold a name or the header.
std::string joined(const std::vector<std::string>& page) {
    std::string text;
    for (const std::string& row : page) text += row;
    return text;
}

struct Size {
    const char* name;
    USHORT columns, rows;
    std::uint8_t listing_columns;
    int entries;
    int directory_length;  // of the filespec's directory, for a long header
    bool header_fits;
};

class PagingAtAnySize : public ListingFixture, public ::testing::WithParamInterface<Size> {};

TEST_P(PagingAtAnySize, EveryLineIsSeenBeforeItScrollsAway) {
    const Size& c = GetParam();
    ReadScreen shown(c.columns, c.rows);
    Console on_shown(shown);
    std::vector<DirEntry> entries;
    for (int i = 1; i <= c.entries; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.TXT", i);
        entries.push_back(make_entry(name, static_cast<std::uint64_t>(i), 0, 0, 0));
    }
    set_entries(entries);
    std::string filespec = "C:\\";
    while (static_cast<int>(filespec.size()) < c.directory_length) filespec += "DIR\\";
    filespec += "*.*";
    std::snprintf(catalog.filespec, sizeof catalog.filespec, "%s", filespec.c_str());
    options.columns = c.listing_columns;
    show_listing(on_shown, files, options, catalog);
    shown.pages.push_back(shown.shown());

    EXPECT_EQ(std::vector<std::string>{}, shown.lost_unseen);
    // The header on the first page (its start, where it is taller than
    // the screen), every entry on one.
    std::string header = "Vol: WORK   Filespec: " + filespec;
    if (!c.header_fits) header = header.substr(0, c.columns);
    EXPECT_NE(std::string::npos, joined(shown.pages[0]).find(header)) << joined(shown.pages[0]);
    for (int i = 1; i <= c.entries; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d", i);
        bool found = false;
        for (const auto& p : shown.pages)
            found = found || joined(p).find(name) != std::string::npos;
        EXPECT_TRUE(found) << name << " on no page";
    }
    // A pause once a screenful, not at every line.
    const std::size_t lines = shown.scrolls + c.rows;
    EXPECT_LE(shown.pages.size(), lines / 2 + 1) << lines << " lines";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PagingAtAnySize,
    ::testing::Values(Size{"OneColumnAt80x25", 80, 25, 1, 100, 0, true},
                      Size{"OneColumnAt40x25", 40, 25, 1, 100, 0, true},
                      Size{"FourColumnsAt40x25", 40, 25, 4, 100, 0, true},
                      Size{"TwoColumnsAt60x25", 60, 25, 2, 100, 0, true},
                      Size{"SixColumnsAt20x10", 20, 10, 6, 100, 0, true},
                      Size{"FourColumnsAt79x8", 79, 8, 4, 100, 0, true},
                      Size{"LongHeaderAt80x25", 80, 25, 1, 100, 228, true},
                      Size{"LongHeaderAt40x12", 40, 12, 2, 60, 228, true},
                      Size{"NarrowerThanACell", 10, 25, 6, 30, 0, true},
                      Size{"HeaderTallerThanTheScreen", 20, 6, 1, 10, 228, false}),
    [](const ::testing::TestParamInfo<Size>& info) { return std::string(info.param.name); });

// A screen that notes whether text was painted after the last key read:
// where a pause comes, something of the run must follow it.
class EndWatchingScreen : public ReadScreen {
public:
    EndWatchingScreen(USHORT columns, USHORT rows) : ReadScreen(columns, rows) {}
    bool read_key(KBDKEYINFO* key) override {
        painted_since_key = false;
        ++keys;
        return ReadScreen::read_key(key);
    }
    void write_cells(USHORT row, USHORT column, const char* text, USHORT length,
                     BYTE attr) override {
        for (USHORT i = 0; i < length; ++i) painted_since_key = painted_since_key || text[i] != ' ';
        ReadScreen::write_cells(row, column, text, length, attr);
    }
    int keys = 0;
    bool painted_since_key = true;
};

// Whether every name F001 to F<count> stands on one of the pages or on the
// screen at the end.
::testing::AssertionResult every_entry_seen(const EndWatchingScreen& shown, int count) {
    std::vector<std::vector<std::string>> pages = shown.pages;
    pages.push_back(shown.shown());
    for (int i = 1; i <= count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d", i);
        bool found = false;
        for (const auto& p : pages) found = found || joined(p).find(name) != std::string::npos;
        if (!found) return ::testing::AssertionFailure() << name << " on no page";
    }
    return ::testing::AssertionSuccess();
}

// The run's last line never brings a pause, at any height and any count of
// entries: where a pause comes, text of the run follows it, and every row
// is seen across the pauses.
class EndOfTheRun : public ListingFixture {};

TEST_F(EndOfTheRun, NoPauseAfterTheLastLineAtAnySize) {
    int paused_runs = 0;
    for (const std::uint8_t columns : {1, 4}) {
        for (USHORT rows = 10; rows <= 40; ++rows) {
            for (int count = 1; count <= 90; ++count) {
                SCOPED_TRACE("/" + std::to_string(columns) + " at " + std::to_string(rows) +
                             " rows, " + std::to_string(count) + " entries");
                std::vector<DirEntry> entries;
                for (int i = 1; i <= count; ++i) {
                    char name[16];
                    std::snprintf(name, sizeof name, "F%03d.TXT", i);
                    entries.push_back(make_entry(name, 1, 0, 0, 0));
                }
                set_entries(entries);
                options.columns = columns;
                EndWatchingScreen shown(80, rows);
                Console on_shown(shown);
                show_listing(on_shown, files, options, catalog);
                ASSERT_EQ(DeviceEnd::Failure::none, on_shown.finish().failure);
                ASSERT_TRUE(shown.lost_unseen.empty()) << shown.lost_unseen[0];
                ASSERT_TRUE(shown.painted_since_key) << "a pause after the run's last line";
                ASSERT_TRUE(every_entry_seen(shown, count));
                paused_runs += shown.keys > 0;
            }
        }
    }
    EXPECT_GT(paused_runs, 1000);  // the sweep reached the pauses it is about
}

// The same across two listings of one run: the pause counts on from the
// first into the second, and never comes after the second's summary.
TEST_F(EndOfTheRun, NoPauseAfterTheLastLineOfTwoListings) {
    for (USHORT rows = 10; rows <= 40; ++rows) {
        for (int count = 1; count <= 45; ++count) {
            SCOPED_TRACE(std::to_string(rows) + " rows, " + std::to_string(count) + " entries");
            std::vector<DirEntry> entries;
            for (int i = 1; i <= count; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "F%03d.TXT", i);
                entries.push_back(make_entry(name, 1, 0, 0, 0));
            }
            EndWatchingScreen shown(80, rows);
            Console on_shown(shown);
            options.columns = 1;
            set_entries(std::vector<DirEntry>(entries.begin(), entries.begin() + (count + 1) / 2));
            show_listing(on_shown, files, options, catalog);
            set_entries(std::vector<DirEntry>(entries.begin() + (count + 1) / 2, entries.end()));
            show_listing(on_shown, files, options, catalog, true);
            ASSERT_EQ(DeviceEnd::Failure::none, on_shown.finish().failure);
            ASSERT_TRUE(shown.lost_unseen.empty()) << shown.lost_unseen[0];
            ASSERT_TRUE(shown.painted_since_key) << "a pause after the run's last line";
            ASSERT_TRUE(every_entry_seen(shown, count));
        }
    }
}

}  // namespace
