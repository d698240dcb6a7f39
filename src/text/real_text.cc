#include "text/real_text.h"

#include "text/code_page_text.h"

RealText real_text_of(const CodePage& page, const std::string& text, bool all_exact) {
    RealText out;
    out.reserve(text.size());
    char glyph[4];
    for (std::size_t i = 0; i < text.size();) {
        char byte;
        const std::size_t length = code_page_char_at(page, text, i, &byte);
        std::string real = text.substr(i, length);
        const bool exact =
            all_exact ||
            real.compare(0, std::string::npos, glyph,
                         code_page_glyph_utf8(page, static_cast<unsigned char>(byte), glyph)) != 0;
        out.push_back(RealChar{byte, exact, std::move(real)});
        i += length;
    }
    return out;
}

RealText typed_text_of(const CodePage& page, const std::string& shown) {
    RealText out;
    out.reserve(shown.size());
    char glyph[4];
    for (char c : shown) {
        const std::size_t length = code_page_glyph_utf8(page, static_cast<unsigned char>(c), glyph);
        out.push_back(RealChar{c, false, std::string(glyph, length)});
    }
    return out;
}

RealText typed_ascii(const std::string& ascii) {
    RealText out;
    out.reserve(ascii.size());
    for (char c : ascii) out.push_back(RealChar{c, false, std::string(1, c)});
    return out;
}

std::string shown_form(const RealText& text) {
    std::string out;
    out.reserve(text.size());
    for (const RealChar& c : text) out += c.shown;
    return out;
}

std::string real_form(const RealText& text) {
    std::string out;
    for (const RealChar& c : text) out += c.real;
    return out;
}

bool is_path_separator(const RealChar& c) {
    return !c.exact && (c.shown == '\\' || c.shown == '/');
}

std::vector<RealText> path_segments(const RealText& path) {
    std::vector<RealText> segments(1);
    for (const RealChar& c : path) {
        if (is_path_separator(c))
            segments.emplace_back();
        else
            segments.back().push_back(c);
    }
    return segments;
}

bool holds_wildcard(const RealText& segment) {
    for (const RealChar& c : segment)
        if (!c.exact && (c.shown == '*' || c.shown == '?')) return true;
    return false;
}

bool last_segment_holds_wildcard(const RealText& path) {
    return holds_wildcard(path_segments(path).back());
}
