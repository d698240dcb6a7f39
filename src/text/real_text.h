#pragma once
// Text in the code page in force shows a character the page lacks as '?'.
// That '?' names nothing: a path carries the real text behind each of its
// characters, so that a search reaches exactly the entry a name came from.
// Real text is UTF-8 on every platform (on POSIX a name's bytes, valid UTF-8
// or not; on Windows the UTF-8 form of its UTF-16).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "text/code_pages.h"

/// One character of text in the code page and the real text behind it. Read
/// from a RealText, `real` points into it: it holds while that text does.
struct RealChar {
    char shown;             // the byte in the code page
    bool exact;             // names `real` and nothing else: never a wildcard or a separator
    std::string_view real;  // one UTF-8 character, or one byte that is not UTF-8
};

/// Characters in the code page with the real text behind each: the bytes
/// shown in one string, the real text in another, and for each character
/// whether it is exact and where its real text ends. A sequence of RealChar,
/// read by value.
class RealText {
public:
    class const_iterator;
    using iterator = const_iterator;
    using value_type = RealChar;
    using size_type = std::size_t;

    RealText() = default;
    RealText(std::initializer_list<RealChar> chars);
    RealText(const_iterator first, const_iterator last);

    std::size_t size() const { return shown_.size(); }
    bool empty() const { return shown_.empty(); }

    char shown_at(std::size_t i) const { return shown_[i]; }
    bool exact_at(std::size_t i) const { return exact_[i] != 0; }
    std::string_view real_at(std::size_t i) const {
        const std::size_t start = i == 0 ? 0 : end_at(i - 1);
        return std::string_view(real_).substr(start, end_at(i) - start);
    }
    RealChar operator[](std::size_t i) const {
        return RealChar{shown_at(i), exact_at(i), real_at(i)};
    }
    RealChar back() const { return (*this)[size() - 1]; }

    const_iterator begin() const;
    const_iterator end() const;

    /// The bytes in the code page, and the real text, all the characters in a row.
    const std::string& shown() const { return shown_; }
    const std::string& real() const { return real_; }

    /// The `count` characters from `at` on.
    RealText slice(std::size_t at, std::size_t count) const;

    /// Room for `chars` characters of `real_bytes` bytes of real text in all.
    void reserve(std::size_t chars, std::size_t real_bytes) {
        shown_.reserve(chars);
        exact_.reserve(chars);
        real_.reserve(real_bytes);
    }
    void push_back(const RealChar& c) { push_back(c.shown, c.exact, c.real); }
    void push_back(char shown, bool exact, std::string_view real);
    void append(const RealText& text);
    /// The `count` characters of `text` from `at` on, at the end.
    void append(const RealText& text, std::size_t at, std::size_t count);
    /// The characters of [first, last) before `at`; returns where the first went.
    const_iterator insert(const_iterator at, const_iterator first, const_iterator last);
    void pop_back();
    void clear();

private:
    friend void real_text_into(const CodePage& page, const std::string& text, bool all_exact,
                               RealText* out);
    friend RealText typed_text_of(const CodePage& page, const std::string& shown);
    friend RealText typed_ascii(const std::string& ascii);

    std::size_t end_at(std::size_t i) const { return ends_.empty() ? i + 1 : ends_[i]; }
    void write_out_ends(std::size_t count);

    std::string shown_;
    std::string real_;
    std::string exact_;  // 1 for an exact character, else 0
    // Where each character's real text ends; empty while each is one byte.
    std::vector<std::uint32_t> ends_;
};

/// Reads a RealText's characters by value, as RealChar.
class RealText::const_iterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = RealChar;
    using difference_type = std::ptrdiff_t;
    using reference = RealChar;
    struct pointer {
        RealChar c;
        const RealChar* operator->() const { return &c; }
    };

    const_iterator() = default;
    const_iterator(const RealText* text, std::size_t at) : text_(text), at_(at) {}

    RealChar operator*() const { return (*text_)[at_]; }
    pointer operator->() const { return pointer{**this}; }
    RealChar operator[](difference_type n) const { return *(*this + n); }

    const_iterator& operator++() { return ++at_, *this; }
    const_iterator operator++(int) { return const_iterator(text_, at_++); }
    const_iterator& operator--() { return --at_, *this; }
    const_iterator operator--(int) { return const_iterator(text_, at_--); }
    const_iterator& operator+=(difference_type n) { return at_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return at_ -= n, *this; }
    friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
    friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
    friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
        return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
        return a.at_ == b.at_;
    }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) { return !(a == b); }
    friend bool operator<(const const_iterator& a, const const_iterator& b) {
        return a.at_ < b.at_;
    }
    friend bool operator>(const const_iterator& a, const const_iterator& b) { return b < a; }
    friend bool operator<=(const const_iterator& a, const const_iterator& b) { return !(b < a); }
    friend bool operator>=(const const_iterator& a, const const_iterator& b) { return !(a < b); }

private:
    friend class RealText;
    const RealText* text_ = nullptr;
    std::size_t at_ = 0;
};

inline RealText::const_iterator RealText::begin() const { return const_iterator(this, 0); }
inline RealText::const_iterator RealText::end() const { return const_iterator(this, size()); }

/// `text` (UTF-8) character by character, as utf8_to_code_page converts it
/// to `page`. A character is exact when `all_exact` is set, or when its glyph
/// in the page does not give it back (a character the page lacks, a control
/// character, a byte that is not UTF-8).
RealText real_text_of(const CodePage& page, const std::string& text, bool all_exact);
/// The same into *out, whose room it keeps: for text made again and again.
void real_text_into(const CodePage& page, const std::string& text, bool all_exact, RealText* out);

/// Text in `page` as the user typed it: no character exact, each one
/// standing for its own glyph.
RealText typed_text_of(const CodePage& page, const std::string& shown);

/// ASCII text (0x20-0x7E) as typed, the same in every page: the program's
/// own separators, roots and patterns.
RealText typed_ascii(const std::string& ascii);

/// The bytes of `text` in its code page.
inline std::string shown_form(const RealText& text) { return text.shown(); }
/// The real text of `text`, all its characters in a row.
inline std::string real_form(const RealText& text) { return text.real(); }

/// True when `c` is a '\' or '/' that separates segments.
inline bool is_path_separator(const RealChar& c) {
    return !c.exact && (c.shown == '\\' || c.shown == '/');
}
/// The same for the character at `i` of `text`.
inline bool is_path_separator(const RealText& text, std::size_t i) {
    return !text.exact_at(i) && (text.shown_at(i) == '\\' || text.shown_at(i) == '/');
}

/// Where the last segment of `path` starts: after its last separator.
inline std::size_t last_segment_start(const RealText& path) {
    std::size_t at = path.size();
    while (at > 0 && !is_path_separator(path, at - 1)) --at;
    return at;
}

/// `path` cut at its separators; a leading separator gives an empty first piece.
std::vector<RealText> path_segments(const RealText& path);

/// True when `segment` holds a wildcard: a '*' or '?' that is not exact.
bool holds_wildcard(const RealText& segment);

/// True when the last segment of `path` holds a wildcard: the scan never
/// completes such a filespec with "\*.*".
bool last_segment_holds_wildcard(const RealText& path);
