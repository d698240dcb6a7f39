#pragma once
// Code page 437, the program's text encoding, and its UTF-8 glyphs.

#include <array>
#include <cstddef>
#include <string>

#include "text/ascii.h"

/// `c` in upper case by code page 437's own letter pairs: 'a' to 'z', and
/// ç ü é ä å æ ö ñ σ φ made Ç Ü É Ä Å Æ Ö Ñ Σ Φ; every other byte as it is
/// (the code page's accented small letters without a capital stay small).
char upper_cp437(char c);

/// The Unicode code point that the PC's screen shows for `byte`.
char32_t cp437_glyph(unsigned char byte);

/// The UTF-8 form of that glyph (a static string, never null).
const char* cp437_glyph_utf8(unsigned char byte);

/// How text writes one code-page-437 byte: at most three bytes, and a NUL.
struct TextGlyph {
    char bytes[4];
    unsigned char length;
};
using GlyphTable = std::array<TextGlyph, 256>;

/// Each byte as the UTF-8 form of its glyph (every glyph is in the Basic
/// Multilingual Plane: three bytes at most).
const GlyphTable& cp437_utf8_glyphs();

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
