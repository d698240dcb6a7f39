/*
 * Routes the OS/2-style calls to the current file system and fits raw figures into the fixed-width
 * fields of their result records. The Dos functions look the file system up afresh, so a newly
 * installed one serves the very next call. A search handle must therefore be continued and closed
 * under the file system that opened it.
 */
#include "platform/filesys.h"

#include <algorithm>
#include <cstring>

#include "platform/native.h"
#include "text/real_text.h"

namespace {

// Null selects the platform's file system. The object is borrowed and must outlive its use here.
FileSystem* installed = nullptr;

constexpr ULONGLONG kMaxUlong = 0xFFFFFFFFu;

// The smallest factor of n from 2 to 65536, or 0 when it has none there.
ULONGLONG small_factor(ULONGLONG n) {
    // Counting upwards makes the first divisor found a prime. n itself is excluded, so a prime
    // such as 7 gives 0.
    for (ULONGLONG d = 2; d <= 65536 && d < n; ++d)
        if (n % d == 0) return d;
    return 0;
}

}  // namespace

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
    // One byte stays free for the NUL, so n is at most 255, which also fits the one-byte cchName.
    const std::size_t n = std::min(name_length, sizeof buffer->achName - 1);
    std::memcpy(buffer->achName, name, n);
    buffer->achName[n] = '\0';
    buffer->cchName = static_cast<BYTE>(n);
}

void pack_local_time(const LocalTime& local, USHORT* date, USHORT* time) {
    // The year field has 7 bits counted from 1980, so 2107 (127) is the last that fits; an earlier
    // year would wrap in the unsigned subtraction.
    if (local.year < 1980) {
        *date = pack_date(1980, 1, 1);
        *time = pack_time(0, 0, 0);
    } else if (local.year > 2107) {
        *date = pack_date(2107, 12, 31);
        *time = pack_time(23, 59, 58);
    } else {
        *date = pack_date(static_cast<unsigned>(local.year), local.month, local.day);
        *time = pack_time(local.hours, local.minutes, local.seconds > 59 ? 59 : local.seconds);
    }
}

void fill_label(FSINFO* info, const std::string& label) {
    const std::size_t n = std::min(label.size(), sizeof info->szVolLabel - 1);
    std::memcpy(info->szVolLabel, label.data(), n);
    info->szVolLabel[n] = '\0';
    info->cch = static_cast<BYTE>(n);
}

USHORT give_current_dir(USHORT drive, const std::vector<std::string>& segments, char* path,
                        USHORT* length) {
    const std::string dir = current_dir_to_cp437(drive, segments);
    const std::size_t needed = dir.size() + 1;
    // The size counts the NUL: "DOS" needs 4. On overflow `path` stays untouched and *length
    // reports the size to retry with, held to 16 bits.
    if (needed > *length) {
        *length = static_cast<USHORT>(needed > 0xFFFF ? 0xFFFF : needed);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(path, dir.c_str(), needed);
    *length = static_cast<USHORT>(needed);
    return NO_ERROR;
}

void split_free_space(ULONGLONG block_size, ULONGLONG blocks, FSALLOCATE* alloc) {
    // 512-byte sectors where the block size allows, as disks had them.
    const ULONGLONG sector = block_size % 512 == 0 ? 512 : 1;
    ULONGLONG per_unit = block_size / sector;
    ULONGLONG units = blocks;
    // Hand factors of the unit count over while it does not fit 32 bits.
    while (units > kMaxUlong) {
        // With 4096-byte blocks and 2^33 of them, per_unit starts at 8; two halvings give 2^31
        // units of 32 sectors, the same 2^45 bytes.
        const ULONGLONG d = units % 2 == 0 ? 2 : small_factor(units);
        // Dividing the limit tests whether per_unit * d would pass 32 bits without forming the
        // product.
        if (d == 0 || d > kMaxUlong / per_unit) break;
        units /= d;
        per_unit *= d;
    }
    // Past 2^32 units with no factor to hand over, the figure is only close.
    if (units > kMaxUlong) units = kMaxUlong;
    if (per_unit > kMaxUlong) per_unit = kMaxUlong;
    alloc->cbSector = static_cast<USHORT>(sector);
    alloc->cSectorUnit = static_cast<ULONG>(per_unit);
    alloc->cUnitAvail = static_cast<ULONG>(units);
}

USHORT DosFindFirst(const char* filespec, HDIR* dir, USHORT attribute, FILEFINDBUF* buffer,
                    USHORT buffer_length, USHORT* count, ULONG /*reserved*/) {
    // *count is the room on entry and the entries delivered on return, at most one per call
    // however many were asked for.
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
    // The real text is fetched before splitting, because in the converted name a substituted '?'
    // looks just like a typed one.
    return holds_wildcard(path_segments(real_text_behind(filespec)).back());
}
