#pragma once
// Code page 437, the PC's own character set, and its UTF-8 glyphs. Its lower
// half (the PC's symbols at 0x01-0x1F and 0x7F, ASCII between) is every
// code page's; text in the page in force is text/code_page_text.h.

#include <array>
#include <cstddef>

#include "text/ascii.h"

/// The Unicode code point that the PC's screen shows for `byte`.
char32_t cp437_glyph(unsigned char byte);

/// The UTF-8 form of that glyph (a static string, never null).
const char* cp437_glyph_utf8(unsigned char byte);

/// How text writes one byte of a code page: at most three bytes, and a NUL.
struct TextGlyph {
    char bytes[4];
    unsigned char length;
};
using GlyphTable = std::array<TextGlyph, 256>;

/// Each byte as the UTF-8 form of its glyph (every glyph is in the Basic
/// Multilingual Plane: three bytes at most).
const GlyphTable& cp437_utf8_glyphs();
