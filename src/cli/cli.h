#pragma once
// The command and the run sequence: the command line read into what the
// run is to do, the full filespec and the usage text. The end of the
// program is exit/exit.h.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records.h"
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

/// What the command line reads of the environment and the platform.
struct Environment {
    const char* codepage = nullptr;  ///< QV_CODEPAGE; null where it is not set
    const char* options = nullptr;   ///< QV_OPTIONS, read before the arguments; null where unset
    int native_page = 437;           ///< the page of the locale (POSIX) or the console (Windows)
    bool slash_starts_paths = true;  ///< paths are written from '/' on (POSIX)
};

/// What the command line asks the run to do.
struct CommandLine {
    enum class Action {
        list,     ///< list the filespecs (none: the current directory)
        usage,    ///< /?: the usage text, status 0
        help,     ///< --help: the usage text and the port's own notes, status 0
        version,  ///< --version, status 0
        fail,     ///< `error` on standard error, status 1
    };
    Action action = Action::list;
    /// Option C's clears of the screen, each with two line ends on standard
    /// output: made in turn before the action, as the letters come first.
    unsigned clears = 0;
    RunOptions options;
    /// The last --color before "--" with a value it knows.
    ColorWhen colors = ColorWhen::unasked;
    /// The page in force: the last --codepage before "--" that names one,
    /// else QV_CODEPAGE, else the environment's.
    CodePageChoice code_page;
    /// The filespec arguments as given (UTF-8), in order.
    std::vector<std::string> filespecs;
    /// For `fail`: what standard error gets, each line ended.
    std::string error;
    /// Lines for standard error that do not stop the run, each ended.
    std::vector<std::string> warnings;
    /// The value of QV_OPTIONS, as --help shows it (empty where unset).
    std::string options_variable;
};

/// Reads the arguments after the program's name. Each option letter acts
/// in turn (/C? clears before the usage text, /?C does not clear); the
/// first of /?, --help, --version or a wrong long option decides the
/// action, and nothing after it is read but the colours and the code page
/// asked for. An argument is a filespec after "--", where it does not
/// begin with '/' or '-', and, where '/' starts paths, where it begins
/// with '/' and is not made only of option letters ("/1", "/DN", "/?").
CommandLine read_command_line(std::vector<std::string> arguments, const Environment& env);

/// The start of the run on `line`: option C's clears of `console`, the
/// warnings, then the usage text, the help, the version or the error, each
/// of which ends the run; with at most one filespec, resolves it into
/// *catalog ("Invalid path\n" and status 1 where it names no path).
/// -1 where the run goes on to list, else the status it ends with.
int start_run(const CommandLine& line, Console& console, FileSystem& files, Catalog* catalog);

/// Resolves a filespec argument (UTF-8) into *resolved; false where it
/// names no path (resolve_full_path).
bool resolve_argument(FileSystem& files, const std::string& argument, RealText* resolved);

/// Where `argument` (UTF-8) is a directory part and a last segment that
/// resolve in turn to what the whole resolves to: true, with the start of
/// the last segment in *last_at (the part before it, up to and with its
/// separator, is empty for the current directory). False for a last
/// segment "", "." or "..", a separator doubled anywhere (a network name
/// among them), and a drive's relative path: those are resolved whole.
bool splits_at_last_segment(const std::string& argument, std::size_t* last_at);

/// What resolve_argument gives for an argument that splits_at_last_segment
/// at its `last` segment (UTF-8), from `directory`, what its directory part
/// resolves to: false where the whole is too long for a filespec.
bool resolve_in_directory(FileSystem& files, const RealText& directory, const std::string& last,
                          RealText* resolved);

/// Writes the usage text to message_stream.
void print_usage();
/// Writes what --help adds to the usage text: the port's own options, and
/// `options_variable`, the value of QV_OPTIONS, where it is not empty.
void print_port_notes(const std::string& options_variable = std::string());

/// Resolves `source` against the current drive and directory of `files`
/// into an absolute path with '\' separators, over the real text of both,
/// into *resolved: its form in the code page is the filespec, its real text
/// what the search reaches. False when ".." climbs above the root, the
/// drive has no current directory, or the result passes capacity - 1
/// characters.
bool resolve_full_path(FileSystem& files, const RealText& source, std::size_t capacity,
                       RealText* resolved);
