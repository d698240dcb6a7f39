#pragma once
// Text inside the program is in the code page in force, and a character
// that the page lacks shows as '?'. That '?' names nothing: a path carries the real
// text behind each of its characters (the current directory as the
// platform reported it, the argument as it was given), so that a search
// reaches exactly the entry a name came from and a '?' that stands for a
// missing character is never a wildcard.
//
// The same on every platform: real text is UTF-8 (on POSIX the bytes of a
// name, valid UTF-8 or not; on Windows the UTF-8 form of its UTF-16).

#include <string>
#include <vector>

#include "text/code_pages.h"

/// One character of text in the code page and the real text behind it.
struct RealChar {
    char shown;        // the byte in the code page
    bool exact;        // names `real` and nothing else: never a wildcard or a separator
    std::string real;  // one UTF-8 character, or one byte that is not UTF-8
};
using RealText = std::vector<RealChar>;

/// `text` (UTF-8) character by character, as utf8_to_code_page converts it
/// to `page`. A character is exact when `all_exact` is set, or when its glyph
/// in the page does not give it back (a character the page lacks, a control
/// character, a byte that is not UTF-8).
RealText real_text_of(const CodePage& page, const std::string& text, bool all_exact);

/// Text in `page` as the user typed it: no character exact, each one
/// standing for its own glyph.
RealText typed_text_of(const CodePage& page, const std::string& shown);

/// ASCII text (0x20-0x7E) as typed, the same in every page: the program's
/// own separators, roots and patterns.
RealText typed_ascii(const std::string& ascii);

/// The bytes of `text` in its code page.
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
