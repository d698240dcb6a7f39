// The summary line under the listing, with its figures grouped by commas.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "core/records.h"
#include "display/display.h"
#include "platform/filesys.h"

namespace {

// 18,446,744,073,709,551,615 and its terminator.
char grouped[27];

std::uint64_t free_bytes;

void write_figure(const char* format, std::uint64_t value) {
    char text[sizeof grouped + 16];
    std::snprintf(text, sizeof text, format, format_thousands(value));
    write_text(text);
}

}  // namespace

const char* format_thousands(std::uint64_t value) {
    std::snprintf(grouped, sizeof grouped, "%" PRIu64, value);
    // Commas from the right, so that an insertion never moves a place still to come.
    std::size_t n = std::strlen(grouped);
    for (std::size_t i = 3; i < n; i += 3) {
        char* at = grouped + n - i;
        std::memmove(at + 1, at, std::strlen(at) + 1);
        *at = ',';
    }
    return grouped;
}

void show_summary() {
    // Zeroed, so that a query that fails shows no free space rather than noise.
    FSALLOCATE alloc{};
    DosQFSInfo(catalog.drive_number, FSIL_ALLOC, &alloc, sizeof alloc);
    // In 64 bits: today's drives have more than 4 GiB free.
    free_bytes = static_cast<std::uint64_t>(alloc.cbSector) * alloc.cSectorUnit * alloc.cUnitAvail;

    set_text_color(Color::light_cyan);
    write_figure("%s Files,  ", catalog.entry_count);
    write_figure("%s Used,  ", catalog.total_size);
    write_figure("%s Alloc,  ", catalog.total_alloc);
    write_figure("%s Free", free_bytes);
    set_text_color(Color::white);
    end_row(false);
}
