// The current drive and directory over POSIX: C: is '/', the current
// directory of C: is the working directory, and no other drive has one.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/disk.h"

// Splits the path from getcwd into names and answers the drive and directory queries from them. A
// successful read is kept in working_ and reused, while a failed one is tried again at the next
// query.
bool posix_current_dir(std::vector<std::string>* segments) {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        // The buffer doubles from 4096 bytes up to 2 MiB; a failure there, or any error but
        // ERANGE, leaves segments untouched.
        if (errno != ERANGE || buf.size() > (1u << 20)) return false;
        buf.resize(buf.size() * 2);
    }
    segments->clear();
    for (const char* p = buf.data(); *p;) {
        const std::size_t n = std::strcspn(p, "/");
        // The leading slash gives an empty piece, which is skipped: "/home/me" yields "home" and
        // "me", and "/" yields no names.
        if (n > 0) segments->emplace_back(p, n);
        p += n;
        if (*p) ++p;
    }
    return true;
}

USHORT PosixDisk::current_disk(USHORT* drive, ULONG* drive_map) {
    *drive = POSIX_DRIVE;
    // Bit 0 is A:, so drive 3 gives 1 << 2 = 4.
    if (drive_map) *drive_map = 1u << (POSIX_DRIVE - 1);
    return NO_ERROR;
}

const WorkingDirectory* PosixDisk::working_directory() {
    if (!have_working_) have_working_ = posix_current_dir(&working_.names);
    return have_working_ ? &working_ : nullptr;
}

USHORT PosixDisk::current_directory(USHORT drive, std::vector<std::string>* names) {
    // Drive 0 means the current drive, here C:.
    if (drive != 0 && drive != POSIX_DRIVE) return ERROR_INVALID_DRIVE;
    const WorkingDirectory* working = working_directory();
    if (!working) return ERROR_PATH_NOT_FOUND;
    *names = working->names;
    return NO_ERROR;
}
