// The run sequence, from the command line to the end of the program.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "catalog/catalog.h"
#include "cli/cli.h"
#include "display/display.h"
#include "platform/filesys.h"
#include "platform/native.h"

namespace {

// Out of memory, say: said on standard error, since standard output may be
// the very thing that failed; the terminal must still be left as it was found.
int report_failure(const char* what) {
    std::fprintf(stderr, "qv: %s\n", what);
    return 1;
}

// Runs `stage`; the status the program ends with there, or -1 when it returned.
template <typename Stage>
int run_guarded(Stage stage) {
    try {
        stage();
        return -1;
    } catch (const ProgramExit& exit) {
        return exit.status;
    } catch (const std::exception& e) {
        return report_failure(e.what());
    } catch (...) {
        return report_failure("unexpected failure");
    }
}

// The one way out: the screen is finished (with no terminal, the listing is
// written out only now) and standard output flushed. A listing or message
// that could not be written is not a success, and says why, as coreutils
// does: the reason is known where the failing write is the last one made;
// where an earlier write failed it is not.
int leave(int status) {
    bool written = true;
    int reason = 0;
    const int finish = run_guarded([&] {
        errno = 0;
        if (!finish_console()) {
            written = false;
            reason = errno;
        }
    });
    if (finish >= 0) status = finish;
    const bool failed_before = std::ferror(message_stream) != 0;
    errno = 0;
    if (std::fflush(message_stream) != 0) {
        if (written) reason = errno;
        written = false;
    } else if (failed_before && written) {
        written = false;
    }
    if (!written) {
        if (reason != 0)
            std::fprintf(stderr, "qv: write error: %s\n", std::strerror(reason));
        else
            std::fputs("qv: write error\n", stderr);
        status = 1;
    }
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
            finish_console();
        } catch (...) {
        }
    }
    std::_Exit(1);
}

int qv_main(int argc, char** argv) {
    const std::unique_ptr<Disk> disk = make_native_disk();
    return qv_run(argc, argv, *disk);
}

int qv_run(int argc, char** argv, Disk& disk) {
    FileSystem files(disk);
    const int ended = run_guarded([&] {
        parse_command_line(argc, argv, files);
        scan_directory(files);
        sort_entries();
        show_listing(files);
    });
    return leave(ended >= 0 ? ended : 0);
}
