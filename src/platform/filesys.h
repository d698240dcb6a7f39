#pragma once
// The OS/2 file-system services the program uses: the directory search, the
// two file-system queries and the current drive and directory, written once
// over the Disk of a platform side (or of a test).

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disk.h"
#include "platform/os2types.h"
#include "text/name_set.h"
#include "text/real_text.h"

#pragma pack(push, 1)
/// One found entry. Dates and times are packed as in DirEntry; the sizes are
/// 64-bit, since today's files pass 4 GiB.
struct FILEFINDBUF {
    USHORT fdateCreation;
    USHORT ftimeCreation;
    USHORT fdateLastAccess;
    USHORT ftimeLastAccess;
    USHORT fdateLastWrite;
    USHORT ftimeLastWrite;
    ULONGLONG cbFile;
    ULONGLONG cbFileAlloc;
    USHORT attrFile;
    BYTE cchName;
    char achName[256];  // in the code page in force, NUL-terminated
};

/// Level 2: the volume label, at most 11 characters, NUL-terminated.
struct FSINFO {
    ULONG ulVSN;
    BYTE cch;
    char szVolLabel[12];
};
#pragma pack(pop)
static_assert(sizeof(FSINFO) == 17, "FSINFO is 17 bytes");

constexpr HDIR HDIR_CREATE = 0xFFFF;
constexpr USHORT FSIL_ALLOC = 1;
constexpr USHORT FSIL_VOLSER = 2;

/// A moment in local time as a platform's calendar gives it: the year in
/// full, month and day from 1, and a second of 60 (a leap second) allowed.
struct LocalTime {
    long long year;
    unsigned month, day, hours, minutes, seconds;
};

/// `local` packed as FDATE and FTIME, held to 1980-01-01 00:00:00 through
/// 2107-12-31 23:59:58 as the FAT file systems store times, seconds rounded
/// down to the two-second step.
void pack_local_time(const LocalTime& local, USHORT* date, USHORT* time);

/// Free space of `blocks` blocks of `block_size` bytes as bytes per sector,
/// sectors per unit and units available, whose product is the free space.
void split_free_space(ULONGLONG block_size, ULONGLONG blocks, FSALLOCATE* alloc);

/// True when a search with attribute `mask` delivers an entry with
/// `attributes`: normal files always, hidden, system, volume-label and
/// directory entries only when the mask asks for them.
bool attributes_match(USHORT attributes, USHORT mask);

/// What a search that finds a directory alone by its name does with it.
enum class FoundDirectory {
    listed,   // it may be listed: all of its status is given
    entered,  // it is searched inside next, never listed: its own time may be left out
};

/// A directory that a walk reached (the one that holds a path's last
/// segment), held for the queries and searches of the paths in it, so that
/// none of them walks there again.
class HeldDirectory {
public:
    /// Which directory it is: two held directories give the same text
    /// exactly when they are one directory (by the side's identity of it;
    /// where the side has none, by the real path the walk took).
    const std::string& identity() const { return identity_; }
    /// Where the file-system queries reach its volume, as searched_volume says.
    const std::string& volume() const { return volume_; }

private:
    friend class FileSystem;
    std::shared_ptr<Directory> directory_;
    std::string volume_;             // where the file-system queries reach its volume
    std::size_t entries_about_ = 0;  // about how many entries it holds; 0: not known
    std::string identity_;
    // The whole of one read of it, once keep_read made it, for the
    // searches and queries that follow; with each real name's place in it.
    std::shared_ptr<const std::vector<RawEntry>> read_;
    NameSet read_names_;
};

/// The services over one Disk: searches by handle, and the queries, which
/// answer for a volume that a search looked in where the side's drives are
/// not its volumes. Names, labels and paths come out in one code page, the
/// page in force.
class FileSystem {
public:
    FileSystem(Disk& disk, const CodePage& page);
    ~FileSystem();
    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    /// Opens a search of `filespec` within `attribute`: handle in *dir, first
    /// match in *buffer. ERROR_INVALID_HANDLE for a handle that is neither
    /// HDIR_CREATE nor open.
    USHORT find_first(const RealText& filespec, HDIR* dir, USHORT attribute, FILEFINDBUF* buffer,
                      FoundDirectory found = FoundDirectory::listed);
    /// The same for a `filespec` whose directory `held` holds: it is not
    /// walked to, and where `held` keeps a read, a pattern is matched over it.
    USHORT find_first_in(const HeldDirectory& held, const RealText& filespec, HDIR* dir,
                         USHORT attribute, FILEFINDBUF* buffer,
                         FoundDirectory found = FoundDirectory::listed);
    /// The entry that `name` (a last segment without wildcards) names in
    /// `held` by that very name, as find_first_in finds it alone, with no
    /// search to close: 0 with it in *buffer (its real name is `name`'s);
    /// ERROR_FILE_NOT_FOUND where no entry has that very name (its search
    /// then matches the names); ERROR_NO_MORE_FILES where `attribute`
    /// leaves it out; the code of a lookup that failed.
    USHORT find_named(const HeldDirectory& held, const RealText& name, USHORT attribute,
                      FILEFINDBUF* buffer);
    /// The next match of the open search `dir`; ERROR_NO_MORE_FILES after the last.
    USHORT find_next(HDIR dir, FILEFINDBUF* buffer);
    /// Closes the search `dir`; ERROR_INVALID_HANDLE for one not open.
    USHORT find_close(HDIR dir);
    /// The real name of the entry that the search `dir` delivered last
    /// (empty before the first); FILEFINDBUF holds its form in the page only.
    const std::string& found_real_name(HDIR dir) const;
    /// Where the file-system queries reach the volume of the directory that
    /// the search `dir` reads (empty for a handle not open).
    const std::string& searched_volume(HDIR dir) const;

