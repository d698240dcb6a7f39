// The directory search over the Win32 API. A search on C:\a\b\pat reads
// C:\a\b for the names that match pat by the program's own rules, which are
// not those of FindFirstFile (short names, '?' at the end, "*.*").
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/filesys.h"
#include "text/cp437.h"
#include "text/find_match.h"
#include "text/real_text.h"

struct Win32FileSystem::Search : OpenSearch {
    // The directory, read by handle: its entries carry their real allocation.
    // Closed once read to its end, and never open for an entry found alone.
    HANDLE directory = INVALID_HANDLE_VALUE;
    std::vector<LONGLONG> batch;  // entries as the directory query gives them, aligned
    const FILE_ID_BOTH_DIR_INFO* pending = nullptr;  // the next entry of the batch
    bool from_start = true;
    NameMatcher pattern;  // names in either case, as Windows names them
    USHORT attribute = 0;
    Search(RealText pattern, USHORT attribute)
        : pattern(std::move(pattern), fold_case), attribute(attribute) {}
    ~Search() override { close(); }
    void close() {
        if (directory != INVALID_HANDLE_VALUE) CloseHandle(directory);
        directory = INVALID_HANDLE_VALUE;
    }
    /// Opens the directory `path` to be read from its first entry on.
    USHORT read(const std::wstring& path);
    /// The next entry of the directory; null at its end, *rc then saying why.
    const FILE_ID_BOTH_DIR_INFO* next_entry(USHORT* rc);
    USHORT next_match(FILEFINDBUF* buffer) override;
};

