#pragma once
// The ASCII tests and conversions that text in any code page shares.

/// `c` with 'a' to 'z' made 'A' to 'Z'; every other byte as it is.
constexpr char upper_ascii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

/// True for 'A' to 'Z' and 'a' to 'z'.
constexpr bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// The value of the hexadecimal digit `c`, or -1 for a character that is none.
constexpr int hex_digit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}
