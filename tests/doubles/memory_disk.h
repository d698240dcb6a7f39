#pragma once
// A disk in memory for tests: directories of entries that a test writes,
// with any attributes, dates and sizes, a current directory, a label, free
// space, and failures injected into the search.

#include <map>
#include <string>
#include <vector>

#include "platform/filesys.h"

class MemoryDisk : public FileSystem {
public:
    struct Entry {
        std::string name;  // code page 437
        USHORT attributes = 0x20;
        USHORT date = 0;  // packed as FDATE
        USHORT time = 0;  // packed as FTIME
        ULONGLONG size = 0;
        ULONGLONG alloc = 0;
    };

    /// Appends `entry` to the directory `dir` ("C:\" for the root, "C:\WORK"
    /// below it; case is ignored), which comes into being if need be.
    void add(const std::string& dir, const Entry& entry);
    /// Adds a directory entry named `name` to `parent` and makes the
    /// directory itself, holding "." and "..".
    void add_directory(const std::string& parent, const std::string& name, USHORT date = 0,
                       USHORT time = 0);

    // What the queries answer.
    std::string current_dir;  // as DosQCurDir gives it: no drive, no leading '\'
    std::string label;
    USHORT bytes_per_sector = 512;
    ULONG sectors_per_unit = 8;
    ULONG units_available = 0;
    bool slash_paths = true;  // false: '/' starts options only, as on Windows

    // Failures: the n-th find_first (counting from 1) fails with the code;
    // find_close fails with its code; find_next fails once it has delivered
    // `find_next_fails_after` entries of a search.
    int find_first_fails_at = 0;
    USHORT find_first_failure = 0;
    USHORT find_close_failure = 0;
    int find_next_fails_after = -1;
    USHORT find_next_failure = 0;
    // The label and allocation queries fail with these codes when not 0.
    USHORT label_failure = 0;
    USHORT allocation_failure = 0;

    // What was asked of it.
    std::vector<std::string> searches;  // filespecs given to find_first, in order
    int closes = 0;
    long find_next_calls = 0;
    std::vector<USHORT> fs_info_drives;          // the drive of each file-system query
    std::vector<std::string> file_mode_queries;  // the path of each DosQFileMode

    USHORT find_first(const char* filespec, HDIR* dir, USHORT attribute,
                      FILEFINDBUF* buffer) override;
    USHORT find_next(HDIR dir, FILEFINDBUF* buffer) override;
    USHORT find_close(HDIR dir) override;
    USHORT query_fs_info(USHORT drive, USHORT level, void* buffer, USHORT buffer_size) override;
    /// C:\ and the entries added (case aside); nothing on another drive.
    USHORT query_file_mode(const char* path, USHORT* attribute) override;
    USHORT query_current_disk(USHORT* drive, ULONG* drive_map) override;
    USHORT query_current_dir(USHORT drive, char* path, USHORT* length) override;
    bool paths_begin_with_slash() const override { return slash_paths; }

private:
    struct Search {
        const std::vector<Entry>* entries;
        std::string pattern;
        USHORT attribute;
        size_t next = 0;
        int delivered = 0;
        static constexpr size_t kNone = static_cast<size_t>(-1);
        size_t exact = kNone;  // the entry named exactly, where the pattern names one
    };
    USHORT deliver(Search& search, FILEFINDBUF* buffer);

    std::map<std::string, std::vector<Entry>> dirs_;  // by upper-cased path
    std::map<HDIR, Search> open_;
    HDIR next_handle_ = 1;
};
