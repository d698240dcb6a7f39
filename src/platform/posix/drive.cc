// The current drive and directory over POSIX: C: is '/', the current
// directory of C: is the working directory, and no other drive has one.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/posix/filesys.h"

bool posix_current_dir(std::string* out) {
    std::vector<char> buf(4096);
    while (getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE || buf.size() > (1u << 20)) return false;
        buf.resize(buf.size() * 2);
    }
    std::string dir = utf8_to_cp437(buf.data());
    size_t start = dir.find_first_not_of('/');
    dir = start == std::string::npos ? std::string() : dir.substr(start);
    for (char& c : dir)
        if (c == '/') c = '\\';
    *out = dir;
    return true;
}

USHORT PosixFileSystem::query_current_disk(USHORT* drive, ULONG* drive_map) {
    *drive = POSIX_DRIVE;
    if (drive_map) *drive_map = 1u << (POSIX_DRIVE - 1);
    return NO_ERROR;
}

USHORT PosixFileSystem::query_current_dir(USHORT drive, char* path, USHORT* length) {
    if (drive != 0 && drive != POSIX_DRIVE) return ERROR_INVALID_DRIVE;
    std::string dir;
    if (!posix_current_dir(&dir)) return ERROR_PATH_NOT_FOUND;
    if (dir.size() + 1 > *length) {
        *length = static_cast<USHORT>(dir.size() + 1 > 0xFFFF ? 0xFFFF : dir.size() + 1);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(path, dir.c_str(), dir.size() + 1);
    *length = static_cast<USHORT>(dir.size() + 1);
    return NO_ERROR;
}
