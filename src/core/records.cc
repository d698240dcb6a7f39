#include "core/records.h"

#include <cstring>

RunOptions options;
Catalog catalog;

void reset_run_records() {
    DirEntry* table = catalog.entries;
    options = RunOptions{};
    catalog = Catalog{};
    catalog.entries = table;
}

void append_to_filespec(Catalog& catalog, const char* tail) {
    std::strcat(catalog.filespec, tail);
    const RealText typed = typed_ascii(tail);
    catalog.real_filespec.insert(catalog.real_filespec.end(), typed.begin(), typed.end());
}
