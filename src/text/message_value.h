#pragma once
// A value from the command line or the environment as a message shows it.

#include <string>

/// `value` as a message quotes it: each control character, C0, DEL or C1
/// (U+0080 to U+009F in UTF-8), as '?' (the terminal would act on it), and
/// one longer than 64 bytes cut where a character ends, with "..." after it.
std::string value_in_message(const std::string& value);
