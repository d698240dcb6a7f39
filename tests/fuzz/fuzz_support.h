#pragma once
// What the fuzz targets share: the failed-property report, the cutting of an
// input into NUL-separated pieces, and the current directories of the disk.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/ascii.h"

/// Reports the failed property and aborts, so that libFuzzer keeps the input.
[[noreturn]] inline void fuzz_fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property failed: %s\n", file, line, what);
    std::abort();
}

/// Checks a property of the code under test.
#define FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : fuzz_fail(#condition, __FILE__, __LINE__))

/// The input cut at each NUL byte: n NULs give n + 1 pieces.
inline std::vector<std::string> split_at_nul(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> pieces(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    return pieces;
}

/// Current directories as the system reports them (no drive, no leading '\'):
/// the root, short ones, and two that leave little or no room under the
/// 259 characters of a resolved path.
inline const std::vector<std::string>& current_dir_choices() {
    static const std::vector<std::string> choices = [] {
        std::string deep;
        while (deep.size() < 240) deep += "LONGNAME\\";
        deep.pop_back();
        return std::vector<std::string>{
            "", "WORK", "WORK\\SUB", "My Docs\\a.b.c", deep, std::string(256, 'x')};
    }();
    return choices;
}

/// True when a resolved filespec has the form the scan relies on: a drive
/// letter, ':' and '\' (or the two separators of a network name) at the
/// start, no '/', and a trailing '\' only at its root (a drive's "X:\", or
/// the fourth separator of a network name).
inline bool well_formed_full_path(const std::string& path) {
    if (path.find('/') != std::string::npos) return false;
    const bool drive =
        path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && path[2] == '\\';
    const bool network = path.size() >= 3 && path[0] == '\\' && path[1] == '\\';
    if (!drive && !network) return false;
    if (path.back() != '\\') return true;
    if (drive) return path.size() == 3;
    std::size_t separators = 0;
    for (char c : path) separators += c == '\\';
    return separators <= 4;
}

/// True for the two bytes the console acts on.
inline bool is_line_end(unsigned char c) { return c == '\n' || c == '\r'; }

/// The length of the strict UTF-8 sequence at text[i] (no overlong form, no
/// surrogate, nothing past U+10FFFF) and its code point; 0 when there is
/// none. The targets' own, so that no model calls the decoder it checks.
inline std::size_t decode_at(const std::string& text, std::size_t i, char32_t* cp) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC0 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF8 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return 0;
    *cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        *cp = *cp << 6 | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (*cp < least[length] || *cp > 0x10FFFF || (*cp >= 0xD800 && *cp <= 0xDFFF)) return 0;
    return length;
}
