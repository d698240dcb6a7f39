#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

// Whether standard output is a terminal, asked once: -1 before.
int output_is_terminal = -1;

bool standard_output_is_terminal() {
    if (output_is_terminal < 0) output_is_terminal = isatty(STDOUT_FILENO) ? 1 : 0;
    return output_is_terminal == 1;
}

}  // namespace

void guard_standard_streams() {
    // One call asks all three: a closed one answers POLLNVAL.
    pollfd streams[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    const bool asked = poll(streams, 3, 0) >= 0;
    for (int fd = 0; fd <= 2; ++fd) {
        if (asked ? !(streams[fd].revents & POLLNVAL) : fcntl(fd, F_GETFD) != -1) continue;
        int null_fd = open("/dev/null", O_RDONLY);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
    // Standard output gets its buffer here, as stdio would give it (lines
    // on a terminal, blocks elsewhere): stdio would first ask the file
    // again what it is, at the first write.
    static char buffer[BUFSIZ];
    std::setvbuf(stdout, buffer, standard_output_is_terminal() ? _IOLBF : _IOFBF, sizeof buffer);
}

// The bytes as they came: a name need not be UTF-8, and the conversion
// into the code page deals with what is not.
char** program_arguments(int*, char** argv) { return argv; }

const char* manual_hint() { return "man qv"; }

bool stream_is_terminal(std::FILE* stream) {
    if (stream == stdout) return standard_output_is_terminal();
    const int fd = fileno(stream);
    return fd >= 0 && isatty(fd);
}

bool streams_share_a_file(std::FILE* a, std::FILE* b) {
    struct stat sa, sb;
    return fstat(fileno(a), &sa) == 0 && fstat(fileno(b), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

const char* system_error_text(int code) { return std::strerror(code); }
