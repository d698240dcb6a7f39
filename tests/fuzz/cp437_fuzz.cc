// utf8_to_cp437 on any bytes, and the round trip through cp437_to_utf8: no
// line feed or carriage return comes out, ASCII passes, every byte produced
// is the glyph of the code point read, and code page 437 survives the trip.
#include <string>
#include <vector>

#include "code_page_glyphs.h"
#include "fuzz_support.h"
#include "text/code_page_text.h"

namespace {

// The text's code points, false when it is not valid UTF-8 throughout.
bool decode_utf8(const std::string& text, std::vector<char32_t>* code_points) {
    code_points->clear();
    for (std::size_t i = 0, length; i < text.size(); i += length) {
        char32_t cp = 0;
        length = decode_at(text, i, &cp);
        if (length == 0) return false;
        code_points->push_back(cp);
    }
    return true;
}

// True when some byte other than line feed and carriage return shows `cp`.
bool has_glyph(char32_t cp) {
    for (int b = 0; b < 256; ++b)
        if (!is_line_end(static_cast<unsigned char>(b)) &&
            cp437_glyph(static_cast<unsigned char>(b)) == cp)
            return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string out = utf8_to_code_page(code_page_437(), input);

    for (unsigned char c : out) FUZZ_CHECK(!is_line_end(c));

    // Read as UTF-8 that resynchronises on the byte after one that starts no
    // valid sequence: one byte out for each sequence or stray byte, '?' for a
    // stray byte, ASCII as it is, the byte of the glyph for any other code
    // point, and '?' where only line feed or carriage return has that glyph.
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
        else if (b == '?')
            FUZZ_CHECK(!has_glyph(cp));
        else
            FUZZ_CHECK(cp437_glyph(b) == cp);
        i += length == 0 ? 1 : length;
    }
    FUZZ_CHECK(at == out.size());

    // The input read as code page 437: its glyphs are valid UTF-8, one per
    // byte, and come back as the same bytes, but for NUL (drawn as a space,
    // so it returns as one) and line feed and carriage return (which the
    // console would act on, so they return as '?').
    const std::string glyphs = code_page_to_utf8(code_page_437(), input);
    std::vector<char32_t> code_points;
    FUZZ_CHECK(decode_utf8(glyphs, &code_points));
    FUZZ_CHECK(code_points.size() == input.size());
    std::string expected;
    for (std::size_t i = 0; i < input.size(); ++i) {
        const auto c = static_cast<unsigned char>(input[i]);
        FUZZ_CHECK(code_points[i] == cp437_glyph(c));
        expected += c == 0 ? ' ' : is_line_end(c) ? '?' : static_cast<char>(c);
    }
    FUZZ_CHECK(utf8_to_code_page(code_page_437(), glyphs) == expected);
    return 0;
}
