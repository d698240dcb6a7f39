// The framed listing: header, rules, one cell per entry in 1, 2, 4 or 6
// columns, the fill of a partial last row, then the summary.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/records.h"
#include "display/display.h"
#include "platform/filesys.h"

namespace {

// Indexed by the column count; only 1, 2, 4 and 6 occur. One column's rules
// are a character longer than its rows.
constexpr std::uint16_t column_width[7] = {0, 45, 39, 0, 19, 0, 12};

constexpr char kRule = '\xC4';
constexpr char kTopJunction[] = "\xC2";
constexpr char kBottomJunction[] = "\xC1";
constexpr char kSeparator[] = "\xB3";

// The cells are formatted by hand, as printf would format them ("%7lu",
// "%02u", "%-8.8s"): thousands of cells a listing make printf the largest
// cost of a run with no terminal.

// `value` in decimal, right-aligned in `width` places filled with `fill`
// (wider when it needs more); returns the end.
char* put_decimal(char* at, std::uint64_t value, int width, char fill) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i) *at++ = fill;
    while (n > 0) *at++ = digits[--n];
    return at;
}

// `field` left-aligned in `width` places, cut at `width` or at a NUL.
char* put_field(char* at, const char* field, int width) {
    int i = 0;
    for (; i < width && field[i] != '\0'; ++i) *at++ = field[i];
    for (; i < width; ++i) *at++ = ' ';
    return at;
}

// The colour of a name whose extension is `ext` (3 bytes, space-filled;
// whole names give theirs so, and one of another length matches none).
Color name_color(const char* ext, std::uint32_t attributes) {
    Color color = Color::bright_white;
    if (std::memcmp(ext, "EXE", 3) == 0 || std::memcmp(ext, "COM", 3) == 0) color = Color::cyan;
    if (std::memcmp(ext, "ARC", 3) == 0 || std::memcmp(ext, "ZIP", 3) == 0) color = Color::yellow;
    if (std::memcmp(ext, "BAT", 3) == 0 || std::memcmp(ext, "CMD", 3) == 0) color = Color::red;
    if (attributes & (ATTR_READONLY | ATTR_HIDDEN | ATTR_SYSTEM)) color = Color::green;
    if (attributes & ATTR_DIRECTORY) color = Color::light_magenta;
    return color;
}

// How the rows of a listing are laid out: the design's cells, or cells that
// widen to the longest whole name within the screen's width.
struct Layout {
    std::uint8_t columns;
    std::size_t cell;  // a cell's width, and a rule segment's (one column: one more)
    bool long_names;
    std::size_t name_field;  // long names: the name's width in its cell
};

// What a cell holds besides its name, with long names: a space, then the
// size, and in two columns the date and the time.
std::size_t cell_beyond_name(std::uint8_t columns) {
    return columns == 6 ? 0 : columns == 4 ? 8 : 28;
}

Layout layout_of(Console& console, const RunOptions& options, const Catalog& catalog) {
    Layout layout{options.columns, column_width[options.columns], options.long_names, 0};
    if (!options.long_names) return layout;
    std::size_t longest = 0;
    for (const DirEntry& e : catalog.entries)
        if (options.newest_only != 'N' || e.write_date == catalog.newest_date)
            longest = std::max<std::size_t>(longest, e.name_length);
    const std::size_t width = console.columns();
    if (options.columns == 1) {
        // The row: the name, a space, 32 characters of size, date, time and
        // letters; the rule one more. Plain text has no edge to keep to.
        std::size_t field = std::max<std::size_t>(12, longest);
        if (!console.writes_plain_text() && width >= 34)
            field = std::min(field, std::max<std::size_t>(12, width - 34));
        layout.name_field = field;
        layout.cell = field + 34;
        return layout;
    }
    const std::size_t design = column_width[options.columns];
    const std::size_t beyond = cell_beyond_name(options.columns);
    const std::size_t gaps = options.columns - 1u;
    const std::size_t most = width > gaps ? (width - gaps) / options.columns : 0;
    layout.cell = std::max(design, std::min(longest + beyond, std::max(design, most)));
    layout.name_field = layout.cell - beyond;
    return layout;
}

void write_rule(Console& console, int columns, const char* rule_segment, const char* junction) {
    console.write_text(rule_segment);
    for (int i = 1; i < columns; ++i) {
        console.write_text(junction);
        console.write_text(rule_segment);
    }
}

void write_header(Console& console, FileSystem& files, const RunOptions& options,
                  const Catalog& catalog, const char* rule_segment) {
    FSINFO info;
    std::memset(info.szVolLabel, 0, sizeof info.szVolLabel);  // a failed query: no label
    DosQFSInfo(files, catalog.drive_number, catalog.volume, FSIL_VOLSER, &info, sizeof info);
    info.szVolLabel[sizeof info.szVolLabel - 1] = '\0';

    char text[FILESPEC_CAPACITY + 16];
    console.set_text_color(Color::light_cyan);
    std::snprintf(text, sizeof text, "\nVol: %s   ", info.szVolLabel);
    console.write_text(text);
    std::snprintf(text, sizeof text, "Filespec: %s\n", catalog.filespec);
    console.write_text(text);
    console.set_text_color(Color::white);
    write_rule(console, options.columns, rule_segment, kTopJunction);
    console.write_text("\n");
}

