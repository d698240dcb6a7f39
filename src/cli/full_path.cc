// The full-path service: a filespec made absolute against the current drive
// and directory. Nothing but current directories is looked up. It works on
// the real text, so that a '?' standing for a character the code page lacks
// stays that character; the code-page form of the result is the filespec.
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/filesys.h"
#include "text/path_root.h"
#include "text/real_text.h"

namespace {

bool is_typed(const RealText& text, std::size_t at, char shown) {
    return at < text.size() && !text[at].exact && text[at].shown == shown;
}

// The separator the result is written with.
const RealChar& separator() {
    static const RealChar kSeparator{'\\', false, "\\"};
    return kSeparator;
}
char drive_letter(USHORT drive) { return static_cast<char>('A' + drive - 1); }
// The root of `drive`, such as C:\.
RealText drive_root(USHORT drive) { return typed_ascii({drive_letter(drive), ':', '\\'}); }

USHORT current_drive(FileSystem& files) {
    USHORT drive = 0;
    ULONG map = 0;
    DosQCurDisk(files, &drive, &map);
    return drive;
}

// The current directory of `drive` as its real segments below the root,
// every character exact: it is what the platform reported.
bool current_segments(FileSystem& files, USHORT drive, std::vector<RealText>* segments) {
    std::vector<std::string> names;
    if (files.query_current_dir(drive, &names) != NO_ERROR) return false;
    segments->clear();
    for (const std::string& name : names)
        segments->push_back(real_text_of(files.code_page(), name, true));
    return true;
}

// Whether the `length` characters of `text` from `at` on are `dots` typed dots.
bool is_dot_segment(const RealText& text, std::size_t at, std::size_t length, std::size_t dots) {
    if (length != dots) return false;
    for (std::size_t i = at; i < at + dots; ++i)
        if (!is_typed(text, i, '.')) return false;
    return true;
}

// The root the result starts with, for the root `start` that `source` begins
// with; the segments of a current directory it is relative to into
// *segments. False where that directory cannot be had.
bool result_root(FileSystem& files, const RealText& source, const PathRoot& start, RealText* root,
                 std::vector<RealText>* segments) {
    switch (start.kind) {
        case PathRoot::Kind::network:
            // Its root is the fourth separator; a source that stops short of
            // it gets one at its end, unless it already ends in its third:
            // that is a root, and must stay itself when resolved again.
            for (std::size_t i = 0; i < start.length; ++i)
                root->push_back(is_path_separator(source[i]) ? separator() : source[i]);
            if (start.separators == 2 ||
                (start.separators == 3 && !is_path_separator(source[start.length - 1])))
                root->push_back(separator());
            return true;
        case PathRoot::Kind::drive:
            *root = {source[0], source[1], separator()};
            return true;
        case PathRoot::Kind::current_root:
            *root = drive_root(current_drive(files));
            return true;
        case PathRoot::Kind::drive_relative:
        case PathRoot::Kind::relative: {
            const USHORT drive = start.kind == PathRoot::Kind::drive_relative
                                     ? static_cast<USHORT>(drive_of_letter(start.letter))
                                     : current_drive(files);
            *root = drive_root(drive);
            return current_segments(files, drive, segments);
        }
    }
    return false;
}

// A segment of the result: `length` characters of `text` from `at` on.
struct Piece {
    const RealText* text;
    std::size_t at, length;
};

// The segments of `source` from `at` on, taken into `segments`: "." is
// dropped, ".." takes the last one off (false above the root), and an
// empty one (between repeated separators) is kept.
bool take_segments(const RealText& source, std::size_t at, std::vector<Piece>* segments) {
    if (at >= source.size()) return true;
    for (;;) {
        std::size_t end = at;
        while (end < source.size() && !is_path_separator(source, end)) ++end;
        const std::size_t length = end - at;
        if (is_dot_segment(source, at, length, 2)) {
            if (segments->empty()) return false;
            segments->pop_back();
        } else if (!is_dot_segment(source, at, length, 1)) {
            segments->push_back(Piece{&source, at, length});
        }
        at = end;
        if (at == source.size()) return true;
        ++at;
        if (at == source.size()) {
            segments->push_back(Piece{&source, at, 0});  // the trailing separator, dropped below
            return true;
        }
    }
}

}  // namespace

bool resolve_full_path(FileSystem& files, const RealText& source, std::size_t capacity,
                       RealText* resolved) {
    const PathRoot start = path_root(source);
    RealText root;  // everything up to and including the root separator
    std::vector<RealText> current;
    if (!result_root(files, source, start, &root, &current)) return false;
    std::vector<Piece> segments;
    segments.reserve(current.size() + 8);
    for (const RealText& segment : current) segments.push_back(Piece{&segment, 0, segment.size()});
    if (!take_segments(source, start.length, &segments)) return false;

    RealText result;
    std::size_t chars = root.size() + segments.size(), bytes = root.real().size() + segments.size();
    for (const Piece& piece : segments) {
        chars += piece.length;
        bytes += piece.text->real().size();  // at most
    }
    result.reserve(chars, bytes);
    result.append(root);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) result.push_back(separator());
        result.append(*segments[i].text, segments[i].at, segments[i].length);
    }
    // Separators at the end (even repeated) are dropped down to the root: only
    // a root ends in '\\', and the scan adds "*.*" to nothing else.
    while (result.size() > root.size() && is_path_separator(result, result.size() - 1))
        result.pop_back();
    if (result.size() + 1 > capacity) return false;
    *resolved = std::move(result);
    return true;
}
