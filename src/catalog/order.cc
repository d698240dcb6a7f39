// The listing order: by name and extension, or newest first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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

// The 8 bytes of a name field read as big_endian reads them, in one load.
std::uint64_t big_endian_name(const char* bytes) {
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(value);
#else
    return big_endian(bytes, sizeof value);
#endif
}

// The name, then the extension, compared as unsigned bytes, as memcmp
// would (spaces sort below digits and letters, and bytes from 0x80 come
// after ASCII), but without a call for each of the thousands of
// comparisons a sort makes: each as one number.
int compare_names(const DirEntry& a, const DirEntry& b) {
    const std::uint64_t name_a = big_endian_name(a.name);
    const std::uint64_t name_b = big_endian_name(b.name);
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

// `a` and `b` compared as unsigned bytes, a text before the longer ones
// that begin with it.
int compare_bytes(const char* a, std::size_t a_length, const char* b, std::size_t b_length) {
    const int order = std::memcmp(a, b, std::min(a_length, b_length));
    if (order != 0) return order < 0 ? -1 : 1;
    if (a_length != b_length) return a_length < b_length ? -1 : 1;
    return 0;
}

// Whole names: the base, then the extension, as the 8.3 fields compare
// (AB before AB.ZIP before ABC.BAT).
int compare_whole_names(const std::string& names, const DirEntry& a, const DirEntry& b) {
    const char* name_a = names.data() + a.name_at;
    const char* name_b = names.data() + b.name_at;
    const int base = compare_bytes(name_a, a.base_length, name_b, b.base_length);
    if (base != 0) return base;
    const std::size_t ext_a = a.base_length + (a.base_length < a.name_length ? 1u : 0u);
    const std::size_t ext_b = b.base_length + (b.base_length < b.name_length ? 1u : 0u);
    return compare_bytes(name_a + ext_a, a.name_length - ext_a, name_b + ext_b,
                         b.name_length - ext_b);
}

struct ByWholeName {
    const std::string& names;
    bool operator()(const DirEntry& a, const DirEntry& b) const {
        const int order = compare_whole_names(names, a, b);
        if (order != 0) return order < 0;
        return stamp(a) > stamp(b);
    }
};

struct NewestThenWholeName {
    const std::string& names;
    bool operator()(const DirEntry& a, const DirEntry& b) const {
        if (stamp(a) != stamp(b)) return stamp(a) > stamp(b);
        return compare_whole_names(names, a, b) < 0;
    }
};

}  // namespace

void sort_entries(const RunOptions& options, Catalog* catalog) {
    if (catalog->entries.size() < 2) return;
    const auto first = catalog->entries.begin();
    const auto last = catalog->entries.end();
    if (options.long_names && options.sort_key == 'D')
        std::sort(first, last, NewestThenWholeName{catalog->names});
    else if (options.long_names)
        std::sort(first, last, ByWholeName{catalog->names});
    else if (options.sort_key == 'D')
        std::sort(first, last, Newest{});
    else
        std::sort(first, last, ByName{});
}
