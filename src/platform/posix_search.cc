// The directory search over POSIX.
#include "platform/posix_filesys.h"

// Whatever the filespec, the code is the same, and *dir and *buffer stay as the caller set them.
USHORT PosixFileSystem::find_first(const char*, HDIR*, USHORT, FILEFINDBUF*) {
    return ERROR_PATH_NOT_FOUND;
}

USHORT PosixFileSystem::find_next(HDIR, FILEFINDBUF*) { return ERROR_NO_MORE_FILES; }

USHORT PosixFileSystem::find_close(HDIR) { return NO_ERROR; }
