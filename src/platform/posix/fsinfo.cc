// The file-system queries over POSIX: free space from statvfs and the label
// from FS_IOC_GETFSLABEL (else libblkid), for the file system that the last
// search looked in.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#endif

#include <cerrno>
#include <string>

#include "platform/posix/filesys.h"
#include "platform/posix/label.h"
#include "text/cp437.h"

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

USHORT query_label(const std::string& directory, FSINFO* info) {
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return os2_error_of(errno);
    std::string label;
#ifdef FS_IOC_GETFSLABEL
    char raw[FSLABEL_MAX + 1] = {};
    // File systems that keep no label here answer ENOTTY: libblkid may know it.
    const bool answered = ioctl(fd, FS_IOC_GETFSLABEL, raw) == 0;
    if (answered) label = utf8_to_cp437(raw);
#else
    const bool answered = false;
#endif
    close(fd);
    if (!answered) label = utf8_to_cp437(blkid_label_of(directory.c_str()));
    fill_label(info, label);
    return NO_ERROR;
}

}  // namespace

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
