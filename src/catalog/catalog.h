#pragma once
// The directory catalogue: the scan of a directory and the listing order.

#include <set>
#include <string>

#include "core/records.h"
#include "platform/filesys.h"

/// The code of a scan that met more entries than the limit in force (not
/// an operating-system code).
constexpr USHORT TABLE_FULL = 1000;

/// Obtains the entry table, if there is none yet: MAX_ENTRIES records, or
/// as many as a smaller limit in force lets through.
void obtain_table();

/// Reads the entries that match catalog.real_filespec, searched over
/// `files`, into the catalogue, completing the filespec: 0, the code of
/// the search that failed, or TABLE_FULL past the limit in force.
USHORT read_directory(FileSystem& files);

/// Adds the entries that match `filespec` (never completed) to the
/// catalogue, each real name once: the names in `stored` are passed over,
/// and the names stored go into it. 0, the code of the search that failed,
/// or TABLE_FULL.
USHORT add_matches(FileSystem& files, const RealText& filespec, std::set<std::string>* stored);

/// Splits a found name into entry->name and entry->ext, space-filled: at
/// most its first 12 characters are read, and each '.' moves to the extension.
void split_name(const char* found_name, DirEntry* entry);

/// Sorts catalog.entries in place by options.sort_key.
void sort_entries();
