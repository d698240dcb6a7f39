#pragma once
// The file-system services over POSIX. One drive, C:, stands for '/'.

#include <map>
#include <memory>
#include <string>

#include "platform/filesys.h"

constexpr USHORT POSIX_DRIVE = 3;  // C:

class PosixFileSystem : public FileSystem {
public:
    PosixFileSystem();
    ~PosixFileSystem() override;
    USHORT find_first(const char* filespec, HDIR* dir, USHORT attribute,
                      FILEFINDBUF* buffer) override;
    USHORT find_next(HDIR dir, FILEFINDBUF* buffer) override;
    USHORT find_close(HDIR dir) override;
    USHORT query_fs_info(USHORT drive, USHORT level, void* buffer, USHORT buffer_size) override;
    USHORT query_current_disk(USHORT* drive, ULONG* drive_map) override;
    USHORT query_current_dir(USHORT drive, char* path, USHORT* length) override;

private:
    struct Search;
    std::map<HDIR, std::unique_ptr<Search>> searches_;
    HDIR next_handle_ = 1;
    int searched_dir_ = -1;  // the directory the last search looked in (O_PATH)
};

/// Splits `bytes` into bytes per sector, sectors per unit and units, so that
/// their product is `bytes` wherever the three fields can hold it exactly.
void split_free_space(ULONGLONG bytes, FSALLOCATE* allocation);

/// The working directory in the form DosQCurDir gives: code page 437, '\'
/// separators, no leading '\' (empty for '/'). False when it cannot be read.
bool posix_current_dir(std::string* out);
