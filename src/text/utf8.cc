/*
 * Converts single characters between code points and UTF-8. Decoding takes the length from the
 * lead byte, gathers six bits from each continuation byte, and sets *cp only once the value has
 * passed the range checks.
 */
#include "text/utf8.h"

void append_utf8(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, encode_utf8(cp, bytes));
}

std::size_t decode_utf8(const std::string& text, std::size_t at, char32_t* cp,
                        bool halves_allowed) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char c = s[at];
    std::size_t len = 0;
    char32_t value = 0;
    if (c < 0x80) {
        len = 1;
        value = c;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2;
        value = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        value = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        value = c & 0x07;
    }
    // A lone continuation byte, or a lead byte from 0xF8 up, leaves `len` at 0.
    if (len == 0 || at + len > n) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((s[at + k] & 0xC0) != 0x80) return 0;
        value = (value << 6) | (s[at + k] & 0x3F);
    }
    // Overlong forms, and the halves of pairs, are not valid UTF-8 either.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The bytes C0 80 give 0 with a length of 2, below kMin[2] = 0x80, so they are refused.
    if (value < kMin[len] || value > 0x10FFFF) return 0;
    if (!halves_allowed && value >= 0xD800 && value <= 0xDFFF) return 0;
    *cp = value;
    return len;
}
