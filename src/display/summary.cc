// The summary line under the listing, with its figures grouped by commas.
#include <cstdio>

#include "core/records.h"
#include "display/display.h"
#include "platform/filesys.h"

namespace {

// format_thousands' text, which each call overwrites, as the figures are
// formatted one after the other: 2^128 - 1 (39 digits and 12 commas) and
// its terminator.
char grouped[52];

void write_figure(Console& console, const char* format, ByteTotal value) {
    char text[sizeof grouped + 16];
    std::snprintf(text, sizeof text, format, format_thousands(value));
    console.write_text(text);
}

}  // namespace

const char* format_thousands(ByteTotal value) {
    // Written from the right, a comma before every further three digits:
    // no printf conversion takes 128 bits.
    char* at = grouped + sizeof grouped - 1;
    *at = '\0';
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) *--at = ',';
        *--at = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
        ++digits;
    } while (value != 0);
    return at;
}

void show_summary(Console& console, FileSystem& files, const Catalog& catalog) {
    // Zeroed, so that a query that fails shows no free space rather than noise.
    FSALLOCATE alloc{};
    DosQFSInfo(files, catalog.drive_number, catalog.volume, FSIL_ALLOC, &alloc, sizeof alloc);
    // In 64 bits: today's drives have more than 4 GiB free.
    const std::uint64_t free_bytes =
        static_cast<std::uint64_t>(alloc.cbSector) * alloc.cSectorUnit * alloc.cUnitAvail;

    console.set_text_color(Color::light_cyan);
    write_figure(console, "%s Files,  ", catalog.entry_count());
    write_figure(console, "%s Used,  ", catalog.total_size);
    write_figure(console, "%s Alloc,  ", catalog.total_alloc);
    write_figure(console, "%s Free", free_bytes);
    console.set_text_color(Color::white);
    console.end_row(false);
}
