#include "platform/native.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/filesys.h"
#include "platform/posix/terminal.h"

FileSystem& native_file_system() {
    static PosixFileSystem posix;
    return posix;
}

// The listing is painted on the terminal only where standard output is a
// terminal that can place the cursor; elsewhere (a file, a pipe, $(qv),
// TERM=dumb) it is plain text on standard output.
VideoDevice* open_native_console() {
    if (!isatty(STDOUT_FILENO)) return nullptr;
    const char* term = std::getenv("TERM");
    if (!term || !*term || std::strcmp(term, "dumb") == 0) return nullptr;
    const char* no_color = std::getenv("NO_COLOR");
    return open_terminal_device(!(no_color && *no_color));
}
