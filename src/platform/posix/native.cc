#include "platform/native.h"

#include "platform/posix/filesys.h"
#include "platform/posix/terminal.h"

FileSystem& native_file_system() {
    static PosixFileSystem posix;
    return posix;
}

VideoDevice* open_native_console() { return open_terminal_device(); }
