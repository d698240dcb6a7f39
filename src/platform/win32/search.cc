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
    HANDLE find = INVALID_HANDLE_VALUE;  // closed once the directory has been read to its end
    WIN32_FIND_DATAW data{};
    bool data_unread = false;  // `data` holds the entry FindFirstFileExW found
    NameMatcher pattern;       // names in either case, as Windows names them
    USHORT attribute = 0;
    ULONGLONG cluster = 0;
    Search(RealText pattern, USHORT attribute)
        : pattern(std::move(pattern), fold_case), attribute(attribute) {}
    ~Search() override { close(); }
    void close() {
        if (find != INVALID_HANDLE_VALUE) FindClose(find);
        find = INVALID_HANDLE_VALUE;
    }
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

ULONGLONG cluster_size(const std::wstring& root) {
    DWORD sectors_per_cluster = 0, bytes_per_sector = 0, free_clusters = 0, clusters = 0;
    if (root.empty() || !GetDiskFreeSpaceW(root.c_str(), &sectors_per_cluster, &bytes_per_sector,
                                           &free_clusters, &clusters))
        return 0;
    return static_cast<ULONGLONG>(sectors_per_cluster) * bytes_per_sector;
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

ULONGLONG round_to_cluster(ULONGLONG size, ULONGLONG cluster) {
    if (cluster == 0 || size % cluster == 0) return size;
    const ULONGLONG more = cluster - size % cluster;
    return size > ~0ull - more ? ~0ull : size + more;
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
    if (wide_of(parsed.pattern).size() > kMaxNameLength) return ERROR_FILENAME_EXCED_RANGE;
    std::wstring directory;
    if (!resolve_directory(parsed, &directory, &rc)) return rc;
    // The queries answer for the volume of this directory.
    searched_root_ = volume_root(directory);

    auto search = std::make_unique<Search>(std::move(parsed.pattern), attribute);
    search->find =
        FindFirstFileExW((inside(directory) + L"*").c_str(), FindExInfoBasic, &search->data,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search->find == INVALID_HANDLE_VALUE) return os2_error_of(GetLastError());
    search->data_unread = true;
    search->cluster = cluster_size(searched_root_);
    rc = search->next_match(buffer);
    if (rc != NO_ERROR) return rc;
    searches_.keep(std::move(search), dir);
    return NO_ERROR;
}

USHORT Win32FileSystem::Search::next_match(FILEFINDBUF* buffer) {
    while (find != INVALID_HANDLE_VALUE) {
        if (!data_unread && !FindNextFileW(find, &data)) {
            const DWORD error = GetLastError();
            close();
            return os2_error_of(error);
        }
        data_unread = false;
        const std::string real = wide_to_real(data.cFileName);
        const std::string name = utf8_to_cp437(real);
        if (!pattern.matches(real, name)) continue;
        const auto attributes = static_cast<USHORT>(data.dwFileAttributes & kAttributeBits);
        if (!attributes_match(attributes, attribute)) continue;
        const ULONGLONG size =
            (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        USHORT date, time;
        pack_write_time(data.ftLastWriteTime, &date, &time);
        fill_find_buffer(buffer, name.data(), name.size(), size, round_to_cluster(size, cluster),
                         attributes, date, time);
        return NO_ERROR;
    }
    return ERROR_NO_MORE_FILES;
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
