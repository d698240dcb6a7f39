#pragma once
// The directories of POSIX under the file-system services. One drive, C:,
// stands for '/'.

#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/posix/dos_attributes.h"

constexpr USHORT POSIX_DRIVE = 3;  // C:

class PosixDisk : public Disk {
public:
    PosixDisk() = default;
    ~PosixDisk() override;
    PosixDisk(const PosixDisk&) = delete;
    PosixDisk& operator=(const PosixDisk&) = delete;

    USHORT open_root(const PathRoot& root, const std::string& root_text,
                     std::unique_ptr<Directory>* start) override;
    /// C:'s current directory, kept once read: the program never changes its
    /// working directory. Null where it cannot be read.
    const WorkingDirectory* working_directory() override;
    USHORT open_working_directory(std::unique_ptr<Directory>* start) override;
    bool name_too_long(const std::string& name) const override;
    USHORT current_disk(USHORT* drive, ULONG* drive_map) override;
    USHORT current_directory(USHORT drive, std::vector<std::string>* names) override;
    USHORT free_space(USHORT drive, const std::string& searched, FSALLOCATE* alloc) override;
    USHORT volume_label(USHORT drive, const std::string& searched, std::string* label,
                        ULONG* serial) override;

private:
    /// The directory at `path` (the root or the working directory), opened
    /// into *fd the first time, lent to *dir: *fd stays open.
    USHORT open_lent(const char* path, std::string where, int* fd, std::unique_ptr<Directory>* dir);

    XattrCalls xattr_calls_;  // for every directory of the run
    int working_fd_ = -1;
    bool have_working_ = false;
    WorkingDirectory working_{POSIX_DRIVE, {}};
};

/// The OS/2 code for a failed POSIX call's errno.
USHORT os2_error_of(int error);

/// The working directory's names from the root down, as they are on the
/// disk (none for '/'). False when it cannot be read.
bool posix_current_dir(std::vector<std::string>* segments);
