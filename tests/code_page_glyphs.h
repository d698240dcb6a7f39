#pragma once
// Bytes of a code page as the text a terminal shows for them, as the tests
// read a screen or a label.

#include <string>

#include "text/code_page_text.h"

/// Bytes of `page` as the UTF-8 forms of their glyphs, by code_page_glyph_utf8.
inline std::string code_page_to_utf8(const CodePage& page, const std::string& text) {
    std::string out;
    char glyph[4];
    for (unsigned char c : text) out.append(glyph, code_page_glyph_utf8(page, c, glyph));
    return out;
}
