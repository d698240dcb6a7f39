// UTF-16, the text of the Win32 API, and the code page in force, the program's.
#include "platform/win32/text.h"

#include "platform/win32/windows_api.h"
#include "text/code_page_text.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace {

// UTF-16 as UTF-8, each lone half of a pair as `lone` gives it.
template <class Lone>
std::string to_utf8(const wchar_t* text, std::size_t length, Lone lone) {
    std::string utf8;
    utf8.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        // The bound is tested before text[i + 1] is read, so a high half in last place counts as
        // lone. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        if (is_high_surrogate(c) && i + 1 < length && is_low_surrogate(text[i + 1])) {
            append_utf8(utf8, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            lone(utf8, c);
        } else {
            append_utf8(utf8, static_cast<char32_t>(c));
        }
    }
    return utf8;
}

void append_wide(std::wstring& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<wchar_t>(cp);
    } else {
        // Undoes the sum in to_utf8: U+1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
        // D83D and lower ten bits 0x200 give DE00.
        out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
}

}  // namespace

std::string wide_to_code_page(const CodePage& page, const wchar_t* text, std::size_t length) {
    // Through UTF-8, so that both sides of the program share one table; a
    // lone half of a pair names no character.
    return utf8_to_code_page(page,
                             to_utf8(text, length, [](std::string& out, wchar_t) { out += '?'; }));
}

std::string wide_to_code_page(const CodePage& page, const std::wstring& text) {
    return wide_to_code_page(page, text.data(), text.size());
}

std::string wide_to_real(const wchar_t* text, std::size_t length) {
    return to_utf8(text, length,
                   [](std::string& out, wchar_t c) { append_utf8(out, static_cast<char32_t>(c)); });
}

std::string wide_to_real(const std::wstring& text) {
    return wide_to_real(text.data(), text.size());
}

std::wstring real_to_wide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // The halves of pairs are let through: wide_to_real wrote them.
        char32_t cp = 0;
        const std::size_t len = decode_utf8(text, i, &cp, true);
        if (len == 0) {
            out += static_cast<wchar_t>(0xFFFD);
            // Skipping a single byte lets decoding pick up again at the next valid sequence.
            ++i;
            continue;
        }
        append_wide(out, cp);
        i += len;
    }
    return out;
}

RealText fold_case(RealText text) {
    RealText folded;
    for (const RealChar& c : text) {
        std::string real(c.real);
        if (c.exact && real.size() == 1) {
            real[0] = upper_ascii(real[0]);  // ASCII, or one byte of a lone half
        } else if (c.exact && !real.empty()) {
            std::wstring wide = real_to_wide(real);
            wchar_t upper[2];
            const int n =
                wide.size() <= 2
                    ? LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                    static_cast<int>(wide.size()), upper, 2, nullptr, nullptr, 0)
                    : 0;
            if (n > 0) real = wide_to_real(upper, static_cast<std::size_t>(n));
        }
        folded.push_back(c.shown, c.exact, real);
    }
    return folded;
}
