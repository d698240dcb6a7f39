#pragma once
// The file-system services over the Win32 API: drives A: to Z:, each with
// its own current directory, the directory search and the two queries.

#include <string>

#include "platform/filesys.h"
#include "platform/search_handles.h"
#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

/// The services on the drives and network shares Windows has: searches by
/// handle, the queries for a drive or the share the last search was on.
class Win32FileSystem : public FileSystem {
public:
    Win32FileSystem();
    ~Win32FileSystem() override;
    USHORT find_first(const char* filespec, HDIR* dir, USHORT attribute,
                      FILEFINDBUF* buffer) override;
    USHORT find_next(HDIR dir, FILEFINDBUF* buffer) override;
    USHORT find_close(HDIR dir) override;
    USHORT query_fs_info(USHORT drive, USHORT level, void* buffer, USHORT buffer_size) override;
    USHORT query_file_mode(const char* path, USHORT* attribute) override;
    USHORT query_current_disk(USHORT* drive, ULONG* drive_map) override;
    USHORT query_current_dir(USHORT drive, char* path, USHORT* length) override;
    /// '/' starts options, as with every Windows command.
    bool paths_begin_with_slash() const override { return false; }

private:
    struct Search;
    SearchHandles searches_;
    // The root of the last search ("C:\", "\\server\share\"): a network
    // name has no drive number, so the queries answer for it through this.
    std::wstring searched_root_;
};

/// The Win32 error code `error` as the search reports it: the codes that
/// OS/2 shares with Windows as they are, those that mean a missing
/// directory as ERROR_PATH_NOT_FOUND, an empty directory as
/// ERROR_NO_MORE_FILES.
USHORT os2_error_of(DWORD error);

/// The last-write time `utc` in local time (daylight saving as it was on
/// that day), packed as pack_local_time packs it.
void pack_write_time(const FILETIME& utc, USHORT* date, USHORT* time);

/// `path` made absolute by GetFullPathNameW (a drive-relative one against
/// that drive's current directory); empty when it cannot be.
std::wstring full_path(const std::wstring& path);
