// The run sequence, from the command line to the end of the program.
#include "catalog/catalog.h"
#include "cli/cli.h"
#include "display/display.h"

std::FILE* message_stream = stdout;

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
    }
    // A message or listing that could not be written is not a success.
    if (!finish_console()) status = 1;
    if (std::fflush(message_stream) != 0 || std::ferror(message_stream)) status = 1;
    return status;
}
