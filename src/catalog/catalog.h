#pragma once
// The directory catalogue: the scan of a directory and the listing order.

#include <string>

#include "core/records.h"
#include "platform/filesys.h"
#include "text/name_set.h"

/// The code of a scan that met more entries than the limit in force (not
/// an operating-system code).
constexpr USHORT TABLE_FULL = 1000;

/// Reads the entries that catalog->real_filespec matches, searched over
/// `files` and filtered as `options` say, into *catalog, completing its
/// filespec and noting the volume searched; room for the whole table is
/// made before the first search. The first search starts in `held` where
/// given (the directory of the filespec), not walking there. 0, the code of
/// the search that failed, or TABLE_FULL past the limit in force.
USHORT read_directory(FileSystem& files, const RunOptions& options, Catalog* catalog,
                      const HeldDirectory* held = nullptr);

/// Adds the entries that `filespec` (never completed) matches to *catalog,
/// each real name once: the names in `stored` are passed over, and the
/// names stored go into it. Only what a pattern brings counts toward the
/// limit: a name without wildcards was given by the user, entry by entry.
/// The search is made in `held` where given, the directory of the
/// filespec: then only the filespec's last segment is read, and it may be
/// given alone. 0, the code of the search that failed, or TABLE_FULL.
USHORT add_matches(FileSystem& files, const RunOptions& options, const RealText& filespec,
                   NameSet* stored, Catalog* catalog, const HeldDirectory* held = nullptr);

/// Splits a found name into entry->name and entry->ext, space-filled: at
/// most its first 12 characters are read, and each '.' moves to the extension.
void split_name(const char* found_name, DirEntry* entry);

/// Sorts catalog->entries in place by options.sort_key.
void sort_entries(const RunOptions& options, Catalog* catalog);
