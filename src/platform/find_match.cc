#include "platform/find_match.h"

#include <cstring>

#include "platform/cp437.h"

namespace {

// Matches the first `length` characters of `pattern` against all of `name`.
bool glob(const char* pattern, size_t length, const char* name) {
    size_t p = 0;
    const char* n = name;
    size_t star = length;  // position after the last '*' seen, none yet
    const char* star_name = nullptr;
    while (*n) {
        if (p < length && pattern[p] == '*') {
            star = ++p;
            star_name = n;
        } else if (p < length && (pattern[p] == '?' || upper_ascii(pattern[p]) == upper_ascii(*n))) {
            ++p;
            ++n;
        } else if (star_name) {
            // Let the last '*' take one more character and try again.
            p = star;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < length && pattern[p] == '*') ++p;
    return p == length;
}

}  // namespace

bool pattern_matches(const char* pattern, const char* name) {
    const size_t length = std::strlen(pattern);
    if (glob(pattern, length, name)) return true;
    // "README.*" also finds README, and "*.*" every name.
    return length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' &&
           std::strchr(name, '.') == nullptr && glob(pattern, length - 2, name);
}

bool attributes_match(USHORT attributes, USHORT mask) {
    constexpr USHORT kSpecial = 0x02 | 0x04 | 0x10;  // hidden, system, directory
    return (attributes & kSpecial & ~mask) == 0;
}
