#pragma once
// The end of the program: the message stream, the program end that every
// stage may call, and the naming of an operating-system error that ends it.
// Below both the scan and the run sequence, which end the program alike.

#include <cstdio>
#include <string>

#include "platform/os2types.h"

/// Where the usage text and the messages go: standard output (tests redirect it).
extern std::FILE* message_stream;

/// Thrown by end_program and caught by the run sequence, so that every way
/// out restores the console and flushes standard output.
struct ProgramExit {
    int status;
};

/// Ends the program with `status`.
[[noreturn]] void end_program(int status);

/// The name of an OS/2 error code, or "Undefined Error %d" for one without.
std::string os_error_text(USHORT code);

/// The reason a search failed with `code`, in words ("no such file or
/// directory"), or null for a code without one.
const char* os_error_reason(USHORT code);

/// True for the codes of a search that found nothing there: no such file,
/// no such directory, no match.
bool files_missing(USHORT code);

/// Writes the name of an OS/2 error code (or "Undefined Error %d") with no
/// line end, and ends the program with status 1.
[[noreturn]] void report_os_error(USHORT code);
