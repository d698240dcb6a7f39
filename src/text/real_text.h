#pragma once
// Text inside the program is code page 437, and a character that the code
// page lacks shows as '?'. That '?' names nothing: a path carries the real
// text behind each of its characters (the current directory as the
// platform reported it, the argument as it was given), so that a search
// reaches exactly the entry a name came from and a '?' that stands for a
// missing character is never a wildcard.
//
// The same on every platform: real text is UTF-8 (on POSIX the bytes of a
// name, valid UTF-8 or not; on Windows the UTF-8 form of its UTF-16).

#include <string>
#include <vector>

/// One character of code-page-437 text and the real text behind it.
struct RealChar {
    char shown;        // the code-page-437 byte
    bool exact;        // names `real` and nothing else: never a wildcard or a separator
    std::string real;  // one UTF-8 character, or one byte that is not UTF-8
};
using RealText = std::vector<RealChar>;

/// `text` (UTF-8) character by character, as utf8_to_cp437 converts it. A
/// character is exact when `all_exact` is set, or when its code-page-437
/// glyph does not give it back (a character the code page lacks, a control
/// character, a byte that is not UTF-8).
RealText real_text_of(const std::string& text, bool all_exact);

/// Code-page-437 text as the user typed it: no character exact, each one
/// standing for its own glyph.
RealText typed_text_of(const std::string& cp437);

/// The code-page-437 bytes of `text`.
std::string shown_form(const RealText& text);
/// The real text of `text`, all its characters in a row.
std::string real_form(const RealText& text);

/// True when `c` is a '\' or '/' that separates segments.
bool is_path_separator(const RealChar& c);

/// `path` cut at its separators; a leading separator gives an empty first piece.
std::vector<RealText> path_segments(const RealText& path);

/// True when `segment` holds a wildcard: a '*' or '?' that is not exact.
bool holds_wildcard(const RealText& segment);

/// True when the last segment of `path` holds a wildcard: the scan never
/// completes such a filespec with "\*.*".
bool last_segment_holds_wildcard(const RealText& path);
