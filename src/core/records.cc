#include "core/records.h"

#include <cstring>

RunOptions options;
Catalog catalog;

void reset_run_records() {
    options = RunOptions{};
    reset_catalog();
}

void reset_catalog() {
    DirEntry* const table = catalog.entries;
    const std::uint32_t size = catalog.table_size;
    catalog = Catalog{};
    catalog.entries = table;
    catalog.table_size = table ? size : 0;
}

void append_to_filespec(Catalog& catalog, const char* tail) {
    std::strcat(catalog.filespec, tail);
    const RealText typed = typed_ascii(tail);
    catalog.real_filespec.insert(catalog.real_filespec.end(), typed.begin(), typed.end());
}
