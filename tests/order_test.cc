// The listing order: by name and extension in byte order, or newest first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "catalog/catalog.h"
#include "listing_support.h"

namespace {

// The fixture turns a sorted table back into one string, so a test can check a whole order in a
// single comparison.
class OrderTest : public ListingFixture {
protected:
    // The names of the table's first `count` entries, "BASE.EXT" each, space-separated.
    std::string names(int count) const {
        std::string out;
        for (int i = 0; i < count; ++i) {
            // The fields are fixed in width and padded with blanks, so the lengths 8 and 3 are
            // given outright and no terminator is looked for.
            std::string base(catalog.entries[i].name, 8), ext(catalog.entries[i].ext, 3);
            // For a field of blanks alone the search gives npos, and npos + 1 wraps to 0, so the
            // erase leaves an empty string.
            base.erase(base.find_last_not_of(' ') + 1);
            ext.erase(ext.find_last_not_of(' ') + 1);
            if (!out.empty()) out += ' ';
            out += ext.empty() ? base : base + "." + ext;
        }
        return out;
    }
};

TEST_F(OrderTest, ByNameInByteOrder) {
    // Directories stand among the files by name alone. "AB" precedes "AB.ZIP" because a blank
    // sorts below 'Z', and "\x80X" comes last only if bytes compare as unsigned: as a signed char,
    // 0x80 would come first.
    set_entries({
        make_entry("ab", 0, 0, 0, 0),
        make_entry("\x80X", 0, 0, 0, 0),
        make_entry("ABC.BAT", 0, 0, 0, 0),
        make_entry("B", 0, ATTR_DIRECTORY, 0, 0),
        make_entry("AB.ZIP", 0, 0, 0, 0),
        make_entry("X.H", 0, 0, 0, 0),
        make_entry("AB", 0, ATTR_DIRECTORY, 0, 0),
        make_entry("A1", 0, 0, 0, 0),
        make_entry("X.C", 0, 0, 0, 0),
        make_entry("A", 0, 0, 0, 0),
        make_entry("C", 0, 0, 0, 0),
    });
    sort_entries(options, &catalog);
    EXPECT_EQ("A A1 AB AB.ZIP ABC.BAT B C X.C X.H ab \x80X", names(11));
}

// Names cut to one key by the split tie by name: the newer comes first,
// from either order.
TEST_F(OrderTest, NamesThatTieListTheNewerFirst) {
    const DirEntry older = make_entry("LONGFILE.NAM", 1, 0, pack_date(1990, 1, 1), 0);
    const DirEntry newer = make_entry("LONGFILE.NAM", 2, 0, pack_date(1991, 1, 1), 0);
    // Both given orders are tried because a sort that merely left ties as it found them would pass
    // one of them. The sizes 1 and 2 tell the equal names apart.
    for (const auto& given : {std::vector<DirEntry>{older, newer}, {newer, older}}) {
        set_entries(given);
        sort_entries(options, &catalog);
        // Copied out: a reference to a field of the packed record would be misaligned.
        EXPECT_EQ(2u, std::uint64_t{catalog.entries[0].file_size});
        EXPECT_EQ(1u, std::uint64_t{catalog.entries[1].file_size});
    }
}

TEST_F(OrderTest, ByDateNewestFirstAtTwoSecondSteps) {
    options.sort_key = 'D';
    // Seconds 5 and 4 both store as two-second count 2, so ZETA and ALPHA tie and go by name. The
    // year 2107 sets the top bit of the date word, so a signed comparison would put NEW last.
    set_entries({
        make_entry("OLD", 0, 0, pack_date(1989, 12, 31), pack_time(23, 59, 58)),
        make_entry("NOON", 0, 0, pack_date(1990, 6, 1), pack_time(12, 0, 0)),
        make_entry("ZETA", 0, 0, pack_date(1990, 6, 1), pack_time(10, 0, 5)),
        make_entry("DIR", 0, ATTR_DIRECTORY, pack_date(1990, 6, 1), pack_time(11, 0, 0)),
        make_entry("ALPHA", 0, 0, pack_date(1990, 6, 1), pack_time(10, 0, 4)),  // ties ZETA
        make_entry("ZERO", 0, 0, pack_date(1990, 0, 0), 0),                     // month and day 0
        make_entry("NEW", 0, 0, pack_date(2107, 12, 31), 0),
        make_entry("EPOCH", 0, 0, 0, 0),
    });
    sort_entries(options, &catalog);
    EXPECT_EQ("NEW NOON DIR ALPHA ZETA ZERO OLD EPOCH", names(8));
}

TEST_F(OrderTest, NoneOrOneEntryIsLeftAlone) {
    for (char key : {'F', 'D'}) {
        options.sort_key = key;
        for (std::uint16_t count : {0, 1}) {
            set_entries({make_entry("Z", 0, 0, 0, 0)});
            catalog.entries.resize(count);
            sort_entries(options, &catalog);
            EXPECT_EQ(count == 0 ? "" : "Z", names(count)) << key << count;
        }
    }
}

// The date key as the 14 digits of year, month, day, hours, minutes and
// two-second count.
std::string date_key(const DirEntry& e) {
    char key[32];
    // Each part is zero-padded to a fixed width, largest unit first, so comparing the strings
    // compares the times: 1990-06-01 10:00:05 gives "19900601100002".
    std::snprintf(key, sizeof key, "%04u%02u%02u%02u%02u%02u", date_year(e.write_date),
                  date_month(e.write_date), date_day(e.write_date), time_hours(e.write_time),
                  time_minutes(e.write_time), time_twosecs(e.write_time));
    return key;
}

// Eleven bytes take in the name and the extension that follows it, padding included.
std::string name_key(const DirEntry& e) { return std::string(e.name, 11); }

TEST_F(OrderTest, FullTableWithManyTiesSortsTheSameFromAnyStart) {
    // Few names and few stamps, so that both keys tie often.
    std::mt19937 random(12345);
    std::vector<DirEntry> entries;
    const char* stems[] = {"A", "B", "\xE9T", "a", "LONGFILE", "X"};
    for (int i = 0; i < 2000; ++i) {
        // Extensions repeat after 300 groups of six, so entry 1800 is "A.0" again like entry 0:
        // 1800 distinct names, 200 of them twice.
        std::string name = std::string(stems[i % 6]) + "." + std::to_string(i / 6 % 300);
        // Three years by two months, with two hours by two two-second counts, leave 24 possible
        // stamps for 2000 entries.
        const std::uint16_t date = pack_date(1990 + random() % 3, 1 + random() % 2, 1);
        const std::uint16_t time = pack_time(random() % 2, 0, random() % 4);
        entries.push_back(make_entry(name.c_str(), i, 0, date, time));
    }
    for (char key : {'F', 'D'}) {
        options.sort_key = key;
        std::vector<std::string> first_result;
        for (int round = 0; round < 2; ++round) {
            std::shuffle(entries.begin(), entries.end(), random);
            set_entries(entries);
            sort_entries(options, &catalog);
            std::vector<std::string> result;
            for (int i = 0; i < 2000; ++i) {
                if (i > 0) {
                    const DirEntry& a = catalog.entries[i - 1];
                    const DirEntry& b = catalog.entries[i];
                    if (key == 'F') {
                        // std::string compares bytes as unsigned values.
                        ASSERT_LE(name_key(a), name_key(b)) << i;
                    } else {
                        ASSERT_GE(date_key(a), date_key(b)) << i;
                        if (date_key(a) == date_key(b)) {
                            ASSERT_LE(name_key(a), name_key(b)) << i;
                        }
                    }
                }
                // The size is left out, since entries equal in both name and stamp may come in
                // either order. Under 'F' the neighbour check sees names only, so this text is
                // what shows that equal names fall in the same date order each round.
                result.push_back(name_key(catalog.entries[i]) + date_key(catalog.entries[i]));
            }
            if (round == 0) {
                first_result = result;
            } else {
                EXPECT_EQ(first_result, result) << key;
            }
        }
    }
}

}  // namespace
