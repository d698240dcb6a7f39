// The directories of the Win32 API as the search walks and reads them. A
// directory is its path; its entries are read by handle, in batches that
// carry each entry's status and real allocation.
#include <memory>
#include <string>
#include <vector>

#include "platform/filesys.h"
#include "platform/win32/disk.h"

namespace {

constexpr std::size_t kMaxNameLength = 255;

bool is_directory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// `directory` as the start of the paths of its entries: a name follows it.
std::wstring entry_prefix(const std::wstring& directory) {
    if (directory.empty() || directory.back() == L'\\' || directory.back() == L':')
        return directory;
    return directory + L'\\';
}

FILETIME file_time(const LARGE_INTEGER& time) {
    return FILETIME{time.LowPart, static_cast<DWORD>(time.HighPart)};
}

// The name of the entry `path` (opened as `entry`) as its directory holds
// it, and the attributes its list gives (only there does wine mark dot names
// hidden); the handle's own name where the list may not be asked or leaves it
// out (wine's Z:\dev, Z:\proc, Z:\sys).
std::wstring name_on_disk(const std::wstring& path, HANDLE entry, DWORD* attributes) {
    WIN32_FIND_DATAW data;
    const HANDLE find =
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
        FindClose(find);
        *attributes = data.dwFileAttributes;
        return data.cFileName;
    }
    std::vector<LONGLONG> name_info(1 + (sizeof(FILE_NAME_INFO) + MAX_PATH * 2 * sizeof(wchar_t)) /
                                            sizeof(LONGLONG));
    const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(name_info.data());
    if (!GetFileInformationByHandleEx(entry, FileNameInfo, name_info.data(),
                                      static_cast<DWORD>(name_info.size() * sizeof(LONGLONG))))
        return std::wstring();
    const std::wstring name(info->FileName, info->FileNameLength / sizeof(wchar_t));
    const std::size_t cut = name.find_last_of(L'\\');
    return cut == std::wstring::npos ? name : name.substr(cut + 1);
}

// The entry that `path` names, found by a direct lookup: the directory that
// holds it is not read, and need not be listable. With `named`, the name
// its directory holds too. ERROR_FILE_NOT_FOUND where there is none.
USHORT describe(const std::wstring& path, bool named, LookedUp* found) {
    const HANDLE entry = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return ERROR_FILE_NOT_FOUND;
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(entry, FileStandardInfo, &standard, sizeof standard)) {
        CloseHandle(entry);
        return ERROR_FILE_NOT_FOUND;
    }
    DWORD attributes = basic.FileAttributes;
    const std::wstring name = named ? name_on_disk(path, entry, &attributes) : std::wstring();
    CloseHandle(entry);
    found->held_name = wide_to_real(name);
    EntryStatus* status = &found->status;
    pack_write_time(file_time(basic.LastWriteTime), &status->date, &status->time);
    status->size = static_cast<ULONGLONG>(standard.EndOfFile.QuadPart);
    status->allocated = static_cast<ULONGLONG>(standard.AllocationSize.QuadPart);
    status->attributes = static_cast<USHORT>(attributes & FILE_ALL_ATTRIBUTES);
    return NO_ERROR;
}

class Win32Directory : public Directory {
public:
    explicit Win32Directory(std::wstring path) : path_(std::move(path)) {}
    ~Win32Directory() override { stop_reading(); }

