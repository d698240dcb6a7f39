#pragma once
// The records of one run: what the user asked for, and what the scan found.
// Each exists once, program-wide, for the whole run.

#include <cstddef>
#include <cstdint>

#include "platform/os2types.h"
#include "text/real_text.h"

struct RunOptions {
    char size_unit = 'B';              // 'B' bytes, 'K' kilobytes
    char show_filter = 'B';            // 'B' both, 'F' files only, 'S' subdirectories only
    std::uint8_t columns = 4;          // 1, 2, 4 or 6
    char newest_only = ' ';            // ' ' all entries, 'N' newest date only
    char sort_key = 'F';               // 'F' by name, 'D' by date, newest first
    std::uint32_t entry_limit = 2000;  // --limit: the entries a listing holds; 0: no limit
};

#pragma pack(push, 1)
struct DirEntry {
    char name[8];  // base name, space-filled, no terminator
    char ext[3];   // extension, space-filled; name and ext form one 11-byte key
    std::uint64_t file_size;
    std::uint32_t attributes;  // upper 16 bits always zero
    std::uint16_t write_date;  // packed: day 0-4, month 5-8, years since 1980 9-15
    std::uint16_t write_time;  // packed: two-second count 0-4, minutes 5-10, hours 11-15
};
#pragma pack(pop)
static_assert(sizeof(DirEntry) == 27, "DirEntry must be 27 packed bytes");

// Attribute bits, in the low byte of DirEntry::attributes.
constexpr std::uint32_t ATTR_READONLY = FILE_READONLY;
constexpr std::uint32_t ATTR_HIDDEN = FILE_HIDDEN;
constexpr std::uint32_t ATTR_SYSTEM = FILE_SYSTEM;
constexpr std::uint32_t ATTR_DIRECTORY = FILE_DIRECTORY;
constexpr std::uint32_t ATTR_ARCHIVE = FILE_ARCHIVED;

/// The entries a listing holds unless --limit says otherwise.
constexpr std::uint32_t MAX_ENTRIES = 2000;
/// A full path of at most 259 characters and its terminating zero.
constexpr std::size_t FULL_PATH_CAPACITY = 260;
/// The filespec's buffer: a full path and the "\*.*" that the scan may append.
constexpr std::size_t FILESPEC_CAPACITY = FULL_PATH_CAPACITY + 4;

/// A sum of sizes, wide enough that MAX_ENTRIES sizes of 2^64 - 1 bytes
/// each never wrap it.
__extension__ typedef unsigned __int128 ByteTotal;

struct Catalog {
    char filespec[FILESPEC_CAPACITY];  // in the code page in force, as the header shows it
    RealText real_filespec;            // the same path with the real text behind it, searched
    std::uint16_t drive_number;        // 1 = A, 2 = B, 3 = C ...
    DirEntry* entries;                 // table_size records, obtained by the scan
    std::uint32_t table_size;          // MAX_ENTRIES, or what the limit in force lets it grow to
    std::uint32_t entry_count;
    ByteTotal total_size;       // over stored entries that are not directories
    ByteTotal total_alloc;      // likewise, allocated bytes
    std::uint16_t newest_date;  // kept only under option N
    char newest_key[9];         // "%04u%02u%02u" of newest_date, NUL-terminated
    DirEntry current_entry;     // work record of the scan, then of the listing
};

extern RunOptions options;
extern Catalog catalog;

/// Appends the ASCII `tail` ("*.*" or "\\*.*") to the filespec in both its forms.
void append_to_filespec(Catalog& catalog, const char* tail);

/// Puts both records back to their values at program start (the entry
/// table is kept: it is obtained once and never released).
void reset_run_records();
/// Puts the catalogue back to its values at program start for the next
/// listing, the entry table kept.
void reset_catalog();

// Packed date and time, decoded.
constexpr unsigned date_year(std::uint16_t d) { return (d >> 9) + 1980u; }
constexpr unsigned date_month(std::uint16_t d) { return (d & 0x1E0u) >> 5; }
constexpr unsigned date_day(std::uint16_t d) { return d & 0x1Fu; }
constexpr unsigned time_hours(std::uint16_t t) { return t >> 11; }
constexpr unsigned time_minutes(std::uint16_t t) { return (t & 0x7E0u) >> 5; }
constexpr unsigned time_twosecs(std::uint16_t t) { return t & 0x1Fu; }
