#pragma once
// A value from the command line or the environment as a message shows it.

#include <string>

/// `value` as a message quotes it: control bytes as '?' (the terminal would
/// act on them), and one longer than 64 bytes cut where a character ends,
/// with "..." after it.
std::string value_in_message(const std::string& value);
