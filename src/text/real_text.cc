#include "text/real_text.h"

#include <cstring>
#include <map>

#include "text/cp437.h"

namespace {

struct KeptTexts {
    bool has_argument = false;
    RealText argument;
    std::map<USHORT, std::vector<RealText>> current_dirs;  // by drive, segments below the root
};

KeptTexts& kept() {
    static KeptTexts texts;
    return texts;
}

RealChar typed(char c) {
    return RealChar{c, false, cp437_glyph_utf8(static_cast<unsigned char>(c))};
}

bool is_letter(const RealChar& c) {
    return !c.exact && ((c.shown >= 'A' && c.shown <= 'Z') || (c.shown >= 'a' && c.shown <= 'z'));
}

bool is_char(const RealText& text, std::size_t at, char shown) {
    return at < text.size() && !text[at].exact && text[at].shown == shown;
}

bool is_separator_at(const RealText& text, std::size_t at) {
    return at < text.size() && is_path_separator(text[at]);
}

void append(RealText* to, const RealText& text) { to->insert(to->end(), text.begin(), text.end()); }

// The argument made a full path against the current directory of its drive,
// step by step as the full-path service does it, so that the result lines
// up with the path that service gave. False where that service gives none,
// or where the current directory needed is not kept. `drive_letter` is the
// letter of the path being mapped back (the current drive), 0 for none.
bool resolve_argument(char drive_letter, RealText* out) {
    static const RealText kNoArgument;
    const RealText& source = kept().has_argument ? kept().argument : kNoArgument;
    RealText root;
    std::vector<RealText> segments;
    std::size_t rest = 0;

    if (is_separator_at(source, 0) && is_separator_at(source, 1)) {
        // A network name: its root ends at the fourth separator.
        int separators = 0;
        while (rest < source.size() && separators < 4) {
            if (is_separator_at(source, rest)) {
                root.push_back(typed('\\'));
                ++separators;
            } else {
                root.push_back(source[rest]);
            }
            ++rest;
        }
        if (separators < 4) root.push_back(typed('\\'));
    } else if (source.size() >= 3 && is_letter(source[0]) && is_char(source, 1, ':') &&
               is_separator_at(source, 2)) {
        root = {source[0], source[1], typed('\\')};
        rest = 3;
    } else if (is_separator_at(source, 0)) {
        if (drive_letter == 0) return false;
        root = {typed(drive_letter), typed(':'), typed('\\')};
        rest = 1;
    } else {
        char letter = drive_letter;
        if (source.size() >= 2 && is_letter(source[0]) && is_char(source, 1, ':')) {
            letter = upper_ascii(source[0].shown);
            rest = 2;
        }
        if (letter == 0) return false;
        const auto dir =
            kept().current_dirs.find(static_cast<USHORT>(upper_ascii(letter) - 'A' + 1));
        if (dir == kept().current_dirs.end()) return false;
        segments = dir->second;
        root = {typed(upper_ascii(letter)), typed(':'), typed('\\')};
    }

    // Segment by segment; an empty one (between repeated separators) is kept.
    if (rest < source.size()) {
        for (;;) {
            RealText segment;
            while (rest < source.size() && !is_separator_at(source, rest))
                segment.push_back(source[rest++]);
            const std::string shown = shown_form(segment);
            if (shown == ".." && !segment[0].exact && !segment[1].exact) {
                if (segments.empty()) return false;
                segments.pop_back();
            } else if (!(shown == "." && !segment[0].exact)) {
                segments.push_back(std::move(segment));
            }
            if (rest == source.size()) break;
            ++rest;
            if (rest == source.size()) {
                segments.emplace_back();  // the trailing separator, dropped below
                break;
            }
        }
    }

    *out = root;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) out->push_back(typed('\\'));
        append(out, segments[i]);
    }
    if (out->size() > root.size() && is_path_separator(out->back())) out->pop_back();
    return true;
}

}  // namespace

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

std::string argument_to_cp437(const std::string& utf8) {
    kept().argument = real_text_of(utf8, false);
    kept().has_argument = true;
    return shown_form(kept().argument);
}

std::string current_dir_to_cp437(USHORT drive, const std::vector<std::string>& segments) {
    std::vector<RealText>& dir = kept().current_dirs[drive];
    dir.clear();
    std::string out;
    for (const std::string& segment : segments) {
        dir.push_back(real_text_of(segment, true));
        if (!out.empty()) out += '\\';
        out += shown_form(dir.back());
    }
    return out;
}

void forget_real_texts() { kept() = KeptTexts(); }

RealText real_text_behind(const char* path) {
    const std::size_t length = std::strlen(path);
    const char letter = length >= 2 && path[1] == ':' ? path[0] : 0;
    RealText out;
    std::size_t covered = 0;
    RealText resolved;
    if (resolve_argument(letter, &resolved) && resolved.size() <= length) {
        const std::string shown = shown_form(resolved);
        // Only a whole segment lines up: "C:\ab" is no part of "C:\abc".
        const bool ends_a_segment = resolved.size() == length || path[resolved.size()] == '\\' ||
                                    (!resolved.empty() && is_path_separator(resolved.back()));
        if (ends_a_segment && std::memcmp(shown.data(), path, shown.size()) == 0) {
            out = std::move(resolved);
            covered = shown.size();
        }
    }
    append(&out, typed_text_of(path + covered));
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
