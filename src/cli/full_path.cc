// The full-path service: a filespec made absolute against the current drive
// and directory. Nothing but current directories is looked up.
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/records.h"
#include "platform/filesys.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char drive_letter(USHORT drive) { return static_cast<char>('A' + drive - 1); }

USHORT current_drive() {
    USHORT drive = 0;
    ULONG map = 0;
    DosQCurDisk(&drive, &map);
    return drive;
}

// The current directory of `drive` as segments below its root.
bool current_segments(USHORT drive, std::vector<std::string>* segments) {
    std::vector<char> buf(FULL_PATH_CAPACITY);
    USHORT length = static_cast<USHORT>(buf.size());
    USHORT rc = DosQCurDir(drive, buf.data(), &length);
    if (rc == ERROR_BUFFER_OVERFLOW && length > buf.size()) {
        buf.resize(length);
        rc = DosQCurDir(drive, buf.data(), &length);
    }
    if (rc != NO_ERROR) return false;
    segments->clear();
    const char* p = buf.data();
    while (*p) {
        size_t n = std::strcspn(p, "\\/");
        segments->emplace_back(p, n);
        p += n;
        if (*p) ++p;
    }
    return true;
}

}  // namespace

bool resolve_full_path(char* destination, const char* source, std::size_t capacity) {
    std::string root;  // everything up to and including the root separator
    std::vector<std::string> segments;
    const char* rest = source;

    if (is_separator(source[0]) && is_separator(source[1])) {
        // A network name: its root is the fourth separator.
        int separators = 0;
        while (*rest && separators < 4) {
            if (is_separator(*rest)) {
                root += '\\';
                ++separators;
            } else {
                root += *rest;
            }
            ++rest;
        }
        // A source that stops short of the fourth separator gets one at its
        // end, unless it already ends in its third: that is a root, and must
        // stay itself when resolved again.
        if (separators == 2 || (separators == 3 && root.back() != '\\')) root += '\\';
    } else if (is_letter(source[0]) && source[1] == ':' && is_separator(source[2])) {
        root = {source[0], ':', '\\'};
        rest = source + 3;
    } else if (is_separator(source[0])) {
        root = {drive_letter(current_drive()), ':', '\\'};
        rest = source + 1;
    } else {
        USHORT drive = current_drive();
        if (is_letter(source[0]) && source[1] == ':') {
            drive = static_cast<USHORT>((source[0] | 0x20) - 'a' + 1);
            rest = source + 2;
        }
        if (!current_segments(drive, &segments)) return false;
        root = {drive_letter(drive), ':', '\\'};
    }

    // Segment by segment; an empty one (between repeated separators) is kept.
    if (*rest) {
        for (;;) {
            size_t n = std::strcspn(rest, "\\/");
            std::string segment(rest, n);
            if (segment == "..") {
                if (segments.empty()) return false;
                segments.pop_back();
            } else if (segment != ".") {
                segments.push_back(std::move(segment));
            }
            rest += n;
            if (!*rest) break;
            ++rest;
            if (!*rest) {
                segments.emplace_back();  // the trailing separator, dropped below
                break;
            }
        }
    }

    std::string result = root;
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) result += '\\';
        result += segments[i];
    }
    // Separators at the end (even repeated) are dropped down to the root: only
    // a root ends in '\\', and the scan adds "*.*" to nothing else.
    while (result.size() > root.size() && result.back() == '\\') result.pop_back();
    if (result.size() + 1 > capacity) return false;
    std::memcpy(destination, result.c_str(), result.size() + 1);
    return true;
}
