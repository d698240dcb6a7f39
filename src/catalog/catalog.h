#pragma once
// The directory catalogue: the scan of one directory and the listing order.

#include "core/records.h"

/// Reads the entries that match catalog.filespec into the catalogue,
/// completing the filespec; ends the program through report_os_error on a
/// failing search or a 2001st entry.
void scan_directory();

/// Sorts catalog.entries in place by options.sort_key.
void sort_entries();
