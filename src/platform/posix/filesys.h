#pragma once
// The file-system services over POSIX. One drive, C:, stands for '/'.

#include <map>
#include <memory>
#include <string>
#include <vector>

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
    USHORT query_file_mode(const char* path, USHORT* attribute) override;
    USHORT query_current_disk(USHORT* drive, ULONG* drive_map) override;
    USHORT query_current_dir(USHORT drive, char* path, USHORT* length) override;

private:
    struct Search;
    /// Gives `search` a handle (a new one for HDIR_CREATE) and keeps it.
    USHORT keep_search(std::unique_ptr<Search> search, HDIR* dir);
    std::map<HDIR, std::unique_ptr<Search>> searches_;
    HDIR next_handle_ = 1;
    // The directory the last search looked in: the file-system queries answer
    // for the file system that holds it.
    std::string searched_directory_ = ".";
    // A directory that the last search found by its name, held open for a
    // search inside it (as the scan makes next), so that its path is not
    // walked again.
    struct FoundDirectory {
        int fd = -1;           // O_PATH, or -1
        std::string filespec;  // the search that found it
        std::string where;     // its path, as searched_directory_ takes it
    };
    FoundDirectory found_directory_;
    void forget_found_directory();
};

/// The OS/2 code for a failed POSIX call's errno.
USHORT os2_error_of(int error);

/// The working directory's names from the root down, as they are on the
/// disk (none for '/'). False when it cannot be read.
bool posix_current_dir(std::vector<std::string>* segments);
