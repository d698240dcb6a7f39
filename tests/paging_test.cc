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

}  // namespace
