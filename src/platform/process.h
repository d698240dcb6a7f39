#pragma once
// The process around the program.

/// Puts /dev/null, opened read-only, on standard input, output and error
/// where they are closed: the terminal opened later must not land on one of
/// them, and a write to a closed standard output must still fail.
void guard_standard_streams();

/// The program's arguments as UTF-8 text, for the rest of the run: `argv`
/// itself where the system passes UTF-8 (or bytes) already; rebuilt from the
/// system's own form where it does not. *argc follows.
char** program_arguments(int* argc, char** argv);