    /// FSALLOCATE (level 1) or FSINFO (level 2) of `drive` in `buffer`, if
    /// `buffer_size` holds it; where the side's drives are not its volumes,
    /// of `volume` (a searched_volume; empty: the working directory's).
    USHORT query_fs_info(USHORT drive, const std::string& volume, USHORT level, void* buffer,
                         USHORT buffer_size);
    /// Whether `path` (a full path, or one relative to the current directory)
    /// names an existing entry: 0 with its attribute word in *attribute,
    /// else an error code. A segment holding a wildcard names none.
    USHORT query_file_mode(const RealText& path, USHORT* attribute);
    /// Whether `path` names a directory, as query_file_mode finds the entry,
    /// asked by its kind alone (no attribute of the entry's own is read).
    bool names_directory(const RealText& path);

    /// Walks to `directory` (a path that ends in a separator, as the part of
    /// a filespec before its last segment) and holds it in *held; false
    /// where the walk fails.
    bool hold_directory(const RealText& directory, std::shared_ptr<HeldDirectory>* held);
    /// Reads the whole of `held` once, for the searches and queries in it
    /// that follow; where the read fails, they read it themselves.
    void keep_read(HeldDirectory& held);
    /// For each of `names`, the real text of last segments without
    /// wildcards of paths in the directory `held` holds (whose own path
    /// holds none), names_directory; `segment(i)` gives the i-th segment
    /// itself, made only for those that are asked. Where the names are many
    /// against the entries held there, one read of it tells most of them,
    /// so that not every name is asked.
    std::vector<bool> name_directories(HeldDirectory& held,
                                       const std::vector<std::string_view>& names,
                                       const std::function<RealText(std::size_t)>& segment);
    /// The current drive (1 = A) and a bit map of the drives that exist.
    USHORT query_current_disk(USHORT* drive, ULONG* drive_map);
    /// The current directory of `drive` (0: the current drive) as its real
    /// names below the root, from the top (none for the root).
    USHORT query_current_dir(USHORT drive, std::vector<std::string>* names);
    /// True where paths are written from '/' on (POSIX), so that an argument
    /// beginning with '/' may be one; false where '/' only starts options.
    bool paths_begin_with_slash() const { return disk_.paths_begin_with_slash(); }
    /// True where names beginning with '.' are hidden by their name (POSIX),
    /// listed only when asked for; false where only "." and ".." are left out.
    bool hides_dot_names() const { return disk_.hides_dot_names(); }
    /// The code page that names, labels and paths are in.
    const CodePage& code_page() const { return page_; }

private:
    class Search;
    struct Walk;
    USHORT search_walked(Walk& walk, HDIR* dir, USHORT attribute, FILEFINDBUF* buffer,
                         FoundDirectory found, const HeldDirectory* held);
    USHORT deliver_alone(Directory& directory, const std::string& name, bool itself,
                         Reached reached, USHORT attribute, FILEFINDBUF* buffer, LookedUp* found);
    USHORT look_up_last(Directory& directory, const RealText& last, bool itself, Reached reached,
                        const std::vector<RawEntry>* read, LookedUp* found);
    /// A directory that a search found alone by its name, opened for the
    /// search inside it that the scan makes next, so that its path is not
    /// walked again.
    struct OpenedAhead {
        std::unique_ptr<Directory> directory;
        std::string path;  // its real path, as a walk names it
    };
    /// Walks to the directory that holds the last segment of `path`,
    /// starting in `ahead` where it is that directory.
    USHORT walk(const RealText& path, OpenedAhead ahead, Walk* walk);

    Disk& disk_;
    const CodePage& page_;
    std::map<HDIR, std::unique_ptr<Search>> searches_;
    HDIR next_handle_ = 1;
    // Opened ahead by the last search, for the next alone, whether it is in it or not.
    OpenedAhead ahead_;
};

// The OS/2 calls, on the services `files`.
USHORT DosFindFirst(FileSystem& files, const RealText& filespec, HDIR* dir, USHORT attribute,
                    FILEFINDBUF* buffer, USHORT buffer_length, USHORT* count, ULONG reserved);
USHORT DosFindNext(FileSystem& files, HDIR dir, FILEFINDBUF* buffer, USHORT buffer_length,
                   USHORT* count);
USHORT DosFindClose(FileSystem& files, HDIR dir);
USHORT DosQFSInfo(FileSystem& files, USHORT drive, const std::string& volume, USHORT level,
                  void* buffer, USHORT buffer_size);
USHORT DosQFileMode(FileSystem& files, const RealText& path, USHORT* attribute);
USHORT DosQCurDisk(FileSystem& files, USHORT* drive, ULONG* drive_map);
