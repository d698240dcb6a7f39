/*
 * Defines the run's shared records and their reset.
 */
#include "core/records.h"

RunOptions options;
Catalog catalog;

void reset_run_records() {
    // Saved first, because assigning Catalog{} nulls the pointer.
    DirEntry* table = catalog.entries;
    options = RunOptions{};
    catalog = Catalog{};
    catalog.entries = table;
}
