/*
 * Answers the file-system calls from a map of entry lists keyed by normalized path, so each lookup
 * passes its path through the same key function that stored it. A search begins in find_first,
 * which picks the list and delivers the first match; only then is its state kept under a new
 * handle for find_next to continue and find_close to drop. Both deliver through one routine that
 * filters by name and attributes. Calls are recorded before any injected failure is returned, so
 * failed ones are counted too.
 */
#include "doubles/memory_disk.h"

#include <algorithm>
#include <cstring>

#include "text/cp437.h"
#include "text/find_match.h"

namespace {

// The key of a directory: upper-cased, "C:\" for a root, no trailing '\' else.
std::string dir_key(std::string path) {
    // Changing case first and the end last gives one key for every spelling: "c:\work\" becomes
    // "C:\WORK", while "c:" and "c:\" both become "C:\". The length test keeps a root's backslash.
    for (char& c : path) c = upper_cp437(c);
    if (path.size() > 3 && path.back() == '\\') path.pop_back();
    if (path.size() == 2 && path[1] == ':') path += '\\';
    return path;
}

}  // namespace

void MemoryDisk::add(const std::string& dir, const Entry& entry) {
    dirs_[dir_key(dir)].push_back(entry);
}

void MemoryDisk::add_directory(const std::string& parent, const std::string& name, USHORT date,
                               USHORT time) {
    const Entry self{name, 0x10, date, time, 0, 0};
    add(parent, self);
    // A root key already ends in a backslash and others do not, hence the test before the name is
    // joined on.
    std::string path = dir_key(parent);
    if (path.back() != '\\') path += '\\';
    path += name;
    add(path, Entry{".", 0x10, date, time, 0, 0});
    add(path, Entry{"..", 0x10, date, time, 0, 0});
}

// Fills the buffer with the next entry that passes both filters. The position moves on before the
// tests, so a rejected entry is not looked at again by a later call.
USHORT MemoryDisk::deliver(Search& search, FILEFINDBUF* buffer) {
    while (search.next < search.entries->size()) {
        const std::size_t at = search.next++;
        const Entry& e = (*search.entries)[at];
        const bool named = search.exact == Search::kNone
                               ? pattern_matches(search.pattern.c_str(), e.name.c_str())
                               : at == search.exact;
        // An exact name is still subject to the attribute filter, so a search for it can end with
        // no files.
        if (!named || !attributes_match(e.attributes, search.attribute)) continue;
        fill_find_buffer(buffer, e.name.data(), e.name.size(), e.size, e.alloc, e.attributes,
                         e.date, e.time);
        ++search.delivered;
        return NO_ERROR;
    }
    return ERROR_NO_MORE_FILES;
}

USHORT MemoryDisk::find_first(const char* filespec, HDIR* dir, USHORT attribute,
                              FILEFINDBUF* buffer) {
    searches.push_back(filespec);
    // The filespec was just recorded, so the size is this call's number from 1; the default of 0
    // never matches.
    if (static_cast<int>(searches.size()) == find_first_fails_at) return find_first_failure;
    const std::string path = filespec;
    const size_t cut = path.rfind('\\');
    if (cut == std::string::npos) return ERROR_PATH_NOT_FOUND;
    // The cut keeps the backslash: "C:\*.*" looks up "C:\", and "C:\WORK\*.*" looks up "C:\WORK".
    auto found = dirs_.find(dir_key(path.substr(0, cut + 1)));
    if (found == dirs_.end()) return ERROR_PATH_NOT_FOUND;
    Search search{&found->second, path.substr(cut + 1), attribute};
    // A name without wildcards that an entry has exactly is that entry alone.
    if (search.pattern.find_first_of("*?") == std::string::npos) {
        for (std::size_t i = 0; i < found->second.size(); ++i)
            if (found->second[i].name == search.pattern) {
                search.exact = i;
                break;
            }
    }
    USHORT rc = deliver(search, buffer);
    if (rc != NO_ERROR) return rc;
    *dir = next_handle_++;
    // The copy is taken after the first delivery, so find_next resumes behind that entry. Its list
    // pointer stays valid when directories are added, as map elements do not move.
    open_[*dir] = search;
    return NO_ERROR;
}

