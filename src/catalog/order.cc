// The listing order: by name and extension, or newest first.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "catalog/catalog.h"

namespace {

// `bytes` read as one big-endian number, so that numbers compare as the
// bytes would one by one, unsigned.
std::uint64_t big_endian(const char* bytes, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

// The name, then the extension, compared as unsigned bytes, as memcmp
// would (spaces sort below digits and letters, and bytes from 0x80 come
// after ASCII), but without a call for each of the thousands of
// comparisons a sort makes: each as one number.
int compare_names(const DirEntry& a, const DirEntry& b) {
    const std::uint64_t name_a = big_endian(a.name, sizeof a.name);
    const std::uint64_t name_b = big_endian(b.name, sizeof b.name);
    if (name_a != name_b) return name_a < name_b ? -1 : 1;
    const std::uint64_t ext_a = big_endian(a.ext, sizeof a.ext);
    const std::uint64_t ext_b = big_endian(b.ext, sizeof b.ext);
    if (ext_a != ext_b) return ext_a < ext_b ? -1 : 1;
    return 0;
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

}  // namespace

void sort_entries(const RunOptions& options, Catalog* catalog) {
    if (catalog->entries.size() < 2) return;
    const auto first = catalog->entries.begin();
    const auto last = catalog->entries.end();
    if (options.sort_key == 'D')
        std::sort(first, last, Newest{});
    else
        std::sort(first, last, ByName{});
}
