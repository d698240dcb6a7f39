// The scan of one directory into the catalogue.
#include <cstdio>
#include <cstring>
#include <new>

#include "catalog/catalog.h"
#include "exit/exit.h"
#include "platform/filesys.h"

namespace {

constexpr USHORT kTableFull = 1000;
constexpr USHORT kNoTableMemory = 8;  // OS/2's ERROR_NOT_ENOUGH_MEMORY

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
HDIR open_search(FileSystem& files, FILEFINDBUF* found) {
    for (;;) {
        HDIR dir = HDIR_CREATE;
        if (last_filespec_char() == '\\') append_to_filespec(catalog, "*.*");
        USHORT count = 1;
        // Hidden, system and directory entries besides files.
        USHORT rc = DosFindFirst(files, catalog.real_filespec, &dir, FILE_ALL_ATTRIBUTES, found,
                                 sizeof *found, &count, 0);
        if (rc != NO_ERROR) report_os_error(rc);
        if (!(found->attrFile & ATTR_DIRECTORY) || is_dot_entry(found->achName) ||
            last_segment_holds_wildcard(catalog.real_filespec))
            return dir;
        rc = DosFindClose(files, dir);
        if (rc != NO_ERROR) report_os_error(rc);
        append_to_filespec(catalog, "\\*.*");
    }
}

// True when the last segment of the filespec begins with '.' itself
// (".bashrc", ".*"): it asks for the names that begin with one.
bool asks_for_dot_names() {
    const char* segment = catalog.filespec;
    for (const char* p = catalog.filespec; *p; ++p)
        if (*p == '\\') segment = p + 1;
    return segment[0] == '.';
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

void store(const FILEFINDBUF& found) {
    if (catalog.entry_count == MAX_ENTRIES) report_os_error(kTableFull);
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
}

}  // namespace

void scan_directory(FileSystem& files) {
    // One block for the whole table, before the first entry; it is never released.
    if (!catalog.entries) catalog.entries = new (std::nothrow) DirEntry[MAX_ENTRIES];
    if (!catalog.entries) report_os_error(kNoTableMemory);

    FILEFINDBUF found;
    const HDIR dir = open_search(files, &found);
    const bool dot_names_asked = asks_for_dot_names();
    catalog.entry_count = 0;
    for (;;) {
        if (passes_dot_rule(found.achName, dot_names_asked) && passes_filter(found)) store(found);
        USHORT count = 1;
        const USHORT rc = DosFindNext(files, dir, &found, sizeof found, &count);
        if (rc == ERROR_NO_MORE_FILES) break;
        if (rc != NO_ERROR) report_os_error(rc);
    }
    // Closed, so that nothing of the directory is held while the listing waits at a pause.
    const USHORT rc = DosFindClose(files, dir);
    if (rc != NO_ERROR) report_os_error(rc);
}
