// The command line and the usage text.
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "core/records.h"
#include "display/display.h"
#include "platform/cp437.h"
#include "platform/real_text.h"

namespace {

// Each option character acts at once, so /C? clears first and /?C does not.
void act_on_option(char letter) {
    switch (upper_ascii(letter)) {
        case '1': options.columns = 1; break;
        case '2': options.columns = 2; break;
        case '4': options.columns = 4; break;
        case '6': options.columns = 6; break;
        case 'D': options.sort_key = 'D'; break;
        case 'F': options.show_filter = 'F'; break;
        case 'S': options.show_filter = 'S'; break;
        case 'K': options.size_unit = 'K'; break;
        case 'N': options.newest_only = 'N'; break;
        case 'C':
            clear_screen();
            std::fputs("\n\n", message_stream);
            std::fflush(message_stream);
            break;
        case '?':
            print_usage();
            end_program(0);
        default: break;  // unknown letters, 3 and 5 are ignored
    }
}

}  // namespace

void print_usage() {
    static const char* const kPieces[] = {
        "QV (Quervan) Utility - Version 1.4 - 1/18/91\n\n",
        "Command Syntax:\n\n",
        "  QV [options] [filespec]\n\n",
        "  options:\n",
        "    /D - Sort Directory by Date (Default by File Name/Type)\n",
        "    /N - Show Newest Files Only\n",
        "    /F - Show Files Only (No Directories)\n",
        "    /S - Show Subdirectories Only (No Files)\n",
        "    /K - Show Size in Kbytes\n",
        "    /1 - 1 Column Display (File Names, Sizes, Date/Time, Attr)\n",
        "    /2 - 2 Column Display (File Names, Sizes, Date/Time)\n",
        "    /4 - 4 Column Display (File Names, Sizes) DEFAULT!!\n",
        "    /6 - 6 Column Display (File Names)\n",
        "    /C - Clear Screen before Display\n",
        "    /? - Help\n\n",
        "  filespec:\n",
        "    Optional - if omitted, current directory is displayed\n",
        "    Drive, directory name and filename wildcards may be used\n",
    };
    for (const char* piece : kPieces) std::fputs(piece, message_stream);
}

std::uint16_t drive_number(const char* filespec) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(upper_ascii(filespec[0])) - 64);
}

void parse_command_line(int argc, char** argv) {
    std::string filespec_argument;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--version") == 0) {
            // At once, as '?' acts: nothing after it is read.
            std::fputs("qv " QV_VERSION "\n", message_stream);
            end_program(0);
        }
        if (arg[0] == '/' || arg[0] == '-') {
            for (const char* p = arg + 1; *p; ++p) act_on_option(*p);
        } else {
            // Text inside the program is code page 437, as names and paths
            // are; the platform keeps the real text for the search.
            filespec_argument = argument_to_cp437(arg);
        }
    }
    if (!resolve_full_path(catalog.filespec, filespec_argument.c_str(), FULL_PATH_CAPACITY)) {
        std::fputs("Invalid path\n", message_stream);
        end_program(1);
    }
    catalog.drive_number = drive_number(catalog.filespec);
}
