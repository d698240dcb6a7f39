#pragma once
// UTF-16's surrogate pairs: a character past U+FFFF comes as a high half
// followed by a low half.

/// The first half of a pair, U+D800 to U+DBFF.
constexpr bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
/// The second half of a pair, U+DC00 to U+DFFF.
constexpr bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
