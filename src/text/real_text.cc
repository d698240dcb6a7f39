/*
 * Keeps, beside code-page-437 text, the UTF-8 it was converted from, so that a path showing '?'
 * can be traced back to the real name. The current directories and the last resolved path sit in
 * one process-wide record; lookups by shown text return them only while the shown bytes still
 * agree, and otherwise treat the text as typed.
 */
#include "text/real_text.h"

#include <cstring>
#include <map>

#include "text/cp437.h"

namespace {

struct KeptTexts {
    RealText resolved;                                  // the full path resolved last
    std::map<int, std::vector<RealText>> current_dirs;  // by drive, segments below the root
};

KeptTexts& kept() {
    static KeptTexts texts;
    return texts;
}

RealChar typed(char c) {
    return RealChar{c, false, cp437_glyph_utf8(static_cast<unsigned char>(c))};
}

void append(RealText* to, const RealText& text) { to->insert(to->end(), text.begin(), text.end()); }

}  // namespace

RealText real_text_of(const std::string& text, bool all_exact) {
    RealText out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char byte;
        const std::size_t length = cp437_char_at(text, i, &byte);
        std::string real = text.substr(i, length);
        // Inexact only if the glyph gives back the same bytes: C3 A9 becomes 0x82, whose glyph is
        // C3 A9 again, while a Cyrillic letter becomes '?', whose glyph differs, so it is exact.
        const bool exact = all_exact || real != cp437_glyph_utf8(static_cast<unsigned char>(byte));
        out.push_back(RealChar{byte, exact, std::move(real)});
        i += length;
    }
    return out;
}

RealText typed_text_of(const std::string& cp437) {
    RealText out;
    out.reserve(cp437.size());
    for (char c : cp437) out.push_back(typed(c));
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

std::string current_dir_to_cp437(int drive, const std::vector<std::string>& segments) {
    std::vector<RealText>& dir = kept().current_dirs[drive];
    dir.clear();
    std::string out;
    for (const std::string& segment : segments) {
        // All exact, so a '\' or '*' inside a POSIX name stays part of that name: "x\y" remains
        // one segment when the path is split later.
        dir.push_back(real_text_of(segment, true));
        if (!out.empty()) out += '\\';
        out += shown_form(dir.back());
    }
    return out;
}

RealText current_dir_behind(int drive, const std::string& shown) {
    const auto dir = kept().current_dirs.find(drive);
    if (dir != kept().current_dirs.end()) {
        RealText real;
        for (const RealText& segment : dir->second) {
            if (!real.empty()) real.push_back(typed('\\'));
            append(&real, segment);
        }
        // A kept directory that shows differently from the caller's text belongs to another state
        // of the drive, so its real names must not be used.
        if (shown_form(real) == shown) return real;
    }
    return typed_text_of(shown);
}

void keep_resolved_path(const RealText& path) { kept().resolved = path; }

void forget_real_texts() { kept() = KeptTexts(); }

RealText real_text_behind(const char* path) {
    const std::size_t length = std::strlen(path);
    const RealText& resolved = kept().resolved;
    const std::string shown = shown_form(resolved);
    // Only a whole segment lines up: "C:\ab" is no part of "C:\abc".
    const bool lines_up = !resolved.empty() && shown.size() <= length &&
                          std::memcmp(shown.data(), path, shown.size()) == 0 &&
                          (shown.size() == length || path[shown.size()] == '\\' ||
                           is_path_separator(resolved.back()));
    // A kept root such as "C:\" ends in a separator itself, so "C:\x" lines up though no '\'
    // follows the matched part.
    if (!lines_up) return typed_text_of(path);
    RealText out = resolved;
    append(&out, typed_text_of(path + shown.size()));
    return out;
}

bool is_path_separator(const RealChar& c) {
    return !c.exact && (c.shown == '\\' || c.shown == '/');
}

std::vector<RealText> path_segments(const RealText& path) {
    // Starting with one piece keeps back() valid and gives an empty path one empty segment;
    // "C:\a\" gives "C:", "a" and an empty one.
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
