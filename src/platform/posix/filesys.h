#pragma once
// The file-system services over POSIX. One drive, C:, stands for '/'.

#include <string>
#include <vector>

#include "platform/filesys.h"
#include "platform/search_handles.h"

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
    SearchHandles searches_;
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
    /// The found directory, when `filespec` searches inside it; it is no
    /// longer kept either way.
    FoundDirectory take_found_directory(const std::string& filespec);
    // The working directory's names from the root down, read once: the
    // program never changes its working directory.
    bool have_current_dir_ = false;
    std::vector<std::string> current_dir_;
    const std::vector<std::string>* current_dir();
    /// The entry `name` of `directory` (found at `where`) into `buffer`,
    /// by a direct lookup, for `search` on `filespec`: ERROR_FILE_NOT_FOUND
    /// where no entry has that very name.
    USHORT find_named_entry(int directory, const std::string& name, const std::string& filespec,
                            const std::string& where, Search* search, FILEFINDBUF* buffer);
};

/// The OS/2 code for a failed POSIX call's errno.
USHORT os2_error_of(int error);

/// The working directory's names from the root down, as they are on the
/// disk (none for '/'). False when it cannot be read.
bool posix_current_dir(std::vector<std::string>* segments);
