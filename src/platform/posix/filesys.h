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
};

/// The working directory in the form DosQCurDir gives: code page 437, '\'
/// separators, no leading '\' (empty for '/'). False when it cannot be read.
bool posix_current_dir(std::string* out);

/// The POSIX directory that the last search looked in ("." before any): the
/// file-system queries answer for the file system that holds it.
const std::string& posix_searched_directory();
void note_posix_searched_directory(const std::string& directory);
