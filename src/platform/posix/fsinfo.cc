// The file-system queries over POSIX: free space from statvfs and the label
// from FS_IOC_GETFSLABEL (else libblkid), for the file system that the last
// search looked in.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <cerrno>
#include <string>

#include "platform/filesys.h"
#include "platform/posix/disk.h"
#include "platform/posix/label.h"

namespace {

constexpr ULONGLONG kMaxUlong = 0xFFFFFFFFu;

USHORT query_allocation(const std::string& directory, FSALLOCATE* alloc) {
    struct statvfs vfs;
    if (statvfs(directory.c_str(), &vfs) != 0) return os2_error_of(errno);
    // f_bavail, not f_bfree: what the user may still write, as df shows it.
    split_free_space(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize, vfs.f_bavail, alloc);
    alloc->idFileSystem = static_cast<ULONG>(vfs.f_fsid);
    alloc->cUnit = static_cast<ULONG>(vfs.f_blocks > kMaxUlong ? kMaxUlong : vfs.f_blocks);
    return NO_ERROR;
}

USHORT query_label(const std::string& directory, std::string* label) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os2_error_of(errno);
#ifdef FS_IOC_GETFSLABEL
    char raw[FSLABEL_MAX + 1] = {};
    // File systems that keep no label here answer ENOTTY: libblkid may know it.
    bool answered = ioctl(fd, FS_IOC_GETFSLABEL, raw) == 0;
    if (answered) *label = raw;
#else
    bool answered = false;
#endif
    // Where the file system keeps none at all, the mounts are not read for it.
    struct statfs fs;
    if (!answered && fstatfs(fd, &fs) == 0 && keeps_no_label(static_cast<long>(fs.f_type))) {
        label->clear();
        answered = true;
    }
    close(fd);
    if (!answered) *label = blkid_label_of(directory.c_str());
    return NO_ERROR;
}

}  // namespace

// The queries answer for the file system of the directory searched last;
// before any search, for that of the working directory.
USHORT PosixDisk::free_space(USHORT drive, const std::string& searched, FSALLOCATE* alloc) {
    if (drive != POSIX_DRIVE) return ERROR_INVALID_DRIVE;
    return query_allocation(searched.empty() ? "." : searched, alloc);
}

USHORT PosixDisk::volume_label(USHORT drive, const std::string& searched, std::string* label,
                               ULONG* serial) {
    if (drive != POSIX_DRIVE) return ERROR_INVALID_DRIVE;
    *serial = 0;
    return query_label(searched.empty() ? "." : searched, label);
}
