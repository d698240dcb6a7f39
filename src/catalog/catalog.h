#pragma once
// The directory catalogue: the scan of one directory and the listing order.

#include "core/records.h"
#include "platform/filesys.h"

/// Reads the entries that match catalog.filespec, searched over `files`,
/// into the catalogue, completing the filespec; ends the program through
/// report_os_error on a
/// failing search or a 2001st entry.
void scan_directory(FileSystem& files);

/// Splits a found name into entry->name and entry->ext, space-filled: at
/// most its first 12 characters are read, and each '.' moves to the extension.
void split_name(const char* found_name, DirEntry* entry);

/// Sorts catalog.entries in place by options.sort_key.
void sort_entries();
