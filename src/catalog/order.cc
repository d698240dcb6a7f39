// The listing order: by name and extension, or newest first.
#include <algorithm>

#include "catalog/catalog.h"

namespace {

typedef bool (*EntryOrder)(const DirEntry&, const DirEntry&);

// The 11 bytes of name and extension as unsigned values, so that spaces sort
// below digits and letters and bytes from 0x80 come after ASCII.
bool bytes_before(const char* a, const char* b, std::size_t n) {
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    return std::lexicographical_compare(ua, ua + n, ub, ub + n);
}

bool names_equal(const DirEntry& a, const DirEntry& b) {
    return std::equal(a.name, a.name + 8, b.name) && std::equal(a.ext, a.ext + 3, b.ext);
}

bool name_before(const DirEntry& a, const DirEntry& b) {
    if (bytes_before(a.name, b.name, 8)) return true;
    if (bytes_before(b.name, a.name, 8)) return false;
    return bytes_before(a.ext, b.ext, 3);
}

// Date and time as one number; the packed fields already run from the year
// down to the two-second count.
std::uint32_t stamp(const DirEntry& e) {
    return static_cast<std::uint32_t>(e.write_date) << 16 | e.write_time;
}

bool newer(const DirEntry& a, const DirEntry& b) {
    if (stamp(a) > stamp(b)) return true;
    if (stamp(a) < stamp(b)) return false;
    return name_before(a, b);  // so that a tie lists the same way every time
}

bool by_name(const DirEntry& a, const DirEntry& b) {
    if (!names_equal(a, b)) return name_before(a, b);
    return stamp(a) > stamp(b);  // only names cut short by the split can tie
}

}  // namespace

void sort_entries() {
    if (catalog.entry_count < 2) return;
    EntryOrder order = options.sort_key == 'D' ? newer : by_name;
    std::sort(catalog.entries, catalog.entries + catalog.entry_count, order);
}
