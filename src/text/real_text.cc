/*
 * Builds and edits text held in parallel: a shown byte and an exact flag for each character, with
 * the real bytes run together in one string. The offsets in ends_ stay unwritten while each
 * character's real text is one byte; write_out_ends fills them in before the first one of another
 * length is added, and from then on they grow and shrink with the characters. The converters fill
 * these fields directly, while insert is put together from slice and append. The path helpers read
 * just the shown byte and the flag.
 */
#include "text/real_text.h"

#include "text/code_page_text.h"

RealText::RealText(std::initializer_list<RealChar> chars) {
    for (const RealChar& c : chars) push_back(c);
}

RealText::RealText(const_iterator first, const_iterator last) {
    if (first.text_ && first != last) *this = first.text_->slice(first.at_, last - first);
}

RealText RealText::slice(std::size_t at, std::size_t count) const {
    RealText part;
    // Without this, `at + count - 1` would wrap round for an empty slice at 0.
    if (count == 0) return part;
    const std::size_t start = at == 0 ? 0 : end_at(at - 1);
    const std::size_t end = end_at(at + count - 1);
    part.shown_.assign(shown_, at, count);
    part.exact_.assign(exact_, at, count);
    part.real_.assign(real_, start, end - start);
    if (ends_.empty()) return part;
    bool one_byte_each = true;
    for (std::size_t i = at; i < at + count && one_byte_each; ++i)
        one_byte_each = end_at(i) - (i == 0 ? 0 : end_at(i - 1)) == 1;
    if (one_byte_each) return part;
    part.ends_.reserve(count);
    // Offsets are rebased to the slice: from ends 1, 3, 4, slice(1, 2) has start 1 and gets the
    // ends 2, 3.
    for (std::size_t i = at; i < at + count; ++i)
        part.ends_.push_back(static_cast<std::uint32_t>(ends_[i] - start));
    return part;
}

// Correct only while ends_ is empty and the first `count` characters take one byte each.
void RealText::write_out_ends(std::size_t count) {
    ends_.reserve(shown_.capacity());
    for (std::size_t i = 1; i <= count; ++i) ends_.push_back(static_cast<std::uint32_t>(i));
}

void RealText::push_back(char shown, bool exact, std::string_view real) {
    const bool with_ends = !ends_.empty() || real.size() != 1;
    // size() must still be the old count here, so this comes before shown_ grows.
    if (ends_.empty() && with_ends) write_out_ends(size());
    real_.append(real.data(), real.size());  // first: `real` may be this text's own
    shown_ += shown;
    exact_ += static_cast<char>(exact);
    if (with_ends) ends_.push_back(static_cast<std::uint32_t>(real_.size()));
}

void RealText::append(const RealText& text) { append(text, 0, text.size()); }

void RealText::append(const RealText& text, std::size_t at, std::size_t count) {
    if (count == 0) return;
    if (&text == this) {
        append(slice(at, count));
        return;
    }
    const std::size_t real_start = at == 0 ? 0 : text.end_at(at - 1);
    const std::size_t real_end = text.end_at(at + count - 1);
    // Each character takes a byte at least: as many bytes, one each.
    const bool with_ends = !ends_.empty() || real_end - real_start != count;
    if (ends_.empty() && with_ends) write_out_ends(size());
    const std::size_t start = real_.size();
    shown_.append(text.shown_, at, count);
    exact_.append(text.exact_, at, count);
    real_.append(text.real_, real_start, real_end - real_start);
    if (!with_ends) return;
    ends_.reserve(size());
    // With 5 bytes here already and a source range starting at byte 2, a character that ends at 4
    // there ends at 5 + 4 - 2 = 7 here.
    for (std::size_t i = at; i < at + count; ++i)
        ends_.push_back(static_cast<std::uint32_t>(start + text.end_at(i) - real_start));
}

RealText::const_iterator RealText::insert(const_iterator at, const_iterator first,
                                          const_iterator last) {
    // Copied first, since `first` and `last` may point into this text, which is about to change.
    const RealText inserted(first, last);
    if (at.at_ == size()) {
        append(inserted);
    } else {
        RealText whole = slice(0, at.at_);
        whole.append(inserted);
        whole.append(slice(at.at_, size() - at.at_));
        *this = std::move(whole);
    }
    return const_iterator(this, at.at_);
}

// The text must not be empty. real_ is cut last, to the end of the character that has become the
// last one.
void RealText::pop_back() {
    shown_.pop_back();
    exact_.pop_back();
    if (!ends_.empty()) ends_.pop_back();
    real_.resize(empty() ? 0 : end_at(size() - 1));
}

