// The run sequence, from the command line to the end of the program.
#include <exception>

#include "catalog/catalog.h"
#include "cli/cli.h"
#include "display/display.h"

std::FILE* message_stream = stdout;
std::FILE* error_stream = stderr;

void end_program(int status) { throw ProgramExit{status}; }

int qv_main(int argc, char** argv) {
    int status = 0;
    try {
        parse_command_line(argc, argv);
        scan_directory();
        sort_entries();
        show_listing();
    } catch (const ProgramExit& exit) {
        status = exit.status;
    } catch (const std::exception& e) {
        // Out of memory, say: the terminal must still be left as it was found.
        std::fprintf(stderr, "qv: %s\n", e.what());
        status = 1;
    } catch (...) {
        std::fputs("qv: unexpected failure\n", stderr);
        status = 1;
    }
    // A message or listing that could not be written is not a success.
    if (!finish_console()) status = 1;
    if (std::fflush(message_stream) != 0 || std::ferror(message_stream)) status = 1;
    return status;
}
