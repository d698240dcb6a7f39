/*
 * Matches DOS wildcard patterns against names, either as bytes of a code page or as real text,
 * where an exact character counts by its real form. Both go through dos_match and glob, which ask
 * a pattern type what is a wildcard and what matches. NameMatcher folds and examines its pattern
 * once, then picks the cheapest sufficient test for each name. names_entry compares without
 * wildcards, but by the same rule for single characters.
 */
#include "text/find_match.h"

#include <cstring>

#include "text/code_pages.h"

namespace {

// The first `length` characters of `pattern` against the `size` of `name`;
// the pattern type tells a '*', a '?' and a character that matches.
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
            // Only the last '*' is ever retried, as an earlier one taking more could gain nothing.
            // With "*ab" on "aab", 'b' fails against the second 'a', so the '*' takes the first
            // 'a' and "ab" matches the rest.
            n = ++star_name;
        } else {
            return false;
        }
    }
    while (p < length && pattern.star(p)) ++p;
    // The name is used up, so what is left of the pattern may only be '*', each matching nothing:
    // "A*" matches "A".
    return p == length;
}

// `length` less a final ".*" or ".": DOS lets those match a name with no dot
// ("README.*" finds README, "NOTES." NOTES).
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
    // "README.*" is cut to "README" and tried again. The dot test keeps "*.", cut to "*", from
    // matching "A.B".
    return cut != length && !name_has_dot && glob(pattern, cut, name, size);
}

struct ShownPattern {
    const CodePage& page;
    const char* text;
    bool star(std::size_t p) const { return text[p] == '*'; }
    bool any(std::size_t p) const { return text[p] == '?'; }
    bool dot(std::size_t p) const { return text[p] == '.'; }
    bool same(std::size_t p, const char* name, std::size_t n) const {
        return code_page_upper(page, text[p]) == code_page_upper(page, name[n]);
    }
};

// The `p`-th character of `pattern` against the `n`-th of `name`.
bool same_char(const CodePage& page, const RealText& pattern, std::size_t p, const RealText& name,
               std::size_t n) {
    // Exact characters compare as they are, with no case folding here: a caller that wants them
    // case-blind folds both sides first.
    return pattern.exact_at(p) ? pattern.real_at(p) == name.real_at(n)
                               : code_page_upper(page, pattern.shown_at(p)) ==
                                     code_page_upper(page, name.shown_at(n));
}

struct RealPattern {
    const CodePage& page;
    const RealText& text;
    // An exact '*', '?' or '.' is part of a name, so it gets no special meaning.
    bool typed(std::size_t p, char c) const { return !text.exact_at(p) && text.shown_at(p) == c; }
    bool star(std::size_t p) const { return typed(p, '*'); }
    bool any(std::size_t p) const { return typed(p, '?'); }
    bool dot(std::size_t p) const { return typed(p, '.'); }
    bool same(std::size_t p, const RealText& name, std::size_t n) const {
        return same_char(page, text, p, name, n);
    }
};

}  // namespace

bool pattern_matches(const CodePage& page, const char* pattern, const char* name) {
    return dos_match(ShownPattern{page, pattern}, std::strlen(pattern), name, std::strlen(name),
                     std::strchr(name, '.') != nullptr);
}

bool pattern_matches(const CodePage& page, const RealText& pattern, const RealText& name) {
    const bool name_has_dot = name.shown().find('.') != std::string::npos;
    return dos_match(RealPattern{page, pattern}, pattern.size(), name, name.size(), name_has_dot);
}

// Keeps a pointer to `page`, which must outlive the matcher.
NameMatcher::NameMatcher(RealText pattern, const CodePage& page, Fold fold)
    : pattern_(fold ? fold(std::move(pattern)) : std::move(pattern)), page_(&page), fold_(fold) {
    shown_forms_decide_ = true;
    // A single exact character is enough to require the real text of each name.
    for (std::size_t i = 0; i < pattern_.size(); ++i)
        shown_forms_decide_ = shown_forms_decide_ && !pattern_.exact_at(i);
    shown_pattern_ = shown_form(pattern_);
    every_name_ = shown_forms_decide_ && (shown_pattern_ == "*" || shown_pattern_ == "*.*");
}

bool NameMatcher::matches(const std::string& real, const std::string& shown) const {
    if (every_name_) return true;
    if (shown_forms_decide_) return pattern_matches(*page_, shown_pattern_.c_str(), shown.c_str());
    RealText name = real_text_of(*page_, real, true);
    // The pattern was folded in the constructor; the name needs the same fold, or exact letters
    // differing in case would not match.
    if (fold_) name = fold_(std::move(name));
    return pattern_matches(*page_, pattern_, name);
}

bool names_entry(const CodePage& page, const RealText& component, const RealText& name) {
    // Equal sizes keep index i valid in both texts below.
    if (component.size() != name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (!same_char(page, component, i, name, i)) return false;
    return true;
}
