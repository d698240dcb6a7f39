#include "platform/filesys.h"

#include <algorithm>
#include <cstring>

#include "platform/native.h"
#include "platform/real_text.h"

namespace {
FileSystem* installed = nullptr;
}

FileSystem& file_system() { return installed ? *installed : native_file_system(); }

void install_file_system(FileSystem* fs) { installed = fs; }

void fill_find_buffer(FILEFINDBUF* buffer, const char* name, std::size_t name_length,
                      ULONGLONG size, ULONGLONG allocated, USHORT attributes, USHORT date,
                      USHORT time) {
    *buffer = FILEFINDBUF{};
    buffer->fdateLastWrite = date;
    buffer->ftimeLastWrite = time;
    buffer->cbFile = size;
    buffer->cbFileAlloc = allocated;
    buffer->attrFile = attributes;
    const std::size_t n = std::min(name_length, sizeof buffer->achName - 1);
    std::memcpy(buffer->achName, name, n);
    buffer->achName[n] = '\0';
    buffer->cchName = static_cast<BYTE>(n);
}

USHORT DosFindFirst(const char* filespec, HDIR* dir, USHORT attribute, FILEFINDBUF* buffer,
                    USHORT buffer_length, USHORT* count, ULONG /*reserved*/) {
    if (buffer_length < sizeof(FILEFINDBUF) || *count < 1) return ERROR_BUFFER_OVERFLOW;
    USHORT rc = file_system().find_first(filespec, dir, attribute, buffer);
    *count = rc == NO_ERROR ? 1 : 0;
    return rc;
}

USHORT DosFindNext(HDIR dir, FILEFINDBUF* buffer, USHORT buffer_length, USHORT* count) {
    if (buffer_length < sizeof(FILEFINDBUF) || *count < 1) return ERROR_BUFFER_OVERFLOW;
    USHORT rc = file_system().find_next(dir, buffer);
    *count = rc == NO_ERROR ? 1 : 0;
    return rc;
}

USHORT DosFindClose(HDIR dir) { return file_system().find_close(dir); }

USHORT DosQFSInfo(USHORT drive, USHORT level, void* buffer, USHORT buffer_size) {
    return file_system().query_fs_info(drive, level, buffer, buffer_size);
}

USHORT DosQFileMode(const char* path, USHORT* attribute) {
    return file_system().query_file_mode(path, attribute);
}

USHORT DosQCurDisk(USHORT* drive, ULONG* drive_map) {
    return file_system().query_current_disk(drive, drive_map);
}

USHORT DosQCurDir(USHORT drive, char* path, USHORT* length) {
    return file_system().query_current_dir(drive, path, length);
}

bool filespec_has_wildcards(const char* filespec) {
    return holds_wildcard(path_segments(real_text_behind(filespec)).back());
}