    // A name that no entry has, and one that names a folder by the wrong
    // name, are looked for by the names they show.
    USHORT open_child(const std::string& name, std::unique_ptr<Directory>* child) override {
        const std::wstring path = entry_prefix(path_) + real_to_wide(name);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const USHORT error = os2_error_of(GetLastError());
            if (error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES)
                return ERROR_FILE_NOT_FOUND;
            return error;
        }
        if (!is_directory(attributes)) return ERROR_PATH_NOT_FOUND;
        child->reset(new Win32Directory(path));
        return NO_ERROR;
    }

    USHORT start_reading() override {
        stop_reading();
        const std::wstring path = full_path(path_.empty() ? L"." : path_);
        handle_ = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : os2_error_of(error);
        }
        batch_.resize(64 * 1024 / sizeof(LONGLONG));
        from_start_ = true;
        pending_ = nullptr;
        return NO_ERROR;
    }

    USHORT next_entry(RawEntry* raw) override {
        USHORT rc = ERROR_NO_MORE_FILES;
        const FILE_ID_BOTH_DIR_INFO* entry = next_record(&rc);
        if (!entry) return rc;
        raw->name = wide_to_real(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
        raw->is_link = false;
        raw->has_status = true;
        // A reparse point may lead to a folder whatever its own bits say.
        raw->not_a_directory =
            !(entry->FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
        raw->status.attributes = static_cast<USHORT>(entry->FileAttributes & FILE_ALL_ATTRIBUTES);
        pack_write_time(file_time(entry->LastWriteTime), &raw->status.date, &raw->status.time);
        // The real allocation: a sparse file has only what it holds.
        raw->status.size = static_cast<ULONGLONG>(entry->EndOfFile.QuadPart);
        raw->status.allocated = static_cast<ULONGLONG>(entry->AllocationSize.QuadPart);
        return NO_ERROR;
    }

    USHORT look_up(const std::string& name, Reached, LookedUp* found) override {
        *found = LookedUp{};
        if (name == ".") return describe(path_.empty() ? L"." : path_, false, found);
        return describe(entry_prefix(path_) + real_to_wide(name), true, found);
    }

    // The root of the volume that holds the directory, as the volume queries
    // want it: "C:\", "\\server\share\". Empty when it cannot be told.
    std::string volume_path() const override {
        const std::wstring full = full_path(path_.empty() ? L"." : path_);
        const PathRoot root = path_root_of(full);
        if (root.kind == PathRoot::Kind::drive || root.kind == PathRoot::Kind::drive_relative)
            return wide_to_real(full.substr(0, 2) + L"\\");
        if (root.kind == PathRoot::Kind::network) {
            std::wstring share = full.substr(0, root.length);
            if (share.back() != L'\\') share += L'\\';
            return wide_to_real(share);
        }
        return std::string();
    }

    // Its volume's serial number and its file index, as the file system gives them.
    std::string identity(std::size_t* entries) override {
        *entries = 0;
        const std::wstring path = full_path(path_.empty() ? L"." : path_);
        const HANDLE folder =
            CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (folder == INVALID_HANDLE_VALUE) return std::string();
        BY_HANDLE_FILE_INFORMATION info;
        const bool known = GetFileInformationByHandle(folder, &info) != 0;
        CloseHandle(folder);
        if (!known) return std::string();
        const DWORD id[3] = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
        return std::string(reinterpret_cast<const char*>(id), sizeof id);
    }

private:
    void stop_reading() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        pending_ = nullptr;
    }

    // The next record of the directory; null at its end, *rc then saying why.
    const FILE_ID_BOTH_DIR_INFO* next_record(USHORT* rc) {
        if (!pending_) {
            *rc = ERROR_NO_MORE_FILES;
            if (handle_ == INVALID_HANDLE_VALUE) return nullptr;
            if (!GetFileInformationByHandleEx(
                    handle_, from_start_ ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo,
                    batch_.data(), static_cast<DWORD>(batch_.size() * sizeof(LONGLONG)))) {
                *rc = os2_error_of(GetLastError());  // at the end: ERROR_NO_MORE_FILES
                stop_reading();
                return nullptr;
            }
            from_start_ = false;
            pending_ = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(batch_.data());
        }
        const FILE_ID_BOTH_DIR_INFO* entry = pending_;
        pending_ = entry->NextEntryOffset == 0
                       ? nullptr
                       : reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(
                             reinterpret_cast<const char*>(entry) + entry->NextEntryOffset);
        return entry;
    }

    std::wstring path_;  // "" for the current directory
    // While it is read: by handle, so that the entries carry their real allocation.
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::vector<LONGLONG> batch_;  // records as the directory query gives them, aligned
    const FILE_ID_BOTH_DIR_INFO* pending_ = nullptr;  // the next record of the batch
    bool from_start_ = true;
};

}  // namespace

PathRoot path_root_of(const std::wstring& path) {
    return path_root(path.size(), [&](std::size_t i) {
        return path[i] < 0x80 ? static_cast<char>(path[i]) : '\0';
    });
}

USHORT os2_error_of(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_NO_MORE_FILES:
            return ERROR_NO_MORE_FILES;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_DIRECTORY:
        case ERROR_BAD_PATHNAME:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ERROR_PATH_NOT_FOUND;
        case ERROR_TOO_MANY_OPEN_FILES:
            return ERROR_NO_MORE_SEARCH_HANDLES;
        default:
            // The codes below 300 are OS/2's own, and the others are
            // reported by number: nothing is gained by folding them into one.
            return error <= 0xFFFF && error != 0 ? static_cast<USHORT>(error) : ERROR_GEN_FAILURE;
    }
}

void pack_write_time(const FILETIME& utc, USHORT* date, USHORT* time) {
    SYSTEMTIME universal, local;
    LocalTime moment{30828, 1, 1, 0, 0, 0};  // past the year 30827, where no SYSTEMTIME is
    if (FileTimeToSystemTime(&utc, &universal)) {
        if (!SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) local = universal;
        moment = LocalTime{local.wYear, local.wMonth,  local.wDay,
                           local.wHour, local.wMinute, local.wSecond};
    }
    pack_local_time(moment, date, time);
}

bool Win32Disk::name_too_long(const std::string& name) const {
    return real_to_wide(name).size() > kMaxNameLength;
}

// A drive must exist; a share is found, or not, when it is read.
USHORT Win32Disk::open_root(const PathRoot& root, const std::string& root_text,
                            std::unique_ptr<Directory>* start) {
    if (root.kind == PathRoot::Kind::drive || root.kind == PathRoot::Kind::drive_relative) {
        const unsigned drive = drive_of_letter(root.letter);
        if (!(GetLogicalDrives() & (1u << (drive - 1)))) return ERROR_INVALID_DRIVE;
    }
    start->reset(new Win32Directory(real_to_wide(root_text)));
    return NO_ERROR;
}
