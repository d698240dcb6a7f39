#pragma once
// The process around the program.

#include <cstdio>

/// Puts /dev/null, opened read-only, on standard input, output and error
/// where they are closed: the terminal opened later must not land on one of
/// them, and a write to a closed standard output must still fail.
void guard_standard_streams();

/// The program's arguments as UTF-8 text, for the rest of the run: `argv`
/// itself where the system passes UTF-8 (or bytes) already; rebuilt from the
/// system's own form where it does not. *argc follows.
char** program_arguments(int* argc, char** argv);

/// Where this system's user finds the manual, for the help text: the man
/// page, or the web page that comes beside qv.exe.
const char* manual_hint();

/// True when `stream` writes to a terminal (a console), where the shell's
/// prompt follows whatever the program wrote last.
bool stream_is_terminal(std::FILE* stream);

/// True when `a` and `b` write to one and the same file or pipe, where
/// what one writes follows on what the other wrote (`2>&1`).
bool streams_share_a_file(std::FILE* a, std::FILE* b);

/// The system's own words for the code of a failed system call: errno's on
/// POSIX, GetLastError's on Windows; as strerror, in a buffer that the next
/// call may overwrite.
const char* system_error_text(int code);
