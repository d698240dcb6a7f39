#pragma once
// The seam under the file-system services: what each platform side answers
// about its directories, in OS/2 codes. The rules of the search (the walk
// and where it starts, the shown-name fallback, the lookup by its very name,
// the pattern and the mask) are the services' own, above it, so every side
// follows them alike.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/os2types.h"
#include "text/find_match.h"
#include "text/path_root.h"

#pragma pack(push, 1)
/// Level 1: allocation figures. Free bytes = cbSector * cSectorUnit * cUnitAvail.
struct FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;
    ULONG cUnit;
    ULONG cUnitAvail;
    USHORT cbSector;
};
#pragma pack(pop)
static_assert(sizeof(FSALLOCATE) == 18, "FSALLOCATE is 18 bytes");

/// What a search delivers of an entry, but its name.
struct EntryStatus {
    ULONGLONG size = 0;
    ULONGLONG allocated = 0;
    USHORT attributes = 0;
    USHORT date = 0;  // packed as FDATE
    USHORT time = 0;  // packed as FTIME
};

/// One entry as a directory's read gives it.
struct RawEntry {
    std::string name;         // real text, as the directory holds it
    bool is_link = false;     // a symbolic link, where the read tells
    bool has_status = false;  // `status` came with the read, at no cost
    // The read tells that it is no directory, nor a link that may lead to
    // one: its lookup would say so too.
    bool not_a_directory = false;
    EntryStatus status;
};

/// How the search came to an entry whose status it asks.
enum class Reached {
    /// A read of its directory gave it.
    by_read,
    /// A read gave it, and said that it is a symbolic link.
    by_read_as_link,
    /// Its name alone: a directory's own DOS attributes may be left out, as
    /// it is searched inside next.
    by_name,
    /// Its name alone, and a directory is searched inside next, never
    /// listed: a directory's own time may be left out too.
    by_name_to_enter,
    /// Only whether it is a directory is asked: all of its status but the
    /// directory bit may be left out (no attribute of its own is read).
    for_kind,
};

/// One entry as a lookup gives it.
struct LookedUp {
    EntryStatus status;
    /// The name as the directory holds it, where the side tells (a case-blind
    /// volume finds an entry by a name in another case); empty where it cannot.
    std::string held_name;
};

/// A directory of a side, opened by the search.
class Directory {
public:
    virtual ~Directory() = default;
    /// Opens the child directory whose real name is exactly `name`.
    /// ERROR_FILE_NOT_FOUND where no entry has that name (the search then
    /// looks for it by the name it shows); ERROR_PATH_NOT_FOUND where it is
    /// no directory; another code where it cannot be opened.
    virtual USHORT open_child(const std::string& name, std::unique_ptr<Directory>* child) = 0;
    /// Starts reading the entries from the first on.
    virtual USHORT start_reading() = 0;
    /// The next entry read; ERROR_NO_MORE_FILES after the last (and before
    /// any start_reading), another code where the read failed.
    virtual USHORT next_entry(RawEntry* entry) = 0;
    /// The entry whose real name is `name` ("." for the directory itself):
    /// ERROR_FILE_NOT_FOUND where there is none (or it went since it was
    /// read); another code where it cannot be asked.
    virtual USHORT look_up(const std::string& name, Reached reached, LookedUp* found) = 0;
    /// Where the file-system queries reach this directory's volume (a path, a root).
    virtual std::string volume_path() const = 0;
    /// Which directory this is: the same text for two Directory objects of
    /// one directory, and different texts for two directories; empty where
    /// the side cannot tell. *entries: about how many entries it holds, 0
    /// where that is not known.
    virtual std::string identity(std::size_t* entries) {
        *entries = 0;
        return std::string();
    }
};

/// The directory a side opens without walking to it from the root.
struct WorkingDirectory {
    USHORT drive;                    // the current drive (1 = A)
    std::vector<std::string> names;  // real names below the root, from the top
};

/// A platform's drives and directories.
class Disk {
public:
    virtual ~Disk() = default;

    /// Opens the directory a path's root names: a drive's root or a network
    /// share, or for a relative path its drive's current directory.
    /// ERROR_INVALID_DRIVE for a drive that is not; ERROR_PATH_NOT_FOUND for
    /// a root that cannot be opened.
    virtual USHORT open_root(const PathRoot& root, const std::string& root_text,
                             std::unique_ptr<Directory>* start) = 0;
    /// The working directory where the side opens it directly, so that a
    /// parent on the way need not be searchable; null where it does not.
    virtual const WorkingDirectory* working_directory() { return nullptr; }
    /// Opens the working directory that working_directory() describes.
    virtual USHORT open_working_directory(std::unique_ptr<Directory>*) {
        return ERROR_PATH_NOT_FOUND;
    }
    /// True where `name` (real text) is longer than one entry's name may be.
    virtual bool name_too_long(const std::string& name) const = 0;
    /// Folds the exact characters of names on a case-blind file system; null where case counts.
    virtual NameMatcher::Fold name_fold() const { return nullptr; }

    /// The current drive (1 = A) and the map of the drives that exist.
    virtual USHORT current_disk(USHORT* drive, ULONG* drive_map) = 0;
    /// The current directory of `drive` (0: the current one) as its real
    /// names below the root, from the top.
    virtual USHORT current_directory(USHORT drive, std::vector<std::string>* names) = 0;
    /// The free space of `drive`, or of the volume at `searched` (the
    /// volume_path of a directory a search read, or empty) where the side's
    /// drives are not its volumes.
    virtual USHORT free_space(USHORT drive, const std::string& searched, FSALLOCATE* alloc) = 0;
    /// The volume label (real text) and serial number likewise.
    virtual USHORT volume_label(USHORT drive, const std::string& searched, std::string* label,
                                ULONG* serial) = 0;

    /// True where paths are written from '/' on (POSIX), so that an argument
    /// beginning with '/' may be one; false where '/' only starts options.
    virtual bool paths_begin_with_slash() const { return true; }
    /// True where names beginning with '.' are hidden by their name (POSIX),
    /// listed only when asked for; false where only "." and ".." are left out.
    virtual bool hides_dot_names() const { return true; }
};
