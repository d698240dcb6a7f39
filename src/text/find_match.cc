#include "text/find_match.h"

#include <algorithm>
#include <cstring>

#include "text/cp437.h"

namespace {

// Matches the first `length` characters of `pattern` against the `size`
// characters of `name`. The pattern type says which of its characters are
// '*', which '?' and whether one stands for a character of the name.
template <class Pattern, class Name>
bool glob(const Pattern& pattern, std::size_t length, const Name& name, std::size_t size) {
    std::size_t p = 0, n = 0;
    std::size_t star = length;  // position after the last '*' seen, none yet
    std::size_t star_name = 0;
    bool starred = false;
    while (n < size) {
        if (p < length && pattern.star(p)) {
            star = ++p;
            star_name = n;
            starred = true;
        } else if (p < length && (pattern.any(p) || pattern.same(p, name, n))) {
            ++p;
            ++n;
        } else if (starred) {
            // Let the last '*' take one more character and try again.
            p = star;
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < length && pattern.star(p)) ++p;
    return p == length;
}

// A name with no dot has no extension, and DOS patterns say so: "README.*"
// also finds README ("*.*" every name), and "NOTES." finds NOTES ("*." the
// names without a dot). The length of `pattern` without such an ending, or
// `length` itself where it has none.
template <class Pattern>
std::size_t without_extension(const Pattern& pattern, std::size_t length) {
    if (length >= 2 && pattern.star(length - 1) && pattern.dot(length - 2)) return length - 2;
    if (length >= 1 && pattern.dot(length - 1)) return length - 1;
    return length;
}

template <class Pattern, class Name>
bool dos_match(const Pattern& pattern, std::size_t length, const Name& name, std::size_t size,
               bool name_has_dot) {
    if (glob(pattern, length, name, size)) return true;
    const std::size_t cut = without_extension(pattern, length);
    return cut != length && !name_has_dot && glob(pattern, cut, name, size);
}

struct Cp437Pattern {
    const char* text;
    bool star(std::size_t p) const { return text[p] == '*'; }
    bool any(std::size_t p) const { return text[p] == '?'; }
    bool dot(std::size_t p) const { return text[p] == '.'; }
    bool same(std::size_t p, const char* name, std::size_t n) const {
        return upper_cp437(text[p]) == upper_cp437(name[n]);
    }
};

bool same_char(const RealChar& pattern, const RealChar& name) {
    return pattern.exact ? pattern.real == name.real
                         : upper_cp437(pattern.shown) == upper_cp437(name.shown);
}

struct RealPattern {
    const RealText& text;
    bool star(std::size_t p) const { return !text[p].exact && text[p].shown == '*'; }
    bool any(std::size_t p) const { return !text[p].exact && text[p].shown == '?'; }
    bool dot(std::size_t p) const { return !text[p].exact && text[p].shown == '.'; }
    bool same(std::size_t p, const RealText& name, std::size_t n) const {
        return same_char(text[p], name[n]);
    }
};

}  // namespace

bool pattern_matches(const char* pattern, const char* name) {
    return dos_match(Cp437Pattern{pattern}, std::strlen(pattern), name, std::strlen(name),
                     std::strchr(name, '.') != nullptr);
}

bool pattern_matches(const RealText& pattern, const RealText& name) {
    const bool name_has_dot =
        std::any_of(name.begin(), name.end(), [](const RealChar& c) { return c.shown == '.'; });
    return dos_match(RealPattern{pattern}, pattern.size(), name, name.size(), name_has_dot);
}

NameMatcher::NameMatcher(RealText pattern, Fold fold)
    : pattern_(fold ? fold(std::move(pattern)) : std::move(pattern)), fold_(fold) {
    shown_forms_decide_ =
        !std::any_of(pattern_.begin(), pattern_.end(), [](const RealChar& c) { return c.exact; });
    shown_pattern_ = shown_form(pattern_);
    every_name_ = shown_forms_decide_ && (shown_pattern_ == "*" || shown_pattern_ == "*.*");
}

bool NameMatcher::matches(const std::string& real, const std::string& shown) const {
    if (every_name_) return true;
    if (shown_forms_decide_) return pattern_matches(shown_pattern_.c_str(), shown.c_str());
    RealText name = real_text_of(real, true);
    if (fold_) name = fold_(std::move(name));
    return pattern_matches(pattern_, name);
}

bool names_entry(const RealText& component, const RealText& name) {
    if (component.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!same_char(component[i], name[i])) return false;
    return true;
}
