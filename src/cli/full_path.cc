// The full-path service: a filespec made absolute against the current drive
// and directory. Nothing but current directories is looked up. It works on
// the real text, so that a '?' standing for a character code page 437 lacks
// stays that character; the code-page form of the result is the filespec.
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/records.h"
#include "platform/filesys.h"
#include "text/real_text.h"

namespace {

bool is_typed(const RealText& text, std::size_t at, char shown) {
    return at < text.size() && !text[at].exact && text[at].shown == shown;
}
bool is_separator_at(const RealText& text, std::size_t at) {
    return at < text.size() && is_path_separator(text[at]);
}
bool is_letter_at(const RealText& text, std::size_t at) {
    if (at >= text.size() || text[at].exact) return false;
    const char c = text[at].shown;
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The separator the result is written with.
const RealChar& separator() {
    static const RealChar kSeparator = typed_text_of("\\")[0];
    return kSeparator;
}
char drive_letter(USHORT drive) { return static_cast<char>('A' + drive - 1); }
// The root of `drive`, such as C:\.
RealText drive_root(USHORT drive) { return typed_text_of({drive_letter(drive), ':', '\\'}); }

USHORT current_drive() {
    USHORT drive = 0;
    ULONG map = 0;
    DosQCurDisk(&drive, &map);
    return drive;
}

// The current directory of `drive` as its real segments below the root.
bool current_segments(USHORT drive, std::vector<RealText>* segments) {
    std::vector<char> buf(FULL_PATH_CAPACITY);
    USHORT length = static_cast<USHORT>(buf.size());
    USHORT rc = DosQCurDir(drive, buf.data(), &length);
    if (rc == ERROR_BUFFER_OVERFLOW && length > buf.size()) {
        buf.resize(length);
        rc = DosQCurDir(drive, buf.data(), &length);
    }
    if (rc != NO_ERROR) return false;
    segments->clear();
    if (buf[0] == '\0') return true;  // the root
    *segments = path_segments(current_dir_behind(drive, buf.data()));
    return true;
}

bool is_dot_segment(const RealText& segment, std::size_t dots) {
    if (segment.size() != dots) return false;
    for (std::size_t i = 0; i < dots; ++i)
        if (!is_typed(segment, i, '.')) return false;
    return true;
}

}  // namespace

bool resolve_full_path(char* destination, const RealText& source, std::size_t capacity) {
    RealText root;  // everything up to and including the root separator
    std::vector<RealText> segments;
    std::size_t rest = 0;

    if (is_separator_at(source, 0) && is_separator_at(source, 1)) {
        // A network name: its root is the fourth separator.
        int separators = 0;
        while (rest < source.size() && separators < 4) {
            if (is_separator_at(source, rest)) {
                root.push_back(separator());
                ++separators;
            } else {
                root.push_back(source[rest]);
            }
            ++rest;
        }
        // A source that stops short of the fourth separator gets one at its
        // end, unless it already ends in its third: that is a root, and must
        // stay itself when resolved again.
        if (separators == 2 || (separators == 3 && !is_separator_at(root, root.size() - 1)))
            root.push_back(separator());
    } else if (is_letter_at(source, 0) && is_typed(source, 1, ':') && is_separator_at(source, 2)) {
        root = {source[0], source[1], separator()};
        rest = 3;
    } else if (is_separator_at(source, 0)) {
        root = drive_root(current_drive());
        rest = 1;
    } else {
        USHORT drive = current_drive();
        if (is_letter_at(source, 0) && is_typed(source, 1, ':')) {
            drive = static_cast<USHORT>((source[0].shown | 0x20) - 'a' + 1);
            rest = 2;
        }
        if (!current_segments(drive, &segments)) return false;
        root = drive_root(drive);
    }

    // Segment by segment; an empty one (between repeated separators) is kept.
    if (rest < source.size()) {
        for (;;) {
            RealText segment;
            while (rest < source.size() && !is_separator_at(source, rest))
                segment.push_back(source[rest++]);
            if (is_dot_segment(segment, 2)) {
                if (segments.empty()) return false;
                segments.pop_back();
            } else if (!is_dot_segment(segment, 1)) {
                segments.push_back(std::move(segment));
            }
            if (rest == source.size()) break;
            ++rest;
            if (rest == source.size()) {
                segments.emplace_back();  // the trailing separator, dropped below
                break;
            }
        }
    }

    RealText result = root;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) result.push_back(separator());
        result.insert(result.end(), segments[i].begin(), segments[i].end());
    }
    // Separators at the end (even repeated) are dropped down to the root: only
    // a root ends in '\\', and the scan adds "*.*" to nothing else.
    while (result.size() > root.size() && is_path_separator(result.back())) result.pop_back();
    if (result.size() + 1 > capacity) return false;
    const std::string shown = shown_form(result);
    std::memcpy(destination, shown.c_str(), shown.size() + 1);
    keep_resolved_path(result);
    return true;
}

bool resolve_full_path(char* destination, const char* source, std::size_t capacity) {
    return resolve_full_path(destination, typed_text_of(source), capacity);
}
