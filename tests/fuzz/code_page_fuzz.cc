// Text in every code page on any bytes: the first byte picks the page, the
// rest is UTF-8 or not. Into the page no line end comes out, every byte is
// the glyph of the code point read (an upper-half byte before a symbol that
// shows the same), the real text behind gives the input back, and the page's
// bytes survive the trip through their glyphs; a name matches itself as a
// pattern, in upper case too. Code page 437's glyphs are the PC's own
// (cp437_glyph) both ways.
#include <string>
#include <vector>

#include "code_page_glyphs.h"
#include "fuzz_support.h"
#include "text/code_page_text.h"
#include "text/find_match.h"
#include "text/real_text.h"

namespace {

// The byte of `page` that shows `cp` (not ASCII): the upper half's first,
// else a symbol's other than line feed's and carriage return's; -1 for none.
int byte_showing(const CodePage& page, char32_t cp) {
    for (int b = 0x80; b < 0x100; ++b)
        if (page.glyphs[b - 0x80] != kUnassigned && page.glyphs[b - 0x80] == cp) return b;
    for (int b = 1; b < 0x80; ++b)
        if (!is_line_end(static_cast<unsigned char>(b)) &&
            cp437_glyph(static_cast<unsigned char>(b)) == cp)
            return b;
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const CodePage& page = kCodePages[data[0] % kCodePageCount];
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string out = utf8_to_code_page(page, input);
    for (unsigned char c : out) FUZZ_CHECK(!is_line_end(c));

    // One byte for each sequence or stray byte.
    std::size_t at = 0;
    for (std::size_t i = 0; i < input.size(); ++at) {
        FUZZ_CHECK(at < out.size());
        const auto b = static_cast<unsigned char>(out[at]);
        char32_t cp = 0;
        const std::size_t length = decode_at(input, i, &cp);
        if (length == 0)
            FUZZ_CHECK(b == '?');
        else if (cp < 0x80)
            FUZZ_CHECK(b == (is_line_end(static_cast<unsigned char>(cp)) ? '?' : cp));
        else
            FUZZ_CHECK(b == (byte_showing(page, cp) < 0 ? '?' : byte_showing(page, cp)));
        if (length > 0 && cp >= 0x80 && b != '?' && page.number == 437)
            FUZZ_CHECK(cp437_glyph(b) == cp);
        i += length == 0 ? 1 : length;
    }
    FUZZ_CHECK(at == out.size());

    // The real text behind: the input whole, each character exact where the
    // glyph of its byte is not that character.
    const RealText real = real_text_of(page, input, false);
    FUZZ_CHECK(real_form(real) == input);
    FUZZ_CHECK(shown_form(real) == out);
    for (const RealChar& c : real) {
        char glyph[4];
        const std::size_t n =
            code_page_glyph_utf8(page, static_cast<unsigned char>(c.shown), glyph);
        FUZZ_CHECK(c.exact == (c.real != std::string(glyph, n)));
    }

    // The input read as the page's bytes: one glyph a byte, and back the
    // same bytes, but for NUL (drawn as a space), line ends and unassigned
    // bytes ('?'), and a symbol that the upper half shows too (that byte).
    const std::string glyphs = code_page_to_utf8(page, input);
    std::string expected;
    std::size_t g = 0;
    for (unsigned char c : input) {
        char32_t cp = 0;
        const std::size_t length = g < glyphs.size() ? decode_at(glyphs, g, &cp) : 0;
        FUZZ_CHECK(length > 0);
        FUZZ_CHECK(cp == code_page_glyph(page, c));
        if (page.number == 437) FUZZ_CHECK(cp == cp437_glyph(c));
        g += length;
        if (c == 0)
            expected += ' ';
        else if (is_line_end(c) || (c >= 0x80 && page.glyphs[c - 0x80] == kUnassigned))
            expected += '?';
        else if (cp >= 0x80)
            expected += static_cast<char>(byte_showing(page, cp));
        else
            expected += static_cast<char>(c);
    }
    FUZZ_CHECK(g == glyphs.size());
    FUZZ_CHECK(utf8_to_code_page(page, glyphs) == expected);

    // A name is its own pattern, and so is the name in upper case.
    const std::string name = out.substr(0, out.find('\0'));
    std::string upper = name;
    for (char& c : upper) c = code_page_upper(page, c);
    FUZZ_CHECK(pattern_matches(page, name.c_str(), name.c_str()));
    FUZZ_CHECK(pattern_matches(page, upper.c_str(), name.c_str()));
    FUZZ_CHECK(pattern_matches(page, name.c_str(), upper.c_str()));
    return 0;
}
