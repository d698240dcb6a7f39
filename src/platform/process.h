#pragma once
// The process around the program.

/// Puts /dev/null, opened read-only, on standard input, output and error
/// where they are closed: the terminal opened later must not land on one of
/// them, and a write to a closed standard output must still fail.
void guard_standard_streams();
