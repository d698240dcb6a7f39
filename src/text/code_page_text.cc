// Text in a code page: conversions over the page's table.
#include "text/code_page_text.h"

#include "text/utf8.h"

std::size_t code_page_char_at(const CodePage& page, const std::string& text, std::size_t at,
                              char* byte) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80) {
        *byte = code_page_byte(page, c);
        return 1;
    }
    char32_t cp = 0;
    const std::size_t length = decode_utf8(text, at, &cp);
    if (length == 0) {
        *byte = '?';
        return 1;  // resynchronise on the next byte
    }
    *byte = code_page_byte(page, cp);
    return length;
}

std::string utf8_to_code_page(const CodePage& page, const std::string& text) {
    // Most names are plain ASCII with no line end: they stay as they are.
    bool plain = true;
    for (unsigned char c : text) plain = plain && c < 0x80 && c != '\n' && c != '\r';
    if (plain) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char byte;
        i += code_page_char_at(page, text, i, &byte);
        out += byte;
    }
    return out;
}

std::size_t utf8_to_code_page(const CodePage& page, const std::string& text, char* out,
                              std::size_t capacity) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size() && n < capacity; ++n) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Most names are plain ASCII: those bytes stay as they are.
        if (c < 0x80 && c != '\n' && c != '\r') {
            out[n] = static_cast<char>(c);
            ++i;
        } else {
            i += code_page_char_at(page, text, i, &out[n]);
        }
    }
    return n;
}

std::size_t code_page_glyph_utf8(const CodePage& page, unsigned char byte, char* out) {
    return encode_utf8(code_page_glyph(page, byte), out);
}

GlyphTable code_page_utf8_glyphs(const CodePage& page) {
    GlyphTable table{};
    for (int b = 0; b < 256; ++b) {
        TextGlyph& glyph = table[static_cast<std::size_t>(b)];
        glyph.length = static_cast<unsigned char>(
            code_page_glyph_utf8(page, static_cast<unsigned char>(b), glyph.bytes));
    }
    return table;
}