void RealText::clear() {
    shown_.clear();
    real_.clear();
    exact_.clear();
    ends_.clear();
}

RealText real_text_of(const CodePage& page, const std::string& text, bool all_exact) {
    RealText out;
    real_text_into(page, text, all_exact, &out);
    return out;
}

void real_text_into(const CodePage& page, const std::string& text, bool all_exact, RealText* into) {
    RealText& out = *into;
    // Emptied before `text` is read, so `text` must not be this object's own real().
    out.clear();
    out.real_ = text;  // each character's real text is the next piece of it
    out.shown_.reserve(text.size());
    out.exact_.reserve(text.size());
    char glyph[4];
    bool with_ends = false;
    for (std::size_t i = 0; i < text.size();) {
        // Printable ASCII is itself in every page, and its own glyph.
        std::size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) - 0x20u < 0x5Fu) ++run;
        // The unsigned subtraction wraps for bytes below 0x20, so a run holds 0x20 to 0x7E only.
        if (run > i) {
            out.shown_.append(text, i, run - i);
            out.exact_.append(run - i, static_cast<char>(all_exact));
            if (with_ends)
                for (std::size_t end = i + 1; end <= run; ++end)
                    out.ends_.push_back(static_cast<std::uint32_t>(end));
            i = run;
            continue;
        }
        char byte;
        const std::size_t length = code_page_char_at(page, text, i, &byte);
        const std::string_view real(text.data() + i, length);
        // A Cyrillic letter in page 437 is shown as '?', whose glyph differs from the letter's own
        // bytes, so it is exact. A real '?' was taken by the run above and is exact only with
        // `all_exact`.
        const bool exact =
            all_exact ||
            real != std::string_view(
                        glyph, code_page_glyph_utf8(page, static_cast<unsigned char>(byte), glyph));
        if (!with_ends && length != 1) {
            out.write_out_ends(out.size());
            with_ends = true;
        }
        out.shown_ += byte;
        out.exact_ += static_cast<char>(exact);
        i += length;
        if (with_ends) out.ends_.push_back(static_cast<std::uint32_t>(i));
    }
}

RealText typed_text_of(const CodePage& page, const std::string& shown) {
    RealText out;
    out.shown_ = shown;
    out.exact_.assign(shown.size(), '\0');
    out.real_.reserve(shown.size());
    char glyph[4];
    bool with_ends = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::size_t length =
            code_page_glyph_utf8(page, static_cast<unsigned char>(shown[i]), glyph);
        if (!with_ends && length != 1) {
            // `i` and not size(): shown_ already holds the whole text, including characters not
            // yet converted.
            out.write_out_ends(i);
            with_ends = true;
        }
        out.real_.append(glyph, length);
        if (with_ends) out.ends_.push_back(static_cast<std::uint32_t>(out.real_.size()));
    }
    return out;
}

// ends_ can stay empty because each ASCII character is one byte of real text.
RealText typed_ascii(const std::string& ascii) {
    RealText out;
    out.shown_ = ascii;
    out.real_ = ascii;
    out.exact_.assign(ascii.size(), '\0');
    return out;
}

namespace {

bool separator_at(const RealText& text, std::size_t i) {
    return !text.exact_at(i) && (text.shown_at(i) == '\\' || text.shown_at(i) == '/');
}

bool wildcard_at(const RealText& text, std::size_t i) {
    return !text.exact_at(i) && (text.shown_at(i) == '*' || text.shown_at(i) == '?');
}

}  // namespace

// Empty pieces are kept: "\dir\" gives "", "dir" and "", and an empty path gives one empty piece.
std::vector<RealText> path_segments(const RealText& path) {
    std::size_t separators = 0;
    for (std::size_t i = 0; i < path.size(); ++i) separators += separator_at(path, i);
    std::vector<RealText> segments;
    segments.reserve(separators + 1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (separator_at(path, i)) {
            segments.push_back(path.slice(start, i - start));
            start = i + 1;
        }
    }
    segments.push_back(path.slice(start, path.size() - start));
    return segments;
}

bool holds_wildcard(const RealText& segment) {
    for (std::size_t i = 0; i < segment.size(); ++i)
        if (wildcard_at(segment, i)) return true;
    return false;
}

// Scans back from the end and stops at the last separator, so the '*' in "a*\b" does not count.
bool last_segment_holds_wildcard(const RealText& path) {
    for (std::size_t i = path.size(); i > 0 && !separator_at(path, i - 1); --i)
        if (wildcard_at(path, i - 1)) return true;
    return false;
}
