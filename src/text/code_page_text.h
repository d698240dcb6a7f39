#pragma once
// Text in the code page in force: UTF-8 (a name, a path, a label, an
// argument, a key) into the page's bytes, and those bytes back as glyphs.

#include <cstddef>
#include <string>

#include "text/code_pages.h"
#include "text/cp437.h"

/// The character of UTF-8 `text` that starts at byte `at` (below
/// text.size()): its byte in `page` into *byte, and the number of bytes it
/// takes (1 for a byte that is not valid UTF-8). ASCII stays as it is, a
/// glyph of the page comes back as its byte (code_page_byte), anything else
/// (and a byte that is not valid UTF-8) as '?'. Line feed and carriage
/// return, and their glyphs, become '?' too: the console would act on them.
std::size_t code_page_char_at(const CodePage& page, const std::string& text, std::size_t at,
                              char* byte);

/// UTF-8 `text` in `page`, each character as code_page_char_at converts it.
std::string utf8_to_code_page(const CodePage& page, const std::string& text);
/// The same into `out`, its first `capacity` bytes at most; returns how many.
std::size_t utf8_to_code_page(const CodePage& page, const std::string& text, char* out,
                              std::size_t capacity);

/// The UTF-8 form of the glyph that `byte` shows in `page` into `out`, which
/// has room for four bytes; returns its length (three at most).
std::size_t code_page_glyph_utf8(const CodePage& page, unsigned char byte, char* out);

/// Each byte of `page` as the UTF-8 form of its glyph, as the terminal and
/// the plain text write it.
GlyphTable code_page_utf8_glyphs(const CodePage& page);
