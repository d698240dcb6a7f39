#pragma once
// UTF-8, the real text of names on every platform.

#include <cstddef>
#include <string>

/// The UTF-8 form of the code point `cp` (up to U+10FFFF; a half of a
/// UTF-16 pair gets the three bytes of its own value) into `out`, which has
/// room for four bytes; returns its length.
constexpr std::size_t encode_utf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

/// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

/// The UTF-8 sequence at `at` in `text` (at < size): its length, with the
/// code point in *cp, or 0 where it is not valid UTF-8 (a bad or cut
/// sequence, an overlong form, past U+10FFFF, or a half of a UTF-16 pair
/// unless `halves_allowed`).
std::size_t decode_utf8(const std::string& text, std::size_t at, char32_t* cp,
                        bool halves_allowed = false);
