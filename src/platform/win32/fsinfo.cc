// The file-system queries over the Win32 API: the free space the user may
// still write and the volume label, of a drive or of the network share
// that the last search looked in.
#include <cstring>
#include <string>

#include "platform/filesys.h"
#include "platform/win32/disk.h"

namespace {

USHORT query_allocation(const std::wstring& root, FSALLOCATE* alloc) {
    ULARGE_INTEGER available, total, free_total;
    if (!GetDiskFreeSpaceExW(root.c_str(), &available, &total, &free_total))
        return os2_error_of(GetLastError());
    // The volume's shape: its units are its clusters, where they divide the figure.
    DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
    GetDiskFreeSpaceW(root.c_str(), &sectors_per_cluster, &bytes_per_sector, &free_clusters,
                      &clusters);
    const ULONGLONG free_bytes = available.QuadPart;
    const ULONGLONG cluster = static_cast<ULONGLONG>(sectors_per_cluster) * bytes_per_sector;
    ULONGLONG block = 1;
    if (cluster != 0 && free_bytes % cluster == 0)
        block = cluster;
    else if (bytes_per_sector != 0 && free_bytes % bytes_per_sector == 0)
        block = bytes_per_sector;
    split_free_space(block, free_bytes / block, alloc);
    alloc->idFileSystem = 0;
    alloc->cUnit = clusters;
    return NO_ERROR;
}

USHORT query_label(const std::wstring& root, std::string* text, ULONG* serial) {
    wchar_t label[MAX_PATH + 1] = {};
    DWORD number = 0;
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, &number, nullptr, nullptr,
                               nullptr, 0))
        return os2_error_of(GetLastError());
    *text = wide_to_real(label, wcslen(label));
    *serial = number;
    return NO_ERROR;
}

// The root of `drive`, or where it names none (a network name has no drive
// of its own), the share the last search looked in.
USHORT volume_root(USHORT drive, const std::string& searched, std::wstring* root) {
    if (drive >= 1 && drive <= 26) {
        if (!(GetLogicalDrives() & (1u << (drive - 1)))) return ERROR_INVALID_DRIVE;
        *root = {static_cast<wchar_t>(L'A' + drive - 1), L':', L'\\'};
        return NO_ERROR;
    }
    if (searched.size() > 2 && searched[0] == '\\') {
        *root = real_to_wide(searched);
        return NO_ERROR;
    }
    return ERROR_INVALID_DRIVE;
}

}  // namespace

USHORT Win32Disk::free_space(USHORT drive, const std::string& searched, FSALLOCATE* alloc) {
    std::wstring root;
    const USHORT rc = volume_root(drive, searched, &root);
    return rc != NO_ERROR ? rc : query_allocation(root, alloc);
}

USHORT Win32Disk::volume_label(USHORT drive, const std::string& searched, std::string* label,
                               ULONG* serial) {
    std::wstring root;
    const USHORT rc = volume_root(drive, searched, &root);
    return rc != NO_ERROR ? rc : query_label(root, label, serial);
}
