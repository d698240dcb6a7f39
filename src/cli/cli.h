#pragma once
// The command and the run sequence: options, the full filespec and the
// usage text. The end of the program is core/exit.h.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/exit.h"
#include "platform/os2types.h"
#include "text/real_text.h"

/// The whole program: command line, scan, sort, listing. Returns the exit status.
int qv_main(int argc, char** argv);

/// The way out where an exception cannot be thrown or is not caught (a
/// terminate handler): says so on standard error, leaves the screen as it
/// was found where it can, and ends the program with status 1.
[[noreturn]] void leave_on_terminate();

/// Reads the options into `options` and resolves the filespec argument into
/// catalog.filespec and catalog.drive_number. An argument that begins with
/// '/' and names an existing path (DosQFileMode) is a filespec, and so is
/// every argument after "--". Ends the program after the usage text (/? or
/// --help) and the version (--version) with status 0, and after "Invalid
/// path\n" with status 1.
void parse_command_line(int argc, char** argv);

/// Writes the usage text to message_stream.
void print_usage();

/// Resolves `source` against the current drive and directory into an
/// absolute path with '\' separators, over the real text of both: its
/// code-page-437 form goes to `destination`, and the real text is kept
/// behind it (real_text_behind) for the search. False when ".." climbs
/// above the root, the drive has no current directory, or the result
/// passes capacity - 1 characters.
bool resolve_full_path(char* destination, const RealText& source, std::size_t capacity);
/// The same for code-page-437 text as typed, every character standing for its glyph.
bool resolve_full_path(char* destination, const char* source, std::size_t capacity);

/// The drive number of a full filespec: its first character, upper-cased, less 64.
std::uint16_t drive_number(const char* filespec);
