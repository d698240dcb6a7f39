/*
 * Gives the listing tests a known starting state and a way to check the result: the constructor
 * fixes the filespec, the drive and the disk's geometry, the setters fill the catalogue, and
 * expect_rows compares screen rows as UTF-8 text and colour runs.
 */
#include "listing_support.h"

#include "code_page_glyphs.h"
#include "text/code_page_text.h"

ListingFixture::ListingFixture(USHORT rows) : RunStateTest(80, rows) {
    std::strcpy(catalog.filespec, "C:\\PROJ\\*.*");
    catalog.drive_number = 3;
    // 12,345,344 bytes free in units of 2,048 bytes.
    disk.label = "WORK";
    disk.bytes_per_sector = 512;
    disk.sectors_per_unit = 4;
    disk.units_available = 6028;
}

void ListingFixture::set_entries(const std::vector<DirEntry>& entries) {
    catalog.entries = entries;
}

void ListingFixture::set_example_catalogue() {
    set_entries({
        make_entry("BACKUP.ZIP", 104857, ATTR_ARCHIVE, pack_date(1990, 10, 9),
                   pack_time(17, 45, 10)),
        make_entry("MAKE.CMD", 1234, 0, pack_date(1990, 6, 30), pack_time(7, 7, 14)),
        make_entry("NOTES", 0, ATTR_HIDDEN, pack_date(1991, 1, 2), pack_time(8, 0, 4)),
        make_entry("REPORT.TXT", 12345, ATTR_ARCHIVE, pack_date(1990, 3, 7), pack_time(14, 5, 32)),
        make_entry("SETUP.EXE", 40960, ATTR_READONLY | ATTR_ARCHIVE, pack_date(1990, 12, 24),
                   pack_time(23, 59, 58)),
        make_entry("SRC", 0, ATTR_DIRECTORY, pack_date(1990, 2, 11), pack_time(9, 30, 0)),
    });
    // The four file sizes add up to 159,396. In the disk's units of 2,048 bytes they take 52 + 1 +
    // 7 + 20 = 80 units, or 163,840 bytes; NOTES and SRC add nothing.
    catalog.total_size = 159396;
    catalog.total_alloc = 163840;
}

std::string ListingFixture::text_of(const MemoryScreen& shown, int row) {
    return code_page_to_utf8(code_page_437(), shown.row_text(static_cast<USHORT>(row)));
}

void ListingFixture::expect_rows(const MemoryScreen& shown, int first,
                                 const std::vector<Row>& rows) {
    // A row that differs does not stop the loop, so one run reports every wrong row.
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = first + static_cast<int>(i);
        EXPECT_EQ(rows[i].text, text_of(shown, r)) << "row " << r;
        EXPECT_EQ(colors(rows[i].colors), shown.row_colors(static_cast<USHORT>(r))) << "row " << r;
    }
}
