#pragma once
// The records of one run: what the user asked for, and what a scan found.
// The run reads its options once and hands them down; each scan builds a
// catalogue that the listing then reads.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os2types.h"
#include "text/real_text.h"

/// The entries a listing holds unless --limit says otherwise.
constexpr std::uint32_t MAX_ENTRIES = 2000;

struct RunOptions {
    char size_unit = 'B';                     // 'B' bytes, 'K' kilobytes
    char show_filter = 'B';                   // 'B' both, 'F' files only, 'S' subdirectories only
    std::uint8_t columns = 4;                 // 1, 2, 4 or 6
    char newest_only = ' ';                   // ' ' all entries, 'N' newest date only
    char sort_key = 'F';                      // 'F' by name, 'D' by date, newest first
    std::uint32_t entry_limit = MAX_ENTRIES;  // --limit: the entries a listing holds; 0: no limit
    bool long_names = false;                  // --long-names: names whole, not in 8.3 cells
};

#pragma pack(push, 1)
struct DirEntry {
    char name[8];  // base name, space-filled, no terminator
    char ext[3];   // extension, space-filled; name and ext form one 11-byte key
    std::uint64_t file_size;
    std::uint32_t attributes;  // upper 16 bits always zero
    std::uint16_t write_date;  // packed: day 0-4, month 5-8, years since 1980 9-15
    std::uint16_t write_time;  // packed: two-second count 0-4, minutes 5-10, hours 11-15
    // With long names: the whole name, in Catalog::names from name_at on.
    std::uint32_t name_at;
    std::uint8_t name_length;
    std::uint8_t base_length;  // the bytes before the extension's dot; all where it has none
};
#pragma pack(pop)
static_assert(sizeof(DirEntry) == 33, "DirEntry must be 33 packed bytes");

// Attribute bits, in the low byte of DirEntry::attributes.
constexpr std::uint32_t ATTR_READONLY = FILE_READONLY;
constexpr std::uint32_t ATTR_HIDDEN = FILE_HIDDEN;
constexpr std::uint32_t ATTR_SYSTEM = FILE_SYSTEM;
constexpr std::uint32_t ATTR_DIRECTORY = FILE_DIRECTORY;
constexpr std::uint32_t ATTR_ARCHIVE = FILE_ARCHIVED;

/// A full path of at most 259 characters and its terminating zero.
constexpr std::size_t FULL_PATH_CAPACITY = 260;
/// The filespec's buffer: a full path and the "\*.*" that the scan may append.
constexpr std::size_t FILESPEC_CAPACITY = FULL_PATH_CAPACITY + 4;

/// A sum of sizes, wide enough that MAX_ENTRIES sizes of 2^64 - 1 bytes
/// each never wrap it.
__extension__ typedef unsigned __int128 ByteTotal;

struct Catalog {
    char filespec[FILESPEC_CAPACITY] = {};  // in the code page in force, as the header shows it
    RealText real_filespec;                 // the same path with the real text behind it, searched
    std::uint16_t drive_number = 0;         // 1 = A, 2 = B, 3 = C ...
    // The volume of the directory the scan read, where the label and the
    // free space are asked (empty: the drive's).
    std::string volume;
    // The stored entries, in the order of the search until they are sorted;
    // room for the whole table is made before the first is read.
    std::vector<DirEntry> entries;
    std::string names;  // with long names: the entries' whole names, one after another
    // Of the entries, those that names without wildcards brought to a
    // gathered listing: the user named each, and no limit bounds them.
    std::uint32_t named_entries = 0;
    ByteTotal total_size = 0;       // over stored entries that are not directories
    ByteTotal total_alloc = 0;      // likewise, allocated bytes
    std::uint16_t newest_date = 0;  // kept only under option N
    char newest_key[9] = {};        // "%04u%02u%02u" of newest_date, NUL-terminated
    DirEntry current_entry = {};    // the scan's work record

    std::uint32_t entry_count() const { return static_cast<std::uint32_t>(entries.size()); }
};

/// Sets the filespec to `shown` (in the code page; cut to what the buffer
/// holds) and `real`, the path searched, and the drive number from its
/// first character.
void set_filespec(Catalog& catalog, const std::string& shown, const RealText& real);

/// The drive number of a full filespec: its first character, upper-cased, less 64.
std::uint16_t drive_number(const char* filespec);

/// The length of the base of a whole name: the bytes before its last dot,
/// all where it has no dot or its only dot comes first (".bashrc").
std::size_t base_length(const char* name, std::size_t length);

/// Appends the ASCII `tail` ("*.*" or "\\*.*") to the filespec in both its forms.
void append_to_filespec(Catalog& catalog, const char* tail);

// Packed date and time, decoded.
constexpr unsigned date_year(std::uint16_t d) { return (d >> 9) + 1980u; }
constexpr unsigned date_month(std::uint16_t d) { return (d & 0x1E0u) >> 5; }
constexpr unsigned date_day(std::uint16_t d) { return d & 0x1Fu; }
constexpr unsigned time_hours(std::uint16_t t) { return t >> 11; }
constexpr unsigned time_minutes(std::uint16_t t) { return (t & 0x7E0u) >> 5; }
constexpr unsigned time_twosecs(std::uint16_t t) { return t & 0x1Fu; }
