#pragma once
// UTF-16, the text of the Win32 API, in code page 437 and back.

#include <cstddef>
#include <string>

/// UTF-16 text (a name, a path, a label, a key) in code page 437, as
/// utf8_to_cp437 has it: '?' for a character code page 437 lacks and for a
/// lone half of a surrogate pair.
std::string wide_to_cp437(const wchar_t* text, std::size_t length);
std::string wide_to_cp437(const std::wstring& text);

/// Code-page-437 text of a path as UTF-16: ASCII as it is, and every byte
/// that a Windows name cannot hold as such (0x01-0x1F, 0x80-0xFF) as its glyph.
std::wstring cp437_to_wide(const std::string& text);
