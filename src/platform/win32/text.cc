// UTF-16, the text of the Win32 API, and code page 437, the program's.
#include "platform/win32/text.h"

#include "platform/cp437.h"

namespace {

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_high_surrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

std::string wide_to_cp437(const wchar_t* text, std::size_t length) {
    // Through UTF-8, so that both sides of the program share one table.
    std::string utf8;
    utf8.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        const wchar_t c = text[i];
        if (is_high_surrogate(c) && i + 1 < length && is_low_surrogate(text[i + 1])) {
            append_utf8(utf8, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                  (static_cast<char32_t>(text[i + 1]) - 0xDC00));
            ++i;
        } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
            utf8 += '?';  // a lone half of a pair names no character
        } else {
            append_utf8(utf8, static_cast<char32_t>(c));
        }
    }
    return utf8_to_cp437(utf8);
}

std::string wide_to_cp437(const std::wstring& text) {
    return wide_to_cp437(text.data(), text.size());
}

std::wstring cp437_to_wide(const std::string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x80)
            out += static_cast<wchar_t>(byte);
        else
            out += static_cast<wchar_t>(cp437_glyph(byte));
    }
    return out;
}
