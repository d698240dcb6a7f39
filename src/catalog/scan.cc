// The scan of one directory into the catalogue.
#include <cstdio>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "catalog/catalog.h"
#include "platform/filesys.h"

namespace {

char last_filespec_char() {
    const size_t length = std::strlen(catalog.filespec);
    return length ? catalog.filespec[length - 1] : '\0';
}

bool is_dot_entry(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// Opens the search, completing the filespec: a root gets "*.*", and a
// filespec without wildcards whose first match is a directory (other than
// "." or "..", but ".config" too) gets "\*.*" and is searched again. A
// wildcard is never completed: whatever directory the file system happens
// to deliver first, the matching directories are listed as entries. So the
// search is opened twice at most: the completed filespec ends in "*.*".
USHORT open_search(FileSystem& files, HDIR* dir, FILEFINDBUF* found) {
    for (;;) {
        *dir = HDIR_CREATE;
        if (last_filespec_char() == '\\') append_to_filespec(catalog, "*.*");
        USHORT count = 1;
        // Hidden, system and directory entries besides files.
        USHORT rc = DosFindFirst(files, catalog.real_filespec, dir, FILE_ALL_ATTRIBUTES, found,
                                 sizeof *found, &count, 0);
        if (rc != NO_ERROR) return rc;
        if (!(found->attrFile & ATTR_DIRECTORY) || is_dot_entry(found->achName) ||
            last_segment_holds_wildcard(catalog.real_filespec))
            return NO_ERROR;
        rc = DosFindClose(files, *dir);
        if (rc != NO_ERROR) return rc;
        append_to_filespec(catalog, "\\*.*");
    }
}

// True when the last segment of `filespec` begins with '.' itself
// (".bashrc", ".*"): it asks for the names that begin with one.
bool asks_for_dot_names(const RealText& filespec) {
    const RealText last = path_segments(filespec).back();
    return !last.empty() && !last[0].exact && last[0].shown == '.';
}

// Names beginning with '.' are passed over unless asked for; "." and ".." always.
bool passes_dot_rule(const char* name, bool dot_names_asked) {
    return name[0] != '.' || (dot_names_asked && !is_dot_entry(name));
}

bool passes_filter(const FILEFINDBUF& found) {
    const bool is_dir = (found.attrFile & ATTR_DIRECTORY) != 0;
    if (options.show_filter == 'F') return !is_dir;
    if (options.show_filter == 'S') return is_dir;
    return true;
}

}  // namespace

// At most 12 characters; a dot moves to the extension, so a second dot
// sends the position back and long names come out cut.
void split_name(const char* found_name, DirEntry* entry) {
    char key[11];
    std::memset(key, ' ', sizeof key);
    size_t pos = 0;
    for (size_t i = 0; i < 12 && found_name[i]; ++i) {
        if (found_name[i] == '.')
            pos = 8;
        else if (pos < sizeof key)
            key[pos++] = found_name[i];
    }
    std::memcpy(entry->name, key, 8);
    std::memcpy(entry->ext, key + 8, 3);
}

namespace {

void note_newest(std::uint16_t date) {
    char key[16];
    std::snprintf(key, sizeof key, "%04u%02u%02u", date_year(date), date_month(date),
                  date_day(date));
    if (std::memcmp(key, catalog.newest_key, sizeof catalog.newest_key) > 0) {
        std::memcpy(catalog.newest_key, key, sizeof catalog.newest_key);
        catalog.newest_date = date;
    }
}

// The table takes twice as many entries, up to the limit in force.
void grow_table() {
    const std::uint32_t limit =
        options.entry_limit != 0 ? options.entry_limit : std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t size = catalog.table_size <= limit / 2 ? catalog.table_size * 2 : limit;
    DirEntry* const table = new DirEntry[size];
    std::memcpy(table, catalog.entries, std::size_t{catalog.entry_count} * sizeof(DirEntry));
    delete[] catalog.entries;
    catalog.entries = table;
    catalog.table_size = size;
}

USHORT store(const FILEFINDBUF& found) {
    const std::uint32_t limit = options.entry_limit;
    if ((limit != 0 && catalog.entry_count >= limit) ||
        catalog.entry_count == std::numeric_limits<std::uint32_t>::max())
        return TABLE_FULL;
    if (catalog.entry_count == catalog.table_size) grow_table();
    ++catalog.entry_count;
    DirEntry& entry = catalog.current_entry;
    split_name(found.achName, &entry);
    entry.file_size = found.cbFile;
    entry.attributes = found.attrFile;
    entry.write_date = found.fdateLastWrite;
    entry.write_time = found.ftimeLastWrite;
    if (!(found.attrFile & ATTR_DIRECTORY)) {
        catalog.total_size += found.cbFile;
        catalog.total_alloc += found.cbFileAlloc;
    }
    if (options.newest_only == 'N') note_newest(entry.write_date);
    catalog.entries[catalog.entry_count - 1] = entry;
    return NO_ERROR;
}

// Stores the rest of the search `dir`, whose first match is in *found, as
// the dot rule of `filespec` and the show filter let through; names in
// `stored` (where given) are passed over, and the names stored go into it.
USHORT store_matches(FileSystem& files, HDIR dir, FILEFINDBUF* found, const RealText& filespec,
                     std::set<std::string>* stored) {
    const bool dot_names_asked = asks_for_dot_names(filespec);
    USHORT rc = NO_ERROR;
    for (;;) {
        if (passes_dot_rule(found->achName, dot_names_asked) && passes_filter(*found) &&
            (!stored || stored->insert(files.found_real_name(dir)).second)) {
            rc = store(*found);
            if (rc != NO_ERROR) break;
        }
        USHORT count = 1;
        rc = DosFindNext(files, dir, found, sizeof *found, &count);
        if (rc == ERROR_NO_MORE_FILES) {
            rc = NO_ERROR;
            break;
        }
        if (rc != NO_ERROR) break;
    }
    // Closed, so that nothing of the directory is held while the listing waits at a pause.
    const USHORT closed = DosFindClose(files, dir);
    return rc != NO_ERROR ? rc : closed;
}

}  // namespace

void obtain_table() {
    if (catalog.entries) return;
    // One block for the whole table, before the first entry: all of it
    // unless a smaller limit is in force; a larger one lets it grow.
    const std::uint32_t limit = options.entry_limit;
    catalog.table_size = limit != 0 && limit < MAX_ENTRIES ? limit : MAX_ENTRIES;
    catalog.entries = new DirEntry[catalog.table_size];
}

USHORT read_directory(FileSystem& files) {
    obtain_table();
    catalog.entry_count = 0;
    FILEFINDBUF found;
    HDIR dir = HDIR_CREATE;
    const USHORT rc = open_search(files, &dir, &found);
    if (rc != NO_ERROR) return rc;
    return store_matches(files, dir, &found, catalog.real_filespec, nullptr);
}

USHORT add_matches(FileSystem& files, const RealText& filespec, std::set<std::string>* stored) {
    obtain_table();
    FILEFINDBUF found;
    HDIR dir = HDIR_CREATE;
    USHORT count = 1;
    const USHORT rc =
        DosFindFirst(files, filespec, &dir, FILE_ALL_ATTRIBUTES, &found, sizeof found, &count, 0);
    if (rc != NO_ERROR) return rc;
    return store_matches(files, dir, &found, filespec, stored);
}
