#pragma once
// Code page 437, the program's text encoding, and its UTF-8 glyphs.

#include <cstddef>
#include <string>

/// `c` with 'a' to 'z' made 'A' to 'Z'; every other byte as it is.
constexpr char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

/// The Unicode code point that the PC's screen shows for `byte`.
char32_t cp437_glyph(unsigned char byte);

/// The UTF-8 form of that glyph (a static string, never null).
const char* cp437_glyph_utf8(unsigned char byte);

/// UTF-8 text (a name, a path, a label, an argument) in code page 437: ASCII
/// stays as it is, a glyph of the table comes back as its byte, anything else
/// (or a byte that is not valid UTF-8) becomes '?'. Line feed and carriage
/// return, and their glyphs, become '?' too: the console would act on them.
std::string utf8_to_cp437(const std::string& text);

/// The character of UTF-8 `text` that starts at byte `at` (below text.size()):
/// its code-page-437 byte, as utf8_to_cp437 converts it, into *byte, and
/// the number of bytes it takes (1 for a byte that is not valid UTF-8).
std::size_t cp437_char_at(const std::string& text, std::size_t at, char* byte);

/// Code-page-437 bytes as UTF-8 glyphs.
std::string cp437_to_utf8(const std::string& text);
