#pragma once
// The OS/2 file-system services the program uses: the directory search, the
// two file-system queries and the current drive and directory. Each call
// goes to the installed FileSystem: the platform's own, or a test's.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/os2types.h"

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
    char achName[256];  // code page 437, NUL-terminated
};

/// Level 1: allocation figures. Free bytes = cbSector * cSectorUnit * cUnitAvail.
struct FSALLOCATE {
    ULONG idFileSystem;
    ULONG cSectorUnit;
    ULONG cUnit;
    ULONG cUnitAvail;
    USHORT cbSector;
};

/// Level 2: the volume label, at most 11 characters, NUL-terminated.
struct FSINFO {
    ULONG ulVSN;
    BYTE cch;
    char szVolLabel[12];
};
#pragma pack(pop)
static_assert(sizeof(FSALLOCATE) == 18, "FSALLOCATE is 18 bytes");
static_assert(sizeof(FSINFO) == 17, "FSINFO is 17 bytes");

/// Fills `buffer` with one found entry: its code-page-437 name (cut to what
/// achName holds), sizes, attribute word and packed last-write date and time.
void fill_find_buffer(FILEFINDBUF* buffer, const char* name, std::size_t name_length,
                      ULONGLONG size, ULONGLONG allocated, USHORT attributes, USHORT date,
                      USHORT time);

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

/// Puts the code-page-437 `label` into `info`, cut to the 11 characters it holds.
void fill_label(FSINFO* info, const std::string& label);

/// The end of the current-directory query: the current directory of `drive`
/// (its real segments below the root) given as DosQCurDir gives it, with
/// its real text kept, so that a search reaches this very directory though
/// its name shows '?' for characters code page 437 lacks.
USHORT give_current_dir(USHORT drive, const std::vector<std::string>& segments, char* path,
                        USHORT* length);

/// Free space of `blocks` blocks of `block_size` bytes as bytes per sector,
/// sectors per unit and units available, whose product is the free space.
void split_free_space(ULONGLONG block_size, ULONGLONG blocks, FSALLOCATE* alloc);

constexpr HDIR HDIR_CREATE = 0xFFFF;
constexpr USHORT FSIL_ALLOC = 1;
constexpr USHORT FSIL_VOLSER = 2;

USHORT DosFindFirst(const char* filespec, HDIR* dir, USHORT attribute, FILEFINDBUF* buffer,
                    USHORT buffer_length, USHORT* count, ULONG reserved);
USHORT DosFindNext(HDIR dir, FILEFINDBUF* buffer, USHORT buffer_length, USHORT* count);
USHORT DosFindClose(HDIR dir);
USHORT DosQFSInfo(USHORT drive, USHORT level, void* buffer, USHORT buffer_size);
/// Whether `path` (code page 437, a full path or one relative to the current
/// directory) names an existing entry: 0 with its attribute word in
/// *attribute, else an error code. A segment holding a wildcard names none.
USHORT DosQFileMode(const char* path, USHORT* attribute);
/// True when the last segment of the full `filespec` holds a wildcard, a
/// '*' or a '?' typed as such; a '?' that stands for a character code page
/// 437 lacks (in a name the platform converted) is none.
bool filespec_has_wildcards(const char* filespec);
/// The current drive (1 = A) and a bit map of the drives that exist.
USHORT DosQCurDisk(USHORT* drive, ULONG* drive_map);
/// The current directory of `drive` (0: the current drive), without the drive
/// and without the leading '\'; *length in: the buffer's size, out: the size
/// needed, NUL included. ERROR_BUFFER_OVERFLOW when the buffer is too small.
USHORT DosQCurDir(USHORT drive, char* path, USHORT* length);

/// The side of the seam that does the work: one per platform, one in memory.
class FileSystem {
public:
    virtual ~FileSystem() = default;
    /// Opens a search of `filespec` within `attribute`: handle in *dir, first match in *buffer.
    virtual USHORT find_first(const char* filespec, HDIR* dir, USHORT attribute,
                              FILEFINDBUF* buffer) = 0;
    /// The next match of the open search `dir` in *buffer; ERROR_NO_MORE_FILES after the last.
    virtual USHORT find_next(HDIR dir, FILEFINDBUF* buffer) = 0;
    /// Closes the search `dir`, whose handle is then free; ERROR_INVALID_HANDLE for one not open.
    virtual USHORT find_close(HDIR dir) = 0;
    /// FSALLOCATE (level 1) or FSINFO (level 2) of `drive` in `buffer`, if `buffer_size` holds it.
    virtual USHORT query_fs_info(USHORT drive, USHORT level, void* buffer, USHORT buffer_size) = 0;
    /// As DosQFileMode: the attribute word of the entry `path` names, or an error code.
    virtual USHORT query_file_mode(const char* path, USHORT* attribute) = 0;
    /// As DosQCurDisk: the current drive (1 = A) and the map of the drives that exist.
    virtual USHORT query_current_disk(USHORT* drive, ULONG* drive_map) = 0;
    /// As DosQCurDir: the current directory of `drive` in code page 437, its size in *length.
    virtual USHORT query_current_dir(USHORT drive, char* path, USHORT* length) = 0;
    /// True where paths are written from '/' on (POSIX), so that an argument
    /// beginning with '/' may be one; false where '/' only starts options.
    virtual bool paths_begin_with_slash() const { return true; }
};

/// The file system the services use: the platform's unless a test installed another.
FileSystem& file_system();
/// Installs `fs` (not owned); nullptr goes back to the platform's file system.
void install_file_system(FileSystem* fs);
