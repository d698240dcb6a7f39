#pragma once
// The command and the run sequence: options, the full filespec and the
// usage text. The end of the program is exit/exit.h.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "display/display.h"
#include "exit/exit.h"
#include "platform/filesys.h"
#include "platform/os2types.h"
#include "platform/video.h"
#include "text/code_page_choice.h"
#include "text/real_text.h"

/// The whole program on the platform's own drives and screen: command
/// line, scan, sort, listing. Returns the exit status.
int qv_main(int argc, char** argv);

/// The way out where an exception cannot be thrown or is not caught (a
/// terminate handler): says so on standard error, leaves the screen as it
/// was found where it can, and ends the program with status 1.
[[noreturn]] void leave_on_terminate();

/// Where complaints about the command line and the run's failures go:
/// standard error (tests redirect it).
extern std::FILE* error_stream;

/// The colours that the command line asks for: the last --color before
/// "--" with a value it knows, or unasked. Read before any option acts,
/// since option C clears the screen, which must be opened as asked.
ColorWhen ask_for_colors(int argc, char** argv);

/// The code page in force, chosen in the same pass as the colours: from the
/// value of the last --codepage before "--" that names a page or "auto",
/// else as without it (choose_native_code_page). A wrong QV_CODEPAGE ends
/// the program with status 1 after its message on error_stream; a wrong
/// --codepage is left to parse_command_line, as a wrong --color is.
CodePageChoice ask_for_code_page(int argc, char** argv);

/// Reads the options into `options` (option C clears `console`) and
/// returns the filespec arguments as given, in order; with at most one,
/// resolves it over `files` into the catalogue (resolve_filespec). Where
/// paths begin with '/', an argument beginning with '/' is a filespec
/// unless it is made only of option letters ("/1", "/DN", "/?"); every
/// argument after "--" is one. Ends the program after the usage text (/?
/// or --help) and the version (--version) with status 0, and with status 1
/// after "Invalid path\n", or a long option it does not know (or a wrong
/// value of --color, --codepage or --limit) on error_stream.
std::vector<std::string> parse_command_line(int argc, char** argv, Console& console,
                                            FileSystem& files);

/// Resolves a filespec argument (UTF-8) into *resolved; false where it
/// names no path (resolve_full_path).
bool resolve_argument(FileSystem& files, const std::string& argument, RealText* resolved);
/// Puts the resolved path into catalog.filespec, catalog.real_filespec and
/// catalog.drive_number.
void set_filespec(const RealText& resolved);
/// Resolves `argument` into the catalogue; ends the program with status 1
/// after "Invalid path\n" where it names no path.
void resolve_filespec(FileSystem& files, const std::string& argument);

/// Writes the usage text to message_stream.
void print_usage();
/// Writes what --help adds to the usage text: the port's own options.
void print_port_notes();

/// Resolves `source` against the current drive and directory of `files`
/// into an absolute path with '\' separators, over the real text of both,
/// into *resolved: its form in the code page is the filespec, its real text
/// what the search reaches. False when ".." climbs above the root, the
/// drive has no current directory, or the result passes capacity - 1
/// characters.
bool resolve_full_path(FileSystem& files, const RealText& source, std::size_t capacity,
                       RealText* resolved);

/// The drive number of a full filespec: its first character, upper-cased, less 64.
std::uint16_t drive_number(const char* filespec);
