// The run sequence, from the command line to the end of the program.
#include "cli/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "cli/cli.h"
#include "display/display.h"
#include "platform/filesys.h"
#include "platform/native.h"
#include "platform/process.h"
#include "text/ascii.h"
#include "text/message_value.h"

namespace {

// Out of memory, say: said on standard error, since standard output may be
// the very thing that failed; the terminal must still be left as it was
// found. Said once: the end of the run may meet the same want again.
int report_failure(const char* what, bool* reported) {
    if (!*reported) std::fprintf(error_stream, "qv: %s\n", what);
    *reported = true;
    return 1;
}

// Runs `stage`; the status the program ends with there, or -1 when it returned.
template <typename Stage>
int run_guarded(Stage stage, bool* reported) {
    try {
        stage();
        return -1;
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const std::bad_alloc&) {
        return report_failure("out of memory", reported);
    } catch (const std::exception& e) {
        return report_failure(e.what(), reported);
    } catch (...) {
        return report_failure("unexpected failure", reported);
    }
}

// Whether `argument` is '/' and one or two letters: a DOS user's option
// (/w, /p) that names a path here.
bool looks_like_dos_option(const std::string& argument) {
    if (argument.size() < 2 || argument.size() > 3 || argument[0] != '/') return false;
    for (std::size_t i = 1; i < argument.size(); ++i)
        if (!is_ascii_letter(argument[i])) return false;
    return true;
}

// The line that says why the search of `argument` failed with `code`.
std::string failure_reason(const std::string& argument, USHORT code) {
    const char* reason = os_error_reason(code);
    std::string line =
        "qv: " + value_in_message(argument) + ": " + (reason ? reason : os_error_text(code));
    if (looks_like_dos_option(argument) && files_missing(code))
        line += " (qv's options are /1 /2 /4 /6 /C /D /F /K /N /S /?)";
    return line + "\n";
}

// The run whose screen a terminate handler must finish: the one in
// progress. Like a signal handler's flags, the one place such a handler
// can reach it.
RunState* run_in_progress = nullptr;

// What failed, with its reason where one is known.
void report_end(const char* what, const char* reason) {
    if (reason)
        std::fprintf(error_stream, "qv: %s: %s\n", what, reason);
    else
        std::fprintf(error_stream, "qv: %s\n", what);
}

// The one way out: the screen is finished (with no terminal, the listing is
// written out only now) and standard output flushed. A listing or message
// that could not be written, or a terminal that could not be left as it was
// found, is not a success, and says why, as coreutils does: the reason is
// known where the failing write is the last one made; where an earlier
// write failed it is not.
int finish_run(RunState& run, int status) {
    DeviceEnd end;
    const int finish = run_guarded(
        [&] {
            const DeviceEnd finished = run.console.finish();
            end = finished;
        },
        &run.failure_reported);
    if (finish >= 0) status = finish;
    bool output_failed = std::ferror(message_stream) != 0;
    int output_error = 0;
    errno = 0;
    if (std::fflush(message_stream) != 0) {
        output_failed = true;
        output_error = errno;
    }
    // A write's reason is the C library's errno; a restore's, the system's code.
    if (end.failure == DeviceEnd::Failure::restore) {
        report_end("cannot restore the terminal",
                   end.error != 0 ? system_error_text(end.error) : nullptr);
        status = 1;
    }
    if (end.failure == DeviceEnd::Failure::write || output_failed) {
        const int error = end.failure == DeviceEnd::Failure::write ? end.error : output_error;
        report_end("write error", error != 0 ? std::strerror(error) : nullptr);
        status = 1;
    }
    // After the listing and its message: why it failed, or how to list a
    // directory that large, on a line of its own also where both streams
    // go to one file.
    const bool said_after = run.limit_hint != 0 || !run.reason.empty();
    if (said_after && run.hint_follows_message && !stream_is_terminal(message_stream) &&
        streams_share_a_file(message_stream, error_stream))
        std::fputc('\n', error_stream);
    if (!run.reason.empty()) std::fputs(run.reason.c_str(), error_stream);
    if (run.limit_hint != 0)
        std::fprintf(error_stream, "qv: more than %lu %s; --limit=N lists up to N, --limit=0 all\n",
                     static_cast<unsigned long>(run.limit_hint),
                     run.limit_hint == 1 ? "entry" : "entries");
    return status;
}

}  // namespace

void leave_on_terminate() {
    // Entered again where the screen cannot be finished either.
    static bool entered = false;
    if (!entered) {
        entered = true;
        // With no exception in flight, the one thrown could not be made: in
        // this program, for want of memory.
        std::fputs(std::current_exception() ? "qv: unexpected failure\n" : "qv: out of memory\n",
                   stderr);
        try {
            if (run_in_progress) run_in_progress->console.finish();
        } catch (...) {
        }
    }
    std::_Exit(1);
}

int run_program(RunState& run, const CommandLine& line) {
    run_in_progress = &run;
    run.options = line.options;
    const int ended = run_guarded(
        [&] {
            Catalog catalog;
            const int started = start_run(line, run.console, run.files, &catalog);
            if (started >= 0) end_program(started);
            if (line.filespecs.size() > 1) {
                const int status = list_several(run, line.filespecs);
                if (status != 0) end_program(status);
                return;
            }
            const USHORT rc = read_directory(run.files, run.options, &catalog);
            if (rc != NO_ERROR) {
                if (rc == TABLE_FULL)
                    run.limit_hint = run.options.entry_limit;
                else
                    run.reason =
                        failure_reason(line.filespecs.empty() ? "." : line.filespecs[0], rc);
                run.hint_follows_message = true;
                report_os_error(rc);
            }
            sort_entries(run.options, &catalog);
            show_listing(run.console, run.files, run.options, catalog);
        },
        &run.failure_reported);
    const int status = finish_run(run, ended >= 0 ? ended : 0);
    run_in_progress = nullptr;
    return status;
}

Environment native_environment(bool slash_starts_paths) {
    Environment env;
    env.codepage = std::getenv("QV_CODEPAGE");
    env.options = std::getenv("QV_OPTIONS");
    env.native_page = native_code_page();
    env.slash_starts_paths = slash_starts_paths;
    return env;
}

int run_program(RunState& run, int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return run_program(run,
                       read_command_line(std::move(arguments),
                                         native_environment(run.files.paths_begin_with_slash())));
}

int qv_main(int argc, char** argv) {
    const std::unique_ptr<Disk> disk = make_native_disk();
    CommandLine line;
    try {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        line = read_command_line(std::move(arguments),
                                 native_environment(disk->paths_begin_with_slash()));
    } catch (const std::bad_alloc&) {
        bool reported = false;
        return report_failure("out of memory", &reported);
    }
    // The colours and the code page asked for choose the screen, which
    // option C may clear before any other option has acted.
    const CodePage* found = find_code_page(line.code_page.page);
    const CodePage& page = found ? *found : code_page_437();
    FileSystem files(*disk, page);
    NativeScreen screen(line.colors, page, line.code_page.asked,
                        plain_text_columns(std::getenv("COLUMNS")));
    RunState run(screen, files);
    return run_program(run, line);
}
