#pragma once
// A command line split into its words as cmd's own commands read theirs:
// Windows hands a program its command line whole, and a path such as
// "C:\Program Files\" must reach it as typed.

#include <string>
#include <vector>

/// The words of `line`, the program's name first: spaces and tabs separate
/// them outside double quotes; a double quote starts or ends quoting and is
/// dropped (so `""` is an empty word, and a quote left open ends with the
/// line); a backslash is always itself.
std::vector<std::wstring> split_command_line(const std::wstring& line);
