// The file-system queries over POSIX: free space from statvfs and the label
// from FS_IOC_GETFSLABEL, for the file system that the last search looked in.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/posix/filesys.h"

namespace {

constexpr ULONGLONG kMaxUlong = 0xFFFFFFFFu;

// The smallest factor of n from 2 to 65536, or 0 when it has none there.
ULONGLONG small_factor(ULONGLONG n) {
    for (ULONGLONG d = 2; d <= 65536 && d < n; ++d)
        if (n % d == 0) return d;
    return 0;
}

USHORT query_allocation(const std::string& directory, FSALLOCATE* alloc) {
    struct statvfs vfs;
    if (statvfs(directory.c_str(), &vfs) != 0) return os2_error_of(errno);
    // f_bavail, not f_bfree: what the user may still write, as df shows it.
    split_free_space(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize, vfs.f_bavail, alloc);
    alloc->idFileSystem = static_cast<ULONG>(vfs.f_fsid);
    alloc->cUnit = static_cast<ULONG>(vfs.f_blocks > kMaxUlong ? kMaxUlong : vfs.f_blocks);
    return NO_ERROR;
}

USHORT query_label(const std::string& directory, FSINFO* info) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os2_error_of(errno);
    std::string label;
#ifdef FS_IOC_GETFSLABEL
    char raw[FSLABEL_MAX + 1] = {};
    // File systems without labels answer ENOTTY: the label stays empty.
    if (ioctl(fd, FS_IOC_GETFSLABEL, raw) == 0) label = utf8_to_cp437(raw);
#endif
    close(fd);
    if (label.size() > 11) label.resize(11);
    std::memcpy(info->szVolLabel, label.c_str(), label.size() + 1);
    info->cch = static_cast<BYTE>(label.size());
    return NO_ERROR;
}

}  // namespace

void split_free_space(ULONGLONG block_size, ULONGLONG blocks, FSALLOCATE* alloc) {
    // 512-byte sectors where the block size allows, as disks had them.
    const ULONGLONG sector = block_size % 512 == 0 ? 512 : 1;
    ULONGLONG per_unit = block_size / sector;
    ULONGLONG units = blocks;
    // Hand factors of the unit count over while it does not fit 32 bits.
    while (units > kMaxUlong) {
        const ULONGLONG d = units % 2 == 0 ? 2 : small_factor(units);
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

USHORT PosixFileSystem::query_fs_info(USHORT drive, USHORT level, void* buffer,
                                      USHORT buffer_size) {
    if (drive != POSIX_DRIVE) return ERROR_INVALID_DRIVE;
    if (level == FSIL_ALLOC) {
        if (buffer_size < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
        return query_allocation(searched_directory_, static_cast<FSALLOCATE*>(buffer));
    }
    if (level == FSIL_VOLSER) {
        if (buffer_size < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
        return query_label(searched_directory_, static_cast<FSINFO*>(buffer));
    }
    return ERROR_INVALID_PARAMETER;
}