void write_size_cell(Console& console, char size_unit, const DirEntry& e) {
    if (e.attributes & ATTR_DIRECTORY) {
        console.write_text("  <dir>");  // in the name colour
        return;
    }
    char text[32];
    const std::uint64_t size = e.file_size;
    console.set_text_color(Color::yellow);
    if (size_unit == 'B' && size <= 9999999) {
        *put_decimal(text, size, 7, ' ') = '\0';
    } else {
        // Every cell keeps its seven characters, so that the row never passes
        // 79 and the pause counts what the screen shows: the smallest unit
        // whose count, rounded up, has at most six digits.
        static const char kUnits[] = "KMGTPE";
        std::uint64_t unit = 1024;
        int letter = 0;
        std::uint64_t count = size / unit + (size % unit != 0 ? 1 : 0);
        while (count > 999999 && kUnits[letter + 1] != '\0') {
            unit *= 1024;
            ++letter;
            count = size / unit + (size % unit != 0 ? 1 : 0);
        }
        char* end = put_decimal(text, count, 6, ' ');
        *end++ = kUnits[letter];
        *end = '\0';
    }
    console.write_text(text);
}

void write_date_and_time(Console& console, const DirEntry& e) {
    char text[32];
    console.set_text_color(Color::red);  // " %02u/%02u/%04u": month, day, year
    char* at = text;
    *at++ = ' ';
    at = put_decimal(at, date_month(e.write_date), 2, '0');
    *at++ = '/';
    at = put_decimal(at, date_day(e.write_date), 2, '0');
    *at++ = '/';
    *put_decimal(at, date_year(e.write_date), 4, '0') = '\0';
    console.write_text(text);
    console.set_text_color(Color::green);  // " %02u:%02u:%02u": hours, minutes, seconds
    at = text;
    *at++ = ' ';
    at = put_decimal(at, time_hours(e.write_time), 2, '0');
    *at++ = ':';
    at = put_decimal(at, time_minutes(e.write_time), 2, '0');
    *at++ = ':';
    *put_decimal(at, 2 * time_twosecs(e.write_time), 2, '0') = '\0';
    console.write_text(text);
}

void write_attribute_cell(Console& console, const DirEntry& e) {
    char text[] = " ----";
    if (e.attributes & ATTR_READONLY) text[1] = 'R';
    if (e.attributes & ATTR_HIDDEN) text[2] = 'H';
    if (e.attributes & ATTR_SYSTEM) text[3] = 'S';
    if (e.attributes & ATTR_ARCHIVE) text[4] = 'A';
    console.set_text_color(Color::magenta);
    console.write_text(text);
}

// One entry's cells, then the separator or the row end. No colour is put
// back before the row end: a pause shows its prompt in the last cell's colour.
void write_entry(Console& console, const RunOptions& options, const Layout& layout,
                 const Catalog& catalog, const DirEntry& e) {
    if (layout.long_names) {
        // The whole name in its field, its first characters and '~' where it
        // is longer; a space before what follows it.
        const char* name = catalog.names.data() + e.name_at;
        const std::size_t ext_at = e.base_length + 1u;
        char ext[3] = {' ', ' ', ' '};
        if (e.name_length >= ext_at && e.name_length - ext_at <= 3)
            std::memcpy(ext, name + ext_at, e.name_length - ext_at);
        console.set_text_color(name_color(ext, e.attributes));
        // The field is never wider than the longest name (255 bytes) or the design's cell.
        char text[260];
        const std::size_t field = std::min<std::size_t>(layout.name_field, 256);
        const std::size_t shown = std::min<std::size_t>(e.name_length, field);
        std::memcpy(text, name, shown);
        if (e.name_length > field && field > 0) text[field - 1] = '~';
        std::memset(text + shown, ' ', field - shown);
        std::size_t end = field;
        if (options.columns != 6) text[end++] = ' ';
        text[end] = '\0';
        console.write_text(text);
    } else {
        char text[16];
        console.set_text_color(name_color(e.ext, e.attributes));
        // "%-8.8s %-3.3s": name and ext have no terminator, so the widths stop them.
        char* at = put_field(text, e.name, 8);
        *at++ = ' ';
        *put_field(at, e.ext, 3) = '\0';
        console.write_text(text);
    }
    if (options.columns != 6) write_size_cell(console, options.size_unit, e);
    console.set_text_color(Color::white);
    if (options.columns <= 2) write_date_and_time(console, e);
    if (options.columns == 1) write_attribute_cell(console, e);

    if (console.current_column() == options.columns) {
        console.end_row(true);
    } else {
        console.next_column();
        console.set_text_color(Color::white);
        console.write_text(kSeparator);
    }
}

}  // namespace

void show_listing(Console& console, FileSystem& files, const RunOptions& options,
                  const Catalog& catalog, bool after_other_output) {
    console.begin_listing(after_other_output);
    const Layout layout = layout_of(console, options, catalog);
    const std::string rule_segment(layout.cell, kRule);
    const std::string blank_cell(layout.cell, ' ');

    // Room on a screen kept in memory: the empty line, the header, a row
    // for every `columns` entries, the rules and the summary.
    console.expect_rows(6u + (std::size_t{catalog.entry_count()} + options.columns - 1u) /
                                 options.columns);
    write_header(console, files, options, catalog, rule_segment.c_str());

    for (const DirEntry& e : catalog.entries) {
        if (options.newest_only == 'N' && e.write_date != catalog.newest_date) continue;
        write_entry(console, options, layout, catalog, e);
    }

    console.set_text_color(Color::white);
    if (console.current_column() != 1) {
        // The missing columns but the last get a blank cell and a separator.
        while (console.current_column() < options.columns) {
            console.write_text(blank_cell.c_str());
            console.write_text(kSeparator);
            console.next_column();
        }
        console.end_row(true);
    }
    write_rule(console, options.columns, rule_segment.c_str(), kBottomJunction);
    console.end_row(true);

    show_summary(console, files, catalog);
}

void show_message(Console& console, const char* text, bool set_off) {
    console.continue_output();
    if (set_off) console.end_row(true);
    console.set_text_color(Color::white);
    console.write_text(text);
    console.end_row(false);
}
