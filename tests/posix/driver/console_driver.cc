// Paints through the program's own console and screen device, from a script
// in the arguments, so that terminal tests run the production path:
//   mode            the mode query (screen_rows)
//   page N          page_row := N
//   color N         set_text_color(N)
//   text S          write_text(S); S may hold \n \r \\ and \xHH
//   row N           end_row(N)
//   clear           clear_screen()
//   key             read_key()
//   cli ARG         the command line ARG read and started, as qv would (e.g. /C)
//   pid FILE        writes the process id to FILE
//   signal N        raises signal N (e.g. a stop while painting)
// It paints on the screen that qv builds, and ends as qv does: the console
// finished, standard output flushed.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/cli.h"
#include "cli/run.h"
#include "display/display.h"
#include "doubles/console_probe.h"
#include "platform/native.h"
#include "platform/process.h"

namespace {

std::string unescape(const char* s) {
    std::string out;
    for (; *s; ++s) {
        if (*s != '\\' || !s[1]) {
            out += *s;
            continue;
        }
        ++s;
        if (*s == 'n') {
            out += '\n';
        } else if (*s == 'r') {
            out += '\r';
        } else if (*s == 'x' && s[1] && s[2]) {
            const char hex[3] = {s[1], s[2], '\0'};
            out += static_cast<char>(std::strtoul(hex, nullptr, 16));
            s += 2;
        } else {
            out += *s;
        }
    }
    return out;
}

std::uint16_t number(const char* s) { return static_cast<std::uint16_t>(std::atoi(s)); }

void run_script(int argc, char** argv, Console& console) {
    for (int i = 1; i < argc; ++i) {
        const std::string command = argv[i];
        const char* arg = i + 1 < argc ? argv[i + 1] : nullptr;
        if (command == "mode") {
            ConsoleProbe::query_screen_mode(console);
            continue;
        }
        if (command == "clear") {
            console.clear_screen();
            continue;
        }
        if (command == "key") {
            console.read_key();
            continue;
        }
        if (!arg) {
            std::fprintf(stderr, "console_driver: %s needs an argument\n", command.c_str());
            std::exit(2);
        }
        ++i;
        if (command == "page") {
            ConsoleProbe::set_page_row(console, number(arg));
        } else if (command == "color") {
            console.set_text_color(static_cast<Color>(number(arg) & 0x0F));
        } else if (command == "text") {
            console.write_text(unescape(arg).c_str());
        } else if (command == "row") {
            console.end_row(number(arg) != 0);
        } else if (command == "cli") {
            // Options only: the disk is the platform's, and nothing is searched.
            const std::unique_ptr<Disk> disk = make_native_disk();
            FileSystem files(*disk, code_page_437());
            Catalog catalog;
            start_run(read_command_line({arg}, native_environment(true)), console, files, &catalog);
        } else if (command == "pid") {
            std::FILE* f = std::fopen(arg, "w");
            if (f) {
                std::fprintf(f, "%ld\n", static_cast<long>(getpid()));
                std::fclose(f);
            }
        } else if (command == "signal") {
            raise(std::atoi(arg));
        } else {
            std::fprintf(stderr, "console_driver: unknown command %s\n", command.c_str());
            std::exit(2);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    guard_standard_streams();
    NativeScreen screen(ColorWhen::unasked, code_page_437(), false, kDefaultColumns);
    Console console(screen);
    int status = 0;
    try {
        run_script(argc, argv, console);
    } catch (const ProgramExit& exit) {
        status = exit.status;
    }
    if (console.finish().failure != DeviceEnd::Failure::none) status = 1;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = 1;
    return status;
}
