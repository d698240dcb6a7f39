// The file-system queries, the current drive and directory, and the OS/2
// calls over the services.
#include "platform/filesys.h"

#include <algorithm>
#include <cstring>

#include "text/code_page_text.h"

namespace {

// Turns what a Disk answers into the packed records and return codes of the OS/2 calls. A call
// goes from a Dos function to the FileSystem method, and the queries here pass on to the Disk; its
// error codes come back unchanged. The two helpers with external linkage work on numbers alone:
// one packs a calendar time, the other spreads a free-space figure over the narrow fields of
// FSALLOCATE.
constexpr ULONGLONG kMaxUlong = 0xFFFFFFFFu;

// The smallest factor of n from 2 to 65536, or 0 when it has none there.
ULONGLONG small_factor(ULONGLONG n) {
    // A prime gives 0, since d stops short of n itself.
    for (ULONGLONG d = 2; d <= 65536 && d < n; ++d)
        if (n % d == 0) return d;
    return 0;
}

// The `label` (in the code page) in `info`, cut to the 11 characters it holds.
void fill_label(FSINFO* info, const std::string& label) {
    const std::size_t n = std::min(label.size(), sizeof info->szVolLabel - 1);
    std::memcpy(info->szVolLabel, label.data(), n);
    info->szVolLabel[n] = '\0';
    info->cch = static_cast<BYTE>(n);
}

}  // namespace

// A year out of range moves the whole moment to the nearer end, not the year alone: 1979-12-31
// 23:59:59 becomes 1980-01-01 00:00:00.
void pack_local_time(const LocalTime& local, USHORT* date, USHORT* time) {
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

// Each step divides the units and multiplies the sectors per unit by the same factor, so the
// product stays exact. With 4096-byte blocks and 2^33 of them, 8 sectors times 2^33 units becomes
// 32 times 2^31 after two halvings.
void split_free_space(ULONGLONG block_size, ULONGLONG blocks, FSALLOCATE* alloc) {
    // 512-byte sectors where the block size allows, as disks had them.
    const ULONGLONG sector = block_size % 512 == 0 ? 512 : 1;
    ULONGLONG per_unit = block_size / sector;
    ULONGLONG units = blocks;
    // Hand factors of the unit count over while it does not fit 32 bits.
    while (units > kMaxUlong) {
        const ULONGLONG d = units % 2 == 0 ? 2 : small_factor(units);
        // Dividing the limit, instead of multiplying per_unit by d, tests whether the product
        // would still fit 32 bits.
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

USHORT FileSystem::query_fs_info(USHORT drive, const std::string& volume, USHORT level,
                                 void* buffer, USHORT buffer_size) {
    if (level == FSIL_ALLOC) {
        if (buffer_size < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
        return disk_.free_space(drive, volume, static_cast<FSALLOCATE*>(buffer));
    }
    if (level == FSIL_VOLSER) {
        if (buffer_size < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
        auto* info = static_cast<FSINFO*>(buffer);
        std::string label;
        ULONG serial = 0;
        // The label goes into a local string first, so a failed query leaves the caller's buffer
        // untouched.
        const USHORT rc = disk_.volume_label(drive, volume, &label, &serial);
        if (rc != NO_ERROR) return rc;
        fill_label(info, utf8_to_code_page(page_, label));
        info->ulVSN = serial;
        return NO_ERROR;
    }
    return ERROR_INVALID_PARAMETER;
}

USHORT FileSystem::query_current_disk(USHORT* drive, ULONG* drive_map) {
    return disk_.current_disk(drive, drive_map);
}

USHORT FileSystem::query_current_dir(USHORT drive, std::vector<std::string>* names) {
    names->clear();
    return disk_.current_directory(drive, names);
}

// *count is read and written: at least 1 going in, then 1 or 0 for the entry delivered, never more
// however large it was. After a failed search it holds 0, so it must be set again before the next
// call, or that one returns ERROR_BUFFER_OVERFLOW.
USHORT DosFindFirst(FileSystem& files, const RealText& filespec, HDIR* dir, USHORT attribute,
                    FILEFINDBUF* buffer, USHORT buffer_length, USHORT* count, ULONG /*reserved*/) {
    if (buffer_length < sizeof(FILEFINDBUF) || *count < 1) return ERROR_BUFFER_OVERFLOW;
    const USHORT rc = files.find_first(filespec, dir, attribute, buffer);
    *count = rc == NO_ERROR ? 1 : 0;
    return rc;
}

USHORT DosFindNext(FileSystem& files, HDIR dir, FILEFINDBUF* buffer, USHORT buffer_length,
                   USHORT* count) {
    if (buffer_length < sizeof(FILEFINDBUF) || *count < 1) return ERROR_BUFFER_OVERFLOW;
    const USHORT rc = files.find_next(dir, buffer);
    *count = rc == NO_ERROR ? 1 : 0;
    return rc;
}

USHORT DosFindClose(FileSystem& files, HDIR dir) { return files.find_close(dir); }

USHORT DosQFSInfo(FileSystem& files, USHORT drive, const std::string& volume, USHORT level,
                  void* buffer, USHORT buffer_size) {
    return files.query_fs_info(drive, volume, level, buffer, buffer_size);
}

USHORT DosQFileMode(FileSystem& files, const RealText& path, USHORT* attribute) {
    return files.query_file_mode(path, attribute);
}

USHORT DosQCurDisk(FileSystem& files, USHORT* drive, ULONG* drive_map) {
    return files.query_current_disk(drive, drive_map);
}
