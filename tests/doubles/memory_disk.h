#pragma once
// A disk in memory for tests: plain data under the file-system services.
// Directories of entries that a test writes (real names, any attributes,
// dates and sizes), a current directory, a label and free space, and
// failures to give per call; the program's own search runs over it.

#include <map>
#include <string>
#include <vector>

#include "platform/disk.h"

class MemoryDisk : public Disk {
public:
    struct Entry {
        std::string name;  // real text (UTF-8), as a directory holds it
        USHORT attributes = 0x20;
        USHORT date = 0;  // packed as FDATE
        USHORT time = 0;  // packed as FTIME
        ULONGLONG size = 0;
        ULONGLONG alloc = 0;
    };

    /// Appends `entry` to the directory `dir` ("C:\" for the root, "C:\WORK"
    /// below it, names as they are, '\' between them), which comes into
    /// being if need be, with the directories on the way.
    void add(const std::string& dir, const Entry& entry);
    /// Adds a directory entry named `name` to `parent` and makes the
    /// directory itself, holding "." and "..".
    void add_directory(const std::string& parent, const std::string& name, USHORT date = 0,
                       USHORT time = 0);

    // What the queries answer.
    std::string current_dir;  // real names, '\' between them: no drive, no leading '\'
    std::string label;
    USHORT bytes_per_sector = 512;
    ULONG sectors_per_unit = 8;
    ULONG units_available = 0;
    bool slash_paths = true;       // false: '/' starts options only, as on Windows
    bool dot_names_hidden = true;  // false: names beginning with '.' listed, as on Windows
    // The current directory is opened directly, not walked to, as the
    // working directory of POSIX.
    bool opens_working_directory = false;
    // Names are found in either case, as on Windows: a lookup tells the name held.
    bool case_blind = false;

    // The calls of the seam, each counted from 1 by its kind.
    enum class Call { open_root, open_working, open_child, start_reading, next_entry, look_up };
    /// The `at`-th call of `call` fails with `code`.
    struct Failure {
        Call call;
        int at;
        USHORT code;
    };
    std::vector<Failure> failures;
    // The label and allocation queries fail with these codes when not 0.
    USHORT label_failure = 0;
    USHORT allocation_failure = 0;

    // What was asked of it: one line a call ("start C:\", "working C:\WORK",
    // "child C:\WORK", "read C:\WORK", "look C:\WORK\A.TXT"; the entries read
    // are counted alone), and the drive of each file-system query.
    std::vector<std::string> calls;
    /// The directories of this disk that the program holds open now.
    int directories_open = 0;
    long entries_read = 0;
    std::vector<USHORT> fs_info_drives;
    /// The calls so far, each ended by '|', and forgotten.
    std::string take_calls();

    USHORT open_root(const PathRoot& root, const std::string& root_text,
                     std::unique_ptr<Directory>* start) override;
    const WorkingDirectory* working_directory() override;
    USHORT open_working_directory(std::unique_ptr<Directory>* start) override;
    bool name_too_long(const std::string& name) const override { return name.size() > 255; }
    NameMatcher::Fold name_fold() const override;
    USHORT current_disk(USHORT* drive, ULONG* drive_map) override;
    USHORT current_directory(USHORT drive, std::vector<std::string>* names) override;
    USHORT free_space(USHORT drive, const std::string& searched, FSALLOCATE* alloc) override;
    USHORT volume_label(USHORT drive, const std::string& searched, std::string* label,
                        ULONG* serial) override;
    bool paths_begin_with_slash() const override { return slash_paths; }
    bool hides_dot_names() const override { return dot_names_hidden; }

    /// The code the next call of `call` fails with, or 0; counts the call.
    USHORT next_failure(Call call);
    /// The entries of the directory `path`; null where there is none.
    const std::vector<Entry>* entries_of(const std::string& path) const;

private:
    void make_path(const std::string& path);
    std::map<std::string, std::vector<Entry>> dirs_;  // by path, as written
    std::map<Call, int> counts_;
    WorkingDirectory working_{};
};
