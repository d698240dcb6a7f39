#include "text/real_text.h"

#include "text/cp437.h"

RealText real_text_of(const std::string& text, bool all_exact) {
    RealText out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char byte;
        const std::size_t length = cp437_char_at(text, i, &byte);
        std::string real = text.substr(i, length);
        const bool exact = all_exact || real != cp437_glyph_utf8(static_cast<unsigned char>(byte));
        out.push_back(RealChar{byte, exact, std::move(real)});
        i += length;
    }
    return out;
}

RealText typed_text_of(const std::string& cp437) {
    RealText out;
    out.reserve(cp437.size());
    for (char c : cp437)
        out.push_back(RealChar{c, false, cp437_glyph_utf8(static_cast<unsigned char>(c))});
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
