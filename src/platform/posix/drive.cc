// The current drive and directory over POSIX: C: is '/', the current
// directory of C: is the working directory, and no other drive has one.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/filesys.h"
#include "text/real_text.h"

bool posix_current_dir(std::vector<std::string>* segments) {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return false;
        buf.resize(buf.size() * 2);
    }
    segments->clear();
    for (const char* p = buf.data(); *p;) {
        const std::size_t n = std::strcspn(p, "/");
        if (n > 0) segments->emplace_back(p, n);
        p += n;
        if (*p) ++p;
    }
    return true;
}

USHORT PosixFileSystem::query_current_disk(USHORT* drive, ULONG* drive_map) {
    *drive = POSIX_DRIVE;
    if (drive_map) *drive_map = 1u << (POSIX_DRIVE - 1);
    return NO_ERROR;
}

USHORT PosixFileSystem::query_current_dir(USHORT drive, char* path, USHORT* length) {
    if (drive != 0 && drive != POSIX_DRIVE) return ERROR_INVALID_DRIVE;
    std::vector<std::string> segments;
    if (!posix_current_dir(&segments)) return ERROR_PATH_NOT_FOUND;
    // The real text is kept, so that the search reaches this very directory
    // though its name shows '?' for characters code page 437 lacks.
    const std::string dir = current_dir_to_cp437(POSIX_DRIVE, segments);
    if (dir.size() + 1 > *length) {
        *length = static_cast<USHORT>(dir.size() + 1 > 0xFFFF ? 0xFFFF : dir.size() + 1);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(path, dir.c_str(), dir.size() + 1);
    *length = static_cast<USHORT>(dir.size() + 1);
    return NO_ERROR;
}