namespace {

constexpr USHORT kAttributeBits = 0x37;  // read-only, hidden, system, directory, archive
constexpr std::size_t kMaxNameLength = 255;

bool is_letter(const RealChar& c) {
    return !c.exact && ((c.shown >= 'A' && c.shown <= 'Z') || (c.shown >= 'a' && c.shown <= 'z'));
}

bool is_directory(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The start of a filespec: "X:\" or "X:" with its drive, "\\server\share\",
// "\" or nothing. The rest are the directory's components and the pattern,
// with the real text behind each character.
struct Filespec {
    std::wstring root;
    USHORT drive = 0;  // 1 = A:, 0 when the filespec names none
    std::vector<RealText> components;
    RealText pattern;
};

// False, with *rc set, when the filespec names a drive that cannot be.
bool parse_filespec(const char* filespec, Filespec* parsed, USHORT* rc) {
    // A '?' that stands for a character code page 437 lacks names that
    // character alone, here as on every platform.
    const RealText path = real_text_behind(filespec);
    std::size_t at = 0;
    if (path.size() >= 2 && is_path_separator(path[0]) && is_path_separator(path[1])) {
        // A network name: its root runs to the separator after the share.
        parsed->root = L"\\\\";
        at = 2;
        RealText part;
        for (int separators = 0; at < path.size() && separators < 2; ++at) {
            if (is_path_separator(path[at])) {
                parsed->root += wide_of(part) + L'\\';
                part.clear();
                ++separators;
            } else {
                part.push_back(path[at]);
            }
        }
        parsed->root += wide_of(part);
    } else if (path.size() >= 2 && !path[1].exact && path[1].shown == ':') {
        if (!is_letter(path[0])) {
            *rc = ERROR_INVALID_DRIVE;
            return false;
        }
        const char letter = upper_ascii(path[0].shown);
        parsed->drive = static_cast<USHORT>(letter - 'A' + 1);
        parsed->root = {static_cast<wchar_t>(letter), L':'};
        at = 2;
        if (at < path.size() && is_path_separator(path[at])) {
            parsed->root += L'\\';
            ++at;
        }
    } else if (!path.empty() && is_path_separator(path[0])) {
        parsed->root = L"\\";
        at = 1;
    }
    std::vector<RealText> segments =
        path_segments(RealText(path.begin() + static_cast<std::ptrdiff_t>(at), path.end()));
    parsed->pattern = std::move(segments.back());
    segments.pop_back();
    for (RealText& s : segments)
        if (!s.empty()) parsed->components.push_back(std::move(s));
    return true;
}

// `prefix` followed by one more character of a path, so that `prefix`+name
// names an entry inside it.
std::wstring inside(const std::wstring& directory) {
    if (directory.empty() || directory.back() == L'\\' || directory.back() == L':')
        return directory;
    return directory + L'\\';
}

// The entry of the directory `prefix` that `component` names (in either
// case, a typed '?' naming a character shown as '?'), as it is named on
// the disk; the first such name wins. Empty when there is none.
std::wstring find_by_shown_name(const std::wstring& prefix, const RealText& component) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileExW((prefix + L"*").c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return std::wstring();
    const RealText folded = fold_case(component);
    std::wstring match;
    do {
        if (names_entry(folded, fold_case(real_name(data.cFileName)))) {
            match = data.cFileName;
            break;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return match;
}

// The directory that the components name below the root. Each component is
// taken by its real text first; where no such entry is, the parent is
// searched for a name that it names, so that a name typed as it shows
// (with '?' for a character code page 437 lacks) still leads into its directory.
bool resolve_directory(const Filespec& parsed, std::wstring* directory, USHORT* rc) {
    std::wstring path = parsed.root;
    for (std::size_t i = 0; i < parsed.components.size(); ++i) {
        if (i > 0) path += L'\\';
        path += wide_of(parsed.components[i]);
    }
    if (parsed.components.empty() || is_directory(GetFileAttributesW(path.c_str()))) {
        *directory = path;
        return true;
    }
    std::wstring prefix = parsed.root;
    for (const RealText& component : parsed.components) {
        std::wstring next = prefix + wide_of(component);
        DWORD attributes = GetFileAttributesW(next.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            const USHORT error = os2_error_of(GetLastError());
            if (error != ERROR_PATH_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
                *rc = error;
                return false;
            }
            const std::wstring name = find_by_shown_name(prefix, component);
            if (!name.empty()) {
                next = prefix + name;
                attributes = GetFileAttributesW(next.c_str());
            }
        }
        if (!is_directory(attributes)) {
            *rc = ERROR_PATH_NOT_FOUND;
            return false;
        }
        prefix = next + L'\\';
    }
    prefix.pop_back();
    *directory = prefix;
    return true;
}

// The root of the volume that holds `directory`, as the volume queries
// want it: "C:\", "\\server\share\". Empty when it cannot be told.
std::wstring volume_root(const std::wstring& directory) {
    const std::wstring full = full_path(directory.empty() ? L"." : directory);
    if (full.size() >= 2 && full[1] == L':') return full.substr(0, 2) + L"\\";
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') {
        std::size_t end = 2;
        for (int separators = 0; end < full.size() && separators < 2; ++end)
            if (full[end] == L'\\') ++separators;
        std::wstring root = full.substr(0, end);
        if (root.back() != L'\\') root += L'\\';
        return root;
    }
    return std::wstring();
}

FILETIME file_time(const LARGE_INTEGER& time) {
    return FILETIME{time.LowPart, static_cast<DWORD>(time.HighPart)};
}

// The name of the entry `path` (opened as `entry`) as its directory holds
// it, and the attributes the directory's list gives it (wine's list marks
// names beginning with '.' hidden, what it tells of the entry itself does
// not); the name that was opened, and `attributes`, where the directory may
// not be asked (nor wine's Z:\dev, Z:\proc and Z:\sys, which its list
// leaves out).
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
// holds it is not read, and need not be listable. True, with `buffer`
// filled, when the entry has the very name `typed`; false where there is
// none, or only one whose name differs in case (the names are then
// matched case-blind, which may find more than one).
bool describe_named_entry(const std::wstring& path, const std::wstring& typed,
                          FILEFINDBUF* buffer) {
    const HANDLE entry = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (entry == INVALID_HANDLE_VALUE) return false;
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    if (!GetFileInformationByHandleEx(entry, FileBasicInfo, &basic, sizeof basic) ||
        !GetFileInformationByHandleEx(entry, FileStandardInfo, &standard, sizeof standard)) {
        CloseHandle(entry);
        return false;
    }
    DWORD attributes = basic.FileAttributes;
    const std::wstring name = name_on_disk(path, entry, &attributes);
    CloseHandle(entry);
    // Where the name cannot be told, it is the one that opened the entry.
    if (!name.empty() && name != typed) return false;
    const std::string shown = wide_to_cp437(typed);
    USHORT date, time;
    pack_write_time(file_time(basic.LastWriteTime), &date, &time);
    fill_find_buffer(buffer, shown.data(), shown.size(),
                     static_cast<ULONGLONG>(standard.EndOfFile.QuadPart),
                     static_cast<ULONGLONG>(standard.AllocationSize.QuadPart),
                     static_cast<USHORT>(attributes & kAttributeBits), date, time);
    return true;
}

}  // namespace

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

Win32FileSystem::Win32FileSystem() = default;

Win32FileSystem::~Win32FileSystem() = default;

USHORT Win32FileSystem::find_first(const char* filespec, HDIR* dir, USHORT attribute,
                                   FILEFINDBUF* buffer) {
    if (!searches_.usable(*dir)) return ERROR_INVALID_HANDLE;
    Filespec parsed;
    USHORT rc = NO_ERROR;
    if (!parse_filespec(filespec, &parsed, &rc)) return rc;
    if (parsed.drive != 0 && !(GetLogicalDrives() & (1u << (parsed.drive - 1))))
        return ERROR_INVALID_DRIVE;
    const std::wstring name = wide_of(parsed.pattern);
    if (name.size() > kMaxNameLength) return ERROR_FILENAME_EXCED_RANGE;
    std::wstring directory;
    if (!resolve_directory(parsed, &directory, &rc)) return rc;
    // The queries answer for the volume of this directory.
    searched_root_ = volume_root(directory);

    // A last segment without wildcards that names an entry exactly is that
    // entry alone; only where none has that very name are the names matched
    // case-blind.
    const bool named = !name.empty() && !holds_wildcard(parsed.pattern) &&
                       describe_named_entry(inside(directory) + name, name, buffer);
    auto search = std::make_unique<Search>(std::move(parsed.pattern), attribute);
    if (named) {
        if (!attributes_match(buffer->attrFile, attribute)) return ERROR_NO_MORE_FILES;
    } else {
        rc = search->read(full_path(directory.empty() ? L"." : directory));
        if (rc == NO_ERROR) rc = search->next_match(buffer);
        if (rc != NO_ERROR) return rc;
    }
    searches_.keep(std::move(search), dir);
    return NO_ERROR;
}

USHORT Win32FileSystem::Search::read(const std::wstring& path) {
    directory = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : os2_error_of(error);
    }
    batch.resize(64 * 1024 / sizeof(LONGLONG));
    return NO_ERROR;
}

const FILE_ID_BOTH_DIR_INFO* Win32FileSystem::Search::next_entry(USHORT* rc) {
    if (!pending) {
        *rc = ERROR_NO_MORE_FILES;
        if (directory == INVALID_HANDLE_VALUE) return nullptr;
        if (!GetFileInformationByHandleEx(
                directory, from_start ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo,
                batch.data(), static_cast<DWORD>(batch.size() * sizeof(LONGLONG)))) {
            *rc = os2_error_of(GetLastError());  // at the end: ERROR_NO_MORE_FILES
            close();
            return nullptr;
        }
        from_start = false;
        pending = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(batch.data());
    }
    const FILE_ID_BOTH_DIR_INFO* entry = pending;
    pending = entry->NextEntryOffset == 0
                  ? nullptr
                  : reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(
                        reinterpret_cast<const char*>(entry) + entry->NextEntryOffset);
    return entry;
}

USHORT Win32FileSystem::Search::next_match(FILEFINDBUF* buffer) {
    USHORT rc = ERROR_NO_MORE_FILES;
    while (const FILE_ID_BOTH_DIR_INFO* entry = next_entry(&rc)) {
        // The attributes first: they cost no conversion of the name.
        const auto attributes = static_cast<USHORT>(entry->FileAttributes & kAttributeBits);
        if (!attributes_match(attributes, attribute)) continue;
        const std::string real =
            wide_to_real(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
        const std::string name = utf8_to_cp437(real);
        if (!pattern.matches(real, name)) continue;
        USHORT date, time;
        pack_write_time(file_time(entry->LastWriteTime), &date, &time);
        // The real allocation: a sparse file has only what it holds.
        fill_find_buffer(
            buffer, name.data(), name.size(), static_cast<ULONGLONG>(entry->EndOfFile.QuadPart),
            static_cast<ULONGLONG>(entry->AllocationSize.QuadPart), attributes, date, time);
        return NO_ERROR;
    }
    return rc;
}

USHORT Win32FileSystem::query_file_mode(const char* path, USHORT* attribute) {
    Filespec parsed;
    USHORT rc = NO_ERROR;
    if (!parse_filespec(path, &parsed, &rc)) return rc;
    if (parsed.drive != 0 && !(GetLogicalDrives() & (1u << (parsed.drive - 1))))
        return ERROR_INVALID_DRIVE;
    // A pattern names no one entry.
    if (holds_wildcard(parsed.pattern)) return ERROR_FILE_NOT_FOUND;
    for (const RealText& component : parsed.components)
        if (holds_wildcard(component)) return ERROR_FILE_NOT_FOUND;
    std::wstring directory;
    if (!resolve_directory(parsed, &directory, &rc)) return rc;
    // An empty last segment: the path is the directory itself (a root).
    const std::wstring target =
        parsed.pattern.empty() ? directory : inside(directory) + wide_of(parsed.pattern);
    const DWORD found = GetFileAttributesW(target.c_str());
    if (found == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : os2_error_of(error);
    }
    *attribute = static_cast<USHORT>(found & 0x37);
    return NO_ERROR;
}

USHORT Win32FileSystem::find_next(HDIR dir, FILEFINDBUF* buffer) {
    return searches_.next(dir, buffer);
}

USHORT Win32FileSystem::find_close(HDIR dir) { return searches_.close(dir); }
