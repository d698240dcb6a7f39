#pragma once
// How a path begins: a drive, a network share, the root of the current
// drive, or nothing. The resolver, the search and each platform's drives
// read a path's start by this one rule.

#include <cstddef>

#include "text/ascii.h"
#include "text/real_text.h"

struct PathRoot {
    enum class Kind {
        relative,        // "dir\name": from the current directory of the current drive
        drive_relative,  // "C:dir": from the current directory of drive C:
        drive,           // "C:\dir": from the root of drive C:
        current_root,    // "\dir": from the root of the current drive
        network,         // "\\server\share\dir"
    };
    Kind kind = Kind::relative;
    char letter = '\0';      // the drive's letter as written
    std::size_t length = 0;  // the characters the root takes, its separators included
    // A network name: the separators its root holds, up to the fourth (the
    // one after the share); fewer where the path ends before it.
    int separators = 0;
};

/// The root at the start of a path of `size` characters, whose i-th
/// character as typed is `typed(i)` ('\0' for one that stands for itself
/// alone, which is never a separator, a drive letter or a colon).
template <class Typed>
PathRoot path_root(std::size_t size, Typed typed) {
    const auto separator = [&](std::size_t i) {
        const char c = typed(i);
        return c == '\\' || c == '/';
    };
    PathRoot root;
    if (size >= 2 && separator(0) && separator(1)) {
        root.kind = PathRoot::Kind::network;
        while (root.length < size && root.separators < 4) {
            if (separator(root.length)) ++root.separators;
            ++root.length;
        }
    } else if (size >= 2 && is_ascii_letter(typed(0)) && typed(1) == ':') {
        root.letter = typed(0);
        const bool absolute = size >= 3 && separator(2);
        root.kind = absolute ? PathRoot::Kind::drive : PathRoot::Kind::drive_relative;
        root.length = absolute ? 3 : 2;
    } else if (size >= 1 && separator(0)) {
        root.kind = PathRoot::Kind::current_root;
        root.length = 1;
    }
    return root;
}

/// The root of `path`, whose exact characters are none of its parts.
PathRoot path_root(const RealText& path);

/// The drive number of a drive letter in either case: 1 for A, 2 for B ...
constexpr unsigned drive_of_letter(char letter) {
    return static_cast<unsigned>(upper_ascii(letter) - 'A' + 1);
}
