// Code page 437 as the PC's screen draws it: 0x01-0x1F and 0x7F are the
// graphic set, not control codes.
#include "text/cp437.h"

#include <cstring>

namespace {

// Converts between code page 437 and UTF-8, with this table as the single source for both
// directions. Going out, a byte indexes the table, or its ready-made UTF-8 form in kUtf8Glyphs.
// Coming in, utf8_to_cp437 steps through the text with cp437_char_at, which decodes one sequence
// and has byte_for search the table backwards from glyph to byte. Input that is malformed or has
// no byte turns into '?' instead of stopping the conversion. The index is the byte value, so the
// order of the entries must not change.
constexpr char32_t kGlyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The console acts on line feed and carriage return, so text holding one
// would break the frame: those two bytes are never produced.
bool console_acts_on(unsigned char byte) { return byte == '\n' || byte == '\r'; }

// Byte for a code point outside ASCII, or '?' where code page 437 has none.
unsigned char byte_for(char32_t cp) {
    // Starts at 1 because entry 0 is a second space. The glyphs at 0x0A and 0x0D, U+25D9 and
    // U+266A, are passed over and so end as '?', while U+2022 gives 0x07.
    for (int b = 0x01; b < 256; ++b)
        if (b != 0x20 && !console_acts_on(static_cast<unsigned char>(b)) && kGlyphs[b] == cp)
            return static_cast<unsigned char>(b);
    return '?';
}

}  // namespace

// The lead byte carries the length and the top bits, and each following byte six more bits. U+00E9
// becomes C3 A9, and U+2588 becomes E2 96 88. Surrogate values are not refused: wide_to_real
// depends on U+D83D coming out as ED A0 BD.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::size_t decode_utf8(const std::string& text, std::size_t at, char32_t* cp,
                        bool halves_allowed) {
    // Read as unsigned, since a plain char may be signed and bytes from 0x80 up would then compare
    // as negative.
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
    // len is still 0 when the first byte is a continuation byte (0x80-0xBF) or 0xF8 and above. The
    // length test must come before the loop, which reads up to s[at + len - 1]. *cp is left
    // untouched on every failure.
    if (len == 0 || at + len > n) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((s[at + k] & 0xC0) != 0x80) return 0;
        // For C3 A9 the lead byte leaves 3, and (3 << 6) | 0x29 gives U+00E9.
        value = (value << 6) | (s[at + k] & 0x3F);
    }
    // Overlong forms, and the halves of pairs, are not valid UTF-8 either.
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin holds the smallest value that needs each length: C0 80 decodes to 0, below 0x80, and is
    // refused, so each code point has one accepted spelling.
    if (value < kMin[len] || value > 0x10FFFF) return 0;
    // real_to_wide passes true to get back the halves that wide_to_real wrote; cp437_char_at keeps
    // the default and sees ED A0 80 as three bad bytes.
    if (!halves_allowed && value >= 0xD800 && value <= 0xDFFF) return 0;
    *cp = value;
    return len;
}

char32_t cp437_glyph(unsigned char byte) { return kGlyphs[byte]; }

namespace {

// Each glyph's UTF-8 form, made when the program is built: the terminal
// and the plain text never encode a cell.
constexpr GlyphTable encode_glyphs() {
    // Zeroing the table first puts the NUL after each form, which cp437_glyph_utf8 needs to hand
    // out bytes as a C string.
    GlyphTable t{};
    for (int b = 0; b < 256; ++b) {
        const char32_t cp = kGlyphs[b];
        char* out = t[b].bytes;
        if (cp < 0x80) {
            out[0] = static_cast<char>(cp);
            t[b].length = 1;
        } else if (cp < 0x800) {
            out[0] = static_cast<char>(0xC0 | (cp >> 6));
            out[1] = static_cast<char>(0x80 | (cp & 0x3F));
            t[b].length = 2;
        } else {
            // Three bytes are the longest form here, filling bytes[0] to bytes[2]. A glyph above
            // U+FFFF would need a fourth, leaving no room for the NUL.
            out[0] = static_cast<char>(0xE0 | (cp >> 12));
            out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (cp & 0x3F));
            t[b].length = 3;
        }
    }
    return t;
}

// Being constexpr, the table is ready before any dynamic initialisation runs, and pointers and
// references into it stay valid for the whole program.
constexpr GlyphTable kUtf8Glyphs = encode_glyphs();

}  // namespace

const char* cp437_glyph_utf8(unsigned char byte) { return kUtf8Glyphs[byte].bytes; }

const GlyphTable& cp437_utf8_glyphs() { return kUtf8Glyphs; }

std::size_t cp437_char_at(const std::string& text, std::size_t at, char* byte) {
    const auto c = static_cast<unsigned char>(text[at]);
    // ASCII skips the table search, so a raw 0x01 or 0x7F stays itself; the glyph U+263A also
    // arrives at 0x01, by way of byte_for.
    if (c < 0x80) {
        *byte = console_acts_on(c) ? '?' : static_cast<char>(c);
        return 1;
    }
    char32_t cp = 0;
    const std::size_t len = decode_utf8(text, at, &cp);
    if (len == 0) {
        *byte = '?';
        return 1;  // resynchronise on the next byte
    }
    *byte = static_cast<char>(byte_for(cp));
    // The full length is returned even when byte_for found nothing: E2 82 AC, the euro sign, gives
    // one '?' and is stepped over whole.
    return len;
}

std::string utf8_to_cp437(const std::string& text) {
    // Most names are plain ASCII with no line end: they stay as they are.
    bool plain = true;
    for (unsigned char c : text) plain = plain && c < 0x80 && !console_acts_on(c);
    if (plain) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char byte;
        // At least one byte is consumed for each byte written, so the loop ends and the result
        // never outgrows the reserve.
        i += cp437_char_at(text, i, &byte);
        out += byte;
    }
    return out;
}

std::string cp437_to_utf8(const std::string& text) {
    std::string out;
    // No glyph takes more than three bytes, so the string need not grow while it is filled.
    out.reserve(text.size() * 3);
    for (unsigned char c : text) out += cp437_glyph_utf8(c);
    return out;
}

char upper_cp437(char c) {
    // Without the cast, a signed char holding 0x87 would be negative and match none of the cases.
    switch (static_cast<unsigned char>(c)) {
        case 0x87:
            return '\x80';  // ç Ç
        case 0x81:
            return '\x9A';  // ü Ü
        case 0x82:
            return '\x90';  // é É
        case 0x84:
            return '\x8E';  // ä Ä
        case 0x86:
            return '\x8F';  // å Å
        case 0x91:
            return '\x92';  // æ Æ
        case 0x94:
            return '\x99';  // ö Ö
        case 0xA4:
            return '\xA5';  // ñ Ñ
        case 0xE5:
            return '\xE4';  // σ Σ
        case 0xED:
            return '\xE8';  // φ Φ
        default:
            // ASCII letters are folded here; digits, line-drawing bytes and letters without a pair
            // above come back unchanged.
            return upper_ascii(c);
    }
}
