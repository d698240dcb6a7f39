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

struct Cp437Pattern {
    const char* text;
    bool star(std::size_t p) const { return text[p] == '*'; }
    bool any(std::size_t p) const { return text[p] == '?'; }
    bool same(std::size_t p, const char* name, std::size_t n) const {
        return upper_ascii(text[p]) == upper_ascii(name[n]);
    }
};

bool same_char(const RealChar& pattern, const RealChar& name) {
    return pattern.exact ? pattern.real == name.real
                         : upper_ascii(pattern.shown) == upper_ascii(name.shown);
}

struct RealPattern {
    const RealText& text;
    bool star(std::size_t p) const { return !text[p].exact && text[p].shown == '*'; }
    bool any(std::size_t p) const { return !text[p].exact && text[p].shown == '?'; }
    bool same(std::size_t p, const RealText& name, std::size_t n) const {
        return same_char(text[p], name[n]);
    }
};

}  // namespace

bool pattern_matches(const char* pattern, const char* name) {
    const std::size_t length = std::strlen(pattern);
    const std::size_t size = std::strlen(name);
    const Cp437Pattern p{pattern};
    if (glob(p, length, name, size)) return true;
    // "README.*" also finds README, and "*.*" every name.
    return length >= 2 && pattern[length - 2] == '.' && pattern[length - 1] == '*' &&
           std::strchr(name, '.') == nullptr && glob(p, length - 2, name, size);
}

bool pattern_matches(const RealText& pattern, const RealText& name) {
    const std::size_t length = pattern.size();
    const RealPattern p{pattern};
    if (glob(p, length, name, name.size())) return true;
    if (length < 2 || !p.star(length - 1) || pattern[length - 2].exact ||
        pattern[length - 2].shown != '.')
        return false;
    for (const RealChar& c : name)
        if (c.shown == '.') return false;
    return glob(p, length - 2, name, name.size());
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

bool attributes_match(std::uint16_t attributes, std::uint16_t mask) {
    constexpr std::uint16_t kSpecial = 0x02 | 0x04 | 0x10;  // hidden, system, directory
    return (attributes & kSpecial & ~mask) == 0;
}