USHORT MemoryDisk::find_next(HDIR dir, FILEFINDBUF* buffer) {
    ++find_next_calls;
    auto it = open_.find(dir);
    if (it == open_.end()) return ERROR_INVALID_HANDLE;
    // The entry from find_first counts: with a limit of 1 the first find_next fails, and so does
    // each one after it.
    if (it->second.delivered == find_next_fails_after) return find_next_failure;
    return deliver(it->second, buffer);
}

USHORT MemoryDisk::find_close(HDIR dir) {
    ++closes;
    // The handle is gone even when the injected failure is returned.
    if (open_.erase(dir) == 0) return ERROR_INVALID_HANDLE;
    return find_close_failure;
}

USHORT MemoryDisk::query_fs_info(USHORT drive, USHORT level, void* buffer, USHORT buffer_size) {
    fs_info_drives.push_back(drive);
    if (level == 1 && buffer_size >= sizeof(FSALLOCATE)) {
        if (allocation_failure) return allocation_failure;
        FSALLOCATE* a = static_cast<FSALLOCATE*>(buffer);
        a->cbSector = bytes_per_sector;
        a->cSectorUnit = sectors_per_unit;
        a->cUnitAvail = units_available;
        return NO_ERROR;
    }
    if (level == 2 && buffer_size >= sizeof(FSINFO)) {
        if (label_failure) return label_failure;
        FSINFO* info = static_cast<FSINFO*>(buffer);
        // A label too long for the field is cut to leave room for the terminator.
        const size_t n = std::min(label.size(), sizeof info->szVolLabel - 1);
        std::memcpy(info->szVolLabel, label.data(), n);
        info->szVolLabel[n] = '\0';
        info->cch = static_cast<BYTE>(n);
        return NO_ERROR;
    }
    return ERROR_INVALID_PARAMETER;
}

USHORT MemoryDisk::query_file_mode(const char* path, USHORT* attribute) {
    file_mode_queries.push_back(path);
    const std::string key = dir_key(path);
    if (key.find_first_of("*?") != std::string::npos) return ERROR_FILE_NOT_FOUND;
    if (key.size() < 3 || key.compare(1, 2, ":\\") != 0) return ERROR_PATH_NOT_FOUND;
    if (key[0] != 'C') return ERROR_INVALID_DRIVE;
    if (key.size() == 3) {
        *attribute = 0x10;  // the root
        return NO_ERROR;
    }
    const size_t cut = key.rfind('\\');
    auto parent = dirs_.find(dir_key(key.substr(0, cut + 1)));
    if (parent == dirs_.end()) return ERROR_PATH_NOT_FOUND;
    const std::string name = key.substr(cut + 1);
    for (const Entry& e : parent->second) {
        std::string upper = e.name;
        for (char& c : upper) c = upper_cp437(c);
        // The "." and ".." entries are found by searches but not by this query.
        if (upper == name && name != "." && name != "..") {
            *attribute = e.attributes;
            return NO_ERROR;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

USHORT MemoryDisk::query_current_disk(USHORT* drive, ULONG* drive_map) {
    *drive = 3;
    if (drive_map) *drive_map = 1u << 2;
    return NO_ERROR;
}

USHORT MemoryDisk::query_current_dir(USHORT drive, char* path, USHORT* length) {
    if (drive != 0 && drive != 3) return ERROR_INVALID_DRIVE;
    // The length counts the terminator, so an empty directory needs 1 byte; when the buffer is too
    // short, the needed size is handed back.
    if (current_dir.size() + 1 > *length) {
        *length = static_cast<USHORT>(current_dir.size() + 1);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(path, current_dir.c_str(), current_dir.size() + 1);
    *length = static_cast<USHORT>(current_dir.size() + 1);
    return NO_ERROR;
}
