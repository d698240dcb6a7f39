/*
 * Keeps a catalogue's path in two forms, shown bytes and real text, and splits names at their last
 * dot.
 */
#include "core/records.h"

#include <algorithm>
#include <cstring>

#include "text/ascii.h"

void set_filespec(Catalog& catalog, const std::string& shown, const RealText& real) {
    const std::size_t n = std::min(shown.size(), sizeof catalog.filespec - 1);
    std::memcpy(catalog.filespec, shown.data(), n);
    catalog.filespec[n] = '\0';
    catalog.real_filespec = real;
    catalog.drive_number = drive_number(catalog.filespec);
}

std::uint16_t drive_number(const char* filespec) {
    // 'A' is 65, so "c:\x" gives 67 - 64 = 3.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(upper_ascii(filespec[0])) - 64);
}

std::size_t base_length(const char* name, std::size_t length) {
    // Searching from the end makes "a.tar.gz" give 5; stopping at i = 2 leaves a leading dot
    // unexamined.
    for (std::size_t i = length; i > 1; --i)
        if (name[i - 1] == '.') return i - 1;
    return length;
}

void append_to_filespec(Catalog& catalog, const char* tail) {
    std::strcat(catalog.filespec, tail);
    const RealText typed = typed_ascii(tail);
    // The drive number stays as set_filespec left it.
    catalog.real_filespec.insert(catalog.real_filespec.end(), typed.begin(), typed.end());
}
