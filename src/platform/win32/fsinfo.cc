// The file-system queries over the Win32 API: the free space the user may
// still write and the volume label, of a drive or of the network share
// that the last search looked in.
#include <cstring>
#include <string>

#include "platform/win32/filesys.h"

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

USHORT query_label(const std::wstring& root, FSINFO* info) {
    wchar_t label[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (!GetVolumeInformationW(root.c_str(), label, MAX_PATH + 1, &serial, nullptr, nullptr,
                               nullptr, 0))
        return os2_error_of(GetLastError());
    fill_label(info, wide_to_cp437(label, wcslen(label)));
    info->ulVSN = serial;
    return NO_ERROR;
}

}  // namespace

USHORT Win32FileSystem::query_fs_info(USHORT drive, USHORT level, void* buffer,
                                      USHORT buffer_size) {
    std::wstring root;
    if (drive >= 1 && drive <= 26) {
        if (!(GetLogicalDrives() & (1u << (drive - 1)))) return ERROR_INVALID_DRIVE;
        root = {static_cast<wchar_t>(L'A' + drive - 1), L':', L'\\'};
    } else if (searched_root_.size() > 2 && searched_root_[0] == L'\\') {
        root = searched_root_;  // a network name has no drive of its own
    } else {
        return ERROR_INVALID_DRIVE;
    }
    if (level == FSIL_ALLOC) {
        if (buffer_size < sizeof(FSALLOCATE)) return ERROR_BUFFER_OVERFLOW;
        return query_allocation(root, static_cast<FSALLOCATE*>(buffer));
    }
    if (level == FSIL_VOLSER) {
        if (buffer_size < sizeof(FSINFO)) return ERROR_BUFFER_OVERFLOW;
        return query_label(root, static_cast<FSINFO*>(buffer));
    }
    return ERROR_INVALID_PARAMETER;
}
