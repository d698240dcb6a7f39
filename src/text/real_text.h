#pragma once
// Text inside the program is code page 437, and a character that the code
// page lacks shows as '?'. That '?' names nothing: the real text behind
// what was converted on input is kept (the current directory of each drive
// as the platform reported it, and the full path resolved from them and the
// filespec argument), and a code-page-437 path maps back through it, so
// that a search reaches exactly the entry a name came from and a '?' that
// stands for a missing character is never a wildcard.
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

/// The current directory of `drive` (1 = A), given as its real segments
/// below the root, in the form DosQCurDir gives it: code page 437, '\'
/// between the segments. Its real text is kept, every character exact.
std::string current_dir_to_cp437(int drive, const std::vector<std::string>& segments);

/// The real text behind `shown`, the current directory of `drive` as
/// DosQCurDir gave it: the kept one where it is what was kept for that
/// drive, else `shown` as typed. Typed '\' separate its segments.
RealText current_dir_behind(int drive, const std::string& shown);

/// Keeps `path`, a full path just resolved, as the real text behind its
/// code-page-437 form; it replaces the one kept before.
void keep_resolved_path(const RealText& path);

/// Forgets every kept text.
void forget_real_texts();

/// `path`, a full path in code page 437, with the real text behind each
/// character. Where the path begins with the resolved path kept, up to a
/// whole segment (it is that path, or that path and what the scan appends
/// to it, "*.*" or "\*.*"), those characters carry the kept real text;
/// every other character is typed.
RealText real_text_behind(const char* path);

/// True when `c` is a '\' or '/' that separates segments.
bool is_path_separator(const RealChar& c);

/// `path` cut at its separators; a leading separator gives an empty first piece.
std::vector<RealText> path_segments(const RealText& path);

/// True when `segment` holds a wildcard: a '*' or '?' that is not exact.
bool holds_wildcard(const RealText& segment);
