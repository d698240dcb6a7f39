// The scan of one directory into the catalogue.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "catalog/catalog.h"
#include "platform/filesys.h"

namespace {

char last_filespec_char(const Catalog& catalog) {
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
// The first search starts in `held` where given.
USHORT open_search(FileSystem& files, HDIR* dir, FILEFINDBUF* found, Catalog* catalog,
                   const HeldDirectory* held) {
    for (;;) {
        *dir = HDIR_CREATE;
        if (last_filespec_char(*catalog) == '\\') append_to_filespec(*catalog, "*.*");
        // Hidden, system and directory entries besides files. A directory
        // found alone is searched inside, never listed: its own time is not asked.
        USHORT rc = held ? files.find_first_in(*held, catalog->real_filespec, dir,
                                               FILE_ALL_ATTRIBUTES, found, FoundDirectory::entered)
                         : files.find_first(catalog->real_filespec, dir, FILE_ALL_ATTRIBUTES, found,
                                            FoundDirectory::entered);
        held = nullptr;
        if (rc != NO_ERROR) return rc;
        if (!(found->attrFile & ATTR_DIRECTORY) || is_dot_entry(found->achName) ||
            last_segment_holds_wildcard(catalog->real_filespec))
            return NO_ERROR;
        rc = DosFindClose(files, *dir);
        if (rc != NO_ERROR) return rc;
        append_to_filespec(*catalog, "\\*.*");
    }
}

// True when the last segment of `filespec` begins with '.' itself
// (".bashrc", ".*"): it asks for the names that begin with one.
bool asks_for_dot_names(const RealText& filespec) {
    const std::size_t at = last_segment_start(filespec);
    return at < filespec.size() && !filespec.exact_at(at) && filespec.shown_at(at) == '.';
}

// Names beginning with '.' are passed over unless asked for; "." and ".." always.
bool passes_dot_rule(const char* name, bool dot_names_asked) {
    return name[0] != '.' || (dot_names_asked && !is_dot_entry(name));
}

bool passes_filter(const RunOptions& options, const FILEFINDBUF& found) {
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

void note_newest(std::uint16_t date, Catalog* catalog) {
    char key[16];
    std::snprintf(key, sizeof key, "%04u%02u%02u", date_year(date), date_month(date),
                  date_day(date));
    if (std::memcmp(key, catalog->newest_key, sizeof catalog->newest_key) > 0) {
        std::memcpy(catalog->newest_key, key, sizeof catalog->newest_key);
        catalog->newest_date = date;
    }
}

// The limit in force; 0 means none.
std::uint32_t table_limit(const RunOptions& options) {
    return options.entry_limit != 0 ? options.entry_limit
                                    : std::numeric_limits<std::uint32_t>::max();
}

// `bounded`: the entry counts toward the limit; one that a name without
// wildcards brought to a gathered listing does not.
USHORT store(const RunOptions& options, const FILEFINDBUF& found, bool bounded, Catalog* catalog) {
    if (bounded && catalog->entries.size() - catalog->named_entries >= table_limit(options))
        return TABLE_FULL;
    if (!bounded) ++catalog->named_entries;
    DirEntry& entry = catalog->current_entry;
    split_name(found.achName, &entry);
    entry.file_size = found.cbFile;
    entry.attributes = found.attrFile;
    entry.write_date = found.fdateLastWrite;
    entry.write_time = found.ftimeLastWrite;
    if (options.long_names) {
        const std::size_t length = std::strlen(found.achName);  // at most 255 bytes
        entry.name_at = static_cast<std::uint32_t>(catalog->names.size());
        entry.name_length = static_cast<std::uint8_t>(length);
        entry.base_length = static_cast<std::uint8_t>(base_length(found.achName, length));
        catalog->names.append(found.achName, length);
    }
    if (!(found.attrFile & ATTR_DIRECTORY)) {
        catalog->total_size += found.cbFile;
        catalog->total_alloc += found.cbFileAlloc;
    }
    if (options.newest_only == 'N') note_newest(entry.write_date, catalog);
    // Past the table made at first, it takes twice as many, up to the limit.
    if (catalog->entries.size() == catalog->entries.capacity()) {
        const std::uint64_t doubled = std::uint64_t{catalog->entries.capacity()} * 2;
        catalog->entries.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(doubled, table_limit(options))));
    }
    catalog->entries.push_back(entry);
    return NO_ERROR;
}

// Whether the dot names are listed for `filespec`: where the side hides no
// names by their dot, all are as good as asked for.
bool dot_names_listed(const FileSystem& files, const RealText& filespec) {
    return !files.hides_dot_names() || asks_for_dot_names(filespec);
}

// Stores `found`, whose real name is `real_name`, as the dot rule and the
// show filter let it through, where `stored` (if given) does not hold
// that name yet.
USHORT store_found(const RunOptions& options, const FILEFINDBUF& found, std::string_view real_name,
                   bool dot_names_asked, NameSet* stored, bool bounded, Catalog* catalog) {
    if (passes_dot_rule(found.achName, dot_names_asked) && passes_filter(options, found) &&
        (!stored || stored->insert(real_name)))
        return store(options, found, bounded, catalog);
    return NO_ERROR;
}

// Stores the rest of the search `dir`, whose first match is in *found, as
// the dot rule of `filespec` and the show filter let through; names in
// `stored` (where given) are passed over, and the names stored go into it.
USHORT store_matches(FileSystem& files, const RunOptions& options, HDIR dir, FILEFINDBUF* found,
                     const RealText& filespec, NameSet* stored, bool bounded, Catalog* catalog) {
    const bool dot_names_asked = dot_names_listed(files, filespec);
    catalog->volume = files.searched_volume(dir);
    USHORT rc = NO_ERROR;
    for (;;) {
        rc = store_found(options, *found, files.found_real_name(dir), dot_names_asked, stored,
                         bounded, catalog);
        if (rc != NO_ERROR) break;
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

// Room for the whole table, in one block before the first entry: all of it
// unless a smaller limit is in force; a larger one lets it grow.
void make_table(const RunOptions& options, Catalog* catalog) {
    if (catalog->entries.capacity() != 0) return;
    const std::uint32_t limit = options.entry_limit;
    catalog->entries.reserve(limit != 0 && limit < MAX_ENTRIES ? limit : MAX_ENTRIES);
}

}  // namespace

USHORT read_directory(FileSystem& files, const RunOptions& options, Catalog* catalog,
                      const HeldDirectory* held) {
    make_table(options, catalog);
    FILEFINDBUF found;
    HDIR dir = HDIR_CREATE;
    const USHORT rc = open_search(files, &dir, &found, catalog, held);
    if (rc != NO_ERROR) return rc;
    return store_matches(files, options, dir, &found, catalog->real_filespec, nullptr, true,
                         catalog);
}

USHORT add_matches(FileSystem& files, const RunOptions& options, const RealText& filespec,
                   NameSet* stored, Catalog* catalog, const HeldDirectory* held) {
    make_table(options, catalog);
    FILEFINDBUF found;
    const bool bounded = last_segment_holds_wildcard(filespec);
    if (held && !bounded) {
        // A name: the entry of that very name, where there is one, and no search.
        const std::size_t at = last_segment_start(filespec);
        const RealText part = at == 0 ? RealText() : filespec.slice(at, filespec.size() - at);
        const RealText& name = at == 0 ? filespec : part;
        if (!name.empty()) {
            const USHORT rc = files.find_named(*held, name, FILE_ALL_ATTRIBUTES, &found);
            if (rc == NO_ERROR) {
                catalog->volume = held->volume();
                return store_found(options, found, name.real(), dot_names_listed(files, filespec),
                                   stored, false, catalog);
            }
            if (rc != ERROR_FILE_NOT_FOUND) return rc;
        }
    }
    HDIR dir = HDIR_CREATE;
    USHORT count = 1;
    const USHORT rc = held ? files.find_first_in(*held, filespec, &dir, FILE_ALL_ATTRIBUTES, &found)
                           : DosFindFirst(files, filespec, &dir, FILE_ALL_ATTRIBUTES, &found,
                                          sizeof found, &count, 0);
    if (rc != NO_ERROR) return rc;
    return store_matches(files, options, dir, &found, filespec, stored, bounded, catalog);
}
