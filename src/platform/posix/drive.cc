// The current drive and directory over POSIX: C: is '/', the current
// directory of C: is the working directory, and no other drive has one.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/filesys.h"

// Splits the getcwd text at its slashes and skips empty pieces, so "/home/me" gives "home", "me"
// and "/" gives none; on failure `segments` is left untouched.
bool posix_current_dir(std::vector<std::string>* segments) {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // Only ERANGE, a buffer too small, is worth another try; doubling from 4096 ends after a
        // failure at 2 MiB.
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
    // Bit 0 stands for A:, so drive 3 gives 1 << 2 = 4.
    if (drive_map) *drive_map = 1u << (POSIX_DRIVE - 1);
    return NO_ERROR;
}

const std::vector<std::string>* PosixFileSystem::current_dir() {
    // A failed read is not remembered: the next call tries again.
    if (!have_current_dir_) have_current_dir_ = posix_current_dir(&current_dir_);
    return have_current_dir_ ? &current_dir_ : nullptr;
}

USHORT PosixFileSystem::query_current_dir(USHORT drive, char* path, USHORT* length) {
    // Drive 0 means the current drive, here C:.
    if (drive != 0 && drive != POSIX_DRIVE) return ERROR_INVALID_DRIVE;
    const std::vector<std::string>* segments = current_dir();
    if (!segments) return ERROR_PATH_NOT_FOUND;
    return give_current_dir(POSIX_DRIVE, *segments, path, length);
}
