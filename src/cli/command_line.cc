// The command line and the usage text.
#include <string>

#include "cli/cli.h"
#include "core/records.h"
#include "display/display.h"
#include "text/cp437.h"
#include "platform/filesys.h"
#include "text/real_text.h"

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

// Whether `arg`, which begins with '/', names an existing path rather than
// options: the whole of it when it holds no other '/', else the directory
// before its last '/'. Either way it is resolved as the filespec would be.
bool names_existing_path(const std::string& arg) {
    const std::size_t last = arg.rfind('/');
    const bool whole = last == 0;
    char full[FULL_PATH_CAPACITY];
    const RealText named = real_text_of(whole ? arg : arg.substr(0, last), false);
    if (!resolve_full_path(full, named, sizeof full)) return false;
    USHORT attribute = 0;
    if (DosQFileMode(full, &attribute) != NO_ERROR) return false;
    return whole || (attribute & 0x10) != 0;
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
    std::string filespec_argument;  // as given, UTF-8
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool is_filespec = options_ended || (arg[0] != '/' && arg[0] != '-');
        if (!options_ended) {
            // The words act at once, as '?' does: nothing after them is read.
            if (arg == "--version") {
                std::fputs("qv " QV_VERSION "\n", message_stream);
                end_program(0);
            }
            if (arg == "--help") {
                print_usage();
                end_program(0);
            }
            if (arg == "--") {
                options_ended = true;
                continue;
            }
            // An absolute path as the shell hands it over (qv /etc, qv ~).
            if (arg[0] == '/' && arg.size() > 1) {
                is_filespec = names_existing_path(arg);
            }
        }
        if (is_filespec) {
            filespec_argument = arg;
        } else {
            for (std::size_t k = 1; k < arg.size(); ++k) act_on_option(arg[k]);
        }
    }
    // Resolved over its real text: the filespec is its code-page-437 form,
    // as names and paths inside the program are, and the search reaches
    // what the real text names.
    if (!resolve_full_path(catalog.filespec, real_text_of(filespec_argument, false),
                           FULL_PATH_CAPACITY)) {
        std::fputs("Invalid path\n", message_stream);
        end_program(1);
    }
    catalog.drive_number = drive_number(catalog.filespec);
}
