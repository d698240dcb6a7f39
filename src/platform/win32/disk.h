#pragma once
// The drives and directories of the Win32 API under the file-system
// services: drives A: to Z:, each with its own current directory, and
// network shares.

#include <string>
#include <vector>

#include "platform/disk.h"
#include "platform/win32/text.h"
#include "platform/win32/windows_api.h"

class Win32Disk : public Disk {
public:
    USHORT open_root(const PathRoot& root, const std::string& root_text,
                     std::unique_ptr<Directory>* start) override;
    bool name_too_long(const std::string& name) const override;
    /// Names in either case, as Windows names them.
    NameMatcher::Fold name_fold() const override { return fold_case; }
    USHORT current_disk(USHORT* drive, ULONG* drive_map) override;
    USHORT current_directory(USHORT drive, std::vector<std::string>* names) override;
    USHORT free_space(USHORT drive, const std::string& searched, FSALLOCATE* alloc) override;
    USHORT volume_label(USHORT drive, const std::string& searched, std::string* label,
                        ULONG* serial) override;
    /// '/' starts options, as with every Windows command.
    bool paths_begin_with_slash() const override { return false; }
    /// A name beginning with '.' is a name like any other: only the H attribute hides.
    bool hides_dot_names() const override { return false; }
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

/// The root of a path as the Win32 API writes it ("C:\", "\\server\share\"),
/// read by the one rule for a path's start.
PathRoot path_root_of(const std::wstring& path);
