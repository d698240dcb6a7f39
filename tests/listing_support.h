#pragma once
// Fixtures for the listing: a catalogue filled by hand, a disk that answers
// the two file-system queries, and readable expected rows.

#include <cstring>
#include <string>
#include <vector>

#include "core/records.h"
#include "doubles/memory_disk.h"
#include "platform/filesys.h"
#include "platform/os2types.h"
#include "support.h"

/// A directory entry from an 8.3 name ("SETUP.EXE", "NOTES").
inline DirEntry make_entry(const char* name83, std::uint64_t size, std::uint32_t attributes,
                           std::uint16_t date, std::uint16_t time) {
    DirEntry e;
    std::memset(e.name, ' ', sizeof e.name + sizeof e.ext);
    const char* dot = std::strchr(name83, '.');
    const size_t base = dot ? static_cast<size_t>(dot - name83) : std::strlen(name83);
    std::memcpy(e.name, name83, base);
    if (dot) std::memcpy(e.ext, dot + 1, std::strlen(dot + 1));
    e.file_size = size;
    e.attributes = attributes;
    e.write_date = date;
    e.write_time = time;
    return e;
}

/// One row of the screen as it should read (UTF-8) and its colours.
struct Row {
    std::string text;
    std::string colors;  // runs, as for colors()
};

/// The run state of RunStateTest, an in-memory disk labelled WORK, and a catalogue of the caller's
/// entries: filespec C:\PROJ\*.*, drive C:.
class ListingFixture : public RunStateTest {
protected:
    explicit ListingFixture(USHORT rows = 25);

    /// Puts `entries` in the table; the totals are the caller's to set.
    void set_entries(const std::vector<DirEntry>& entries);
    /// The catalogue of the examples: BACKUP.ZIP, MAKE.CMD, NOTES, REPORT.TXT,
    /// SETUP.EXE and the directory SRC, with their totals.
    void set_example_catalogue();
    /// Row `row` of `shown` as UTF-8.
    static std::string text_of(const MemoryScreen& shown, int row);
    /// Checks rows first, first + 1 ... of `shown` against `rows`.
    static void expect_rows(const MemoryScreen& shown, int first, const std::vector<Row>& rows);

    MemoryDisk disk;
    FileSystem files{disk, code_page_437()};
};
