#pragma once
// The process around the program.

#include <cstdio>

/// Puts /dev/null, opened read-only, on standard input, output and error
/// where they are closed: the terminal opened later must not land on one of
/// them, and a write to a closed standard output must still fail.
void guard_standard_streams();

/// True when `stream` writes to a terminal (a console), where the shell's
/// prompt follows whatever the program wrote last.
bool stream_is_terminal(std::FILE* stream);
