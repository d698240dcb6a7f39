// The listing order: by name and extension, or newest first.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "catalog/catalog.h"

namespace {

// The 11 bytes of name and extension, adjacent in the record, compared as
// unsigned values in one call: spaces sort below digits and letters, and
// bytes from 0x80 come after ASCII.
int compare_names(const DirEntry& a, const DirEntry& b) {
    return std::memcmp(a.name, b.name, sizeof a.name + sizeof a.ext);
}

// Date and time as one number; the packed fields already run from the year
// down to the two-second count.
std::uint32_t stamp(const DirEntry& e) {
    return static_cast<std::uint32_t>(e.write_date) << 16 | e.write_time;
}

// Function objects rather than pointers, so that std::sort inlines them.
struct ByName {
    bool operator()(const DirEntry& a, const DirEntry& b) const {
        const int order = compare_names(a, b);
        if (order != 0) return order < 0;
        return stamp(a) > stamp(b);  // only names cut short by the split can tie
    }
};

struct Newest {
    bool operator()(const DirEntry& a, const DirEntry& b) const {
        if (stamp(a) != stamp(b)) return stamp(a) > stamp(b);
        return compare_names(a, b) < 0;  // so that a tie lists the same way every time
    }
};

static_assert(offsetof(DirEntry, ext) == offsetof(DirEntry, name) + sizeof(DirEntry::name),
              "name and ext form one 11-byte key");

}  // namespace

void sort_entries() {
    if (catalog.entry_count < 2) return;
    DirEntry* const first = catalog.entries;
    DirEntry* const last = first + catalog.entry_count;
    if (options.sort_key == 'D')
        std::sort(first, last, Newest{});
    else
        std::sort(first, last, ByName{});
}
