#pragma once
// UTF-16, the text of the Win32 API, in the code page in force and back,
// and as the real text that the platform keeps behind what it converted.

#include <cstddef>
#include <string>

#include "text/real_text.h"

/// UTF-16 text (a name, a path, a label, a key) in `page`, as
/// utf8_to_code_page has it: '?' for a character the page lacks and for a
/// lone half of a surrogate pair.
std::string wide_to_code_page(const CodePage& page, const wchar_t* text, std::size_t length);
std::string wide_to_code_page(const CodePage& page, const std::wstring& text);

/// UTF-16 text as real text: UTF-8, a lone half of a surrogate pair as the
/// three bytes UTF-8 would give its code point, so that every name comes
/// back whole. Each such half shows as three '?', one for each byte.
std::string wide_to_real(const wchar_t* text, std::size_t length);
std::string wide_to_real(const std::wstring& text);

/// Real text as UTF-16, the inverse of wide_to_real; a byte that neither
/// UTF-8 nor a lone half explains becomes U+FFFD.
std::wstring real_to_wide(const std::string& text);

/// `text` with the real text of each exact character in upper case, locale
/// aside: compared so, an exact character names its letter in either case,
/// as a name does on Windows.
RealText fold_case(RealText text);
