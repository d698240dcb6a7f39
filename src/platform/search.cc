// The directory search, written once over every platform's Disk. A search
// on C:\a\b\pat walks from the root (or from the working directory, where
// the path leads through it) into a and b, each by its exact name first,
// else by the name it shows; then the last segment names one entry by its
// exact name, else it is a pattern over the directory's names; the
// attribute mask lets through what it asks for.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/filesys.h"
#include "text/code_page_text.h"
#include "text/find_match.h"

namespace {

void fill_find_buffer(FILEFINDBUF* buffer, const std::string& shown, const EntryStatus& status) {
    *buffer = FILEFINDBUF{};
    buffer->fdateLastWrite = status.date;
    buffer->ftimeLastWrite = status.time;
    buffer->cbFile = status.size;
    buffer->cbFileAlloc = status.allocated;
    buffer->attrFile = status.attributes;
    const std::size_t n = std::min(shown.size(), sizeof buffer->achName - 1);
    std::memcpy(buffer->achName, shown.data(), n);
    buffer->achName[n] = '\0';
    buffer->cchName = static_cast<BYTE>(n);
}

RealText folded(const RealText& text, NameMatcher::Fold fold) { return fold ? fold(text) : text; }

// The entry of `dir` that `component` names by the names they show (case
// aside, a typed '?' naming a character shown as '?'). Names that differ in
// case alone: the first wins; two that show alike (дир and дом, both ???)
// are no one entry, so none. Empty when there is none, or the directory
// cannot be read.
std::string find_by_shown_name(Directory& dir, const RealText& component, const CodePage& page,
                               NameMatcher::Fold fold) {
    if (dir.start_reading() != NO_ERROR) return std::string();
    const RealText wanted = folded(component, fold);
    std::string found, found_shown;
    RawEntry entry;
    while (dir.next_entry(&entry) == NO_ERROR) {
        const RealText name = real_text_of(page, entry.name, true);
        if (!names_entry(page, wanted, folded(name, fold))) continue;
        const std::string shown = shown_form(name);
        if (found.empty()) {
            found = entry.name;
            found_shown = shown;
        } else if (shown == found_shown) {
            return std::string();
        }
    }
    return found;
}

// Opens the child of `parent` that `component` names: by its real text,
// else by the name it shows.
USHORT open_named_child(Directory& parent, const RealText& component, const CodePage& page,
                        NameMatcher::Fold fold, std::unique_ptr<Directory>* child) {
    USHORT rc = parent.open_child(real_form(component), child);
    if (rc != ERROR_FILE_NOT_FOUND) return rc;
    const std::string name = find_by_shown_name(parent, component, page, fold);
    if (name.empty()) return ERROR_PATH_NOT_FOUND;
    rc = parent.open_child(name, child);
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : rc;
}

// The entry `name` of `dir`, named alone, by that very name: a case-blind
// volume finds it by a name in another case too, and that is another name.
USHORT look_up_exactly(Directory& dir, const std::string& name, LookedUp* found) {
    const USHORT rc = dir.look_up(name, Reached::by_name, found);
    if (rc == NO_ERROR && !found->held_name.empty() && found->held_name != name)
        return ERROR_FILE_NOT_FOUND;
    return rc;
}

// True when `names` begin with every one of `prefix`, byte for byte.
bool starts_with(const std::vector<std::string>& names, const std::vector<std::string>& prefix) {
    return names.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), names.begin());
}

// Where a walk starts.
struct Start {
    std::unique_ptr<Directory> directory;
    std::size_t entered = 0;                // of the names on the way, those it stands in already
    bool last_is_directory_itself = false;  // the last segment names `directory` itself
};

// Opens where a walk through the directories `names` to the last segment
// `last` starts: the working directory, opened directly where an absolute
// path leads into it (so that a parent the user may not search is not in
// the way), else the path's root.
USHORT open_start(Disk& disk, const PathRoot& root, const std::string& root_text,
                  const std::vector<std::string>& names, const RealText& last, Start* start) {
    const WorkingDirectory* working = disk.working_directory();
    const bool on_its_drive =
        working &&
        (root.kind == PathRoot::Kind::current_root ||
         (root.kind == PathRoot::Kind::drive && drive_of_letter(root.letter) == working->drive));
    if (on_its_drive && !working->names.empty()) {
        const std::vector<std::string>& inner = working->names;
        if (starts_with(names, inner)) {
            start->entered = inner.size();
        } else if (!last.empty() && !holds_wildcard(last) && names.size() + 1 == inner.size() &&
                   starts_with(inner, names) && inner.back() == real_form(last)) {
            start->entered = names.size();
            start->last_is_directory_itself = true;
        }
        if (start->entered > 0 || start->last_is_directory_itself)
            return disk.open_working_directory(&start->directory);
    }
    return disk.open_root(root, root_text, &start->directory);
}

// `path` and the name of an entry inside it.
std::string joined(const std::string& path, const std::string& name) {
    if (path.empty() || path.back() == '\\' || path.back() == ':') return path + name;
    return path + '\\' + name;
}

// The root's text as the side opens it: separators as '\'.
std::string root_text_of(const RealText& path, const PathRoot& root) {
    std::string text;
    for (std::size_t i = 0; i < root.length; ++i)
        text += is_path_separator(path[i]) ? std::string(1, '\\') : path[i].real;
    return text;
}

}  // namespace

bool attributes_match(USHORT attributes, USHORT mask) {
    constexpr USHORT kAskedFor = FILE_HIDDEN | FILE_SYSTEM | FILE_VOLUME_LABEL | FILE_DIRECTORY;
    return (attributes & kAskedFor & ~mask) == 0;
}

// Where a path leads: the directory that holds its last segment.
struct FileSystem::Walk {
    RealText last;                          // empty for a root
    std::shared_ptr<Directory> directory;   // the one that holds `last`
    std::string path;                       // its real path, from the root, '\' between names
    bool last_is_directory_itself = false;  // `last` names `directory` itself
};

USHORT FileSystem::walk(const RealText& path, OpenedAhead ahead, Walk* walk) {
    const PathRoot root = path_root(path);
    std::vector<RealText> segments = path_segments(
        RealText(path.begin() + static_cast<std::ptrdiff_t>(root.length), path.end()));
    walk->last = std::move(segments.back());
    segments.pop_back();
    // Repeated separators make empty segments: they name nothing.
    segments.erase(std::remove_if(segments.begin(), segments.end(),
                                  [](const RealText& s) { return s.empty(); }),
                   segments.end());
    if (disk_.name_too_long(real_form(walk->last))) return ERROR_FILENAME_EXCED_RANGE;

    const std::string root_text = root_text_of(path, root);
    std::vector<std::string> names;
    walk->path = root_text;
    for (const RealText& segment : segments) {
        names.push_back(real_form(segment));
        walk->path = joined(walk->path, names.back());
    }

    Start start;
    if (ahead.directory && ahead.path == walk->path) {
        start.directory = std::move(ahead.directory);
        start.entered = names.size();
    } else {
        const USHORT rc = open_start(disk_, root, root_text, names, walk->last, &start);
        if (rc != NO_ERROR) return rc;
        walk->last_is_directory_itself = start.last_is_directory_itself;
    }
    std::unique_ptr<Directory> dir = std::move(start.directory);
    const NameMatcher::Fold fold = disk_.name_fold();
    for (std::size_t i = start.entered; i < segments.size(); ++i) {
        std::unique_ptr<Directory> child;
        const USHORT rc = open_named_child(*dir, segments[i], page_, fold, &child);
        if (rc != NO_ERROR) return rc;
        dir = std::move(child);
    }
    walk->directory = std::move(dir);
    return NO_ERROR;
}

// One open search: it delivers the rest of its entries one at a time.
class FileSystem::Search {
public:
    Search(NameMatcher matcher, const CodePage& page, USHORT attribute,
           std::shared_ptr<Directory> directory)
        : matcher_(std::move(matcher)),
          page_(page),
          attribute_(attribute),
          directory_(std::move(directory)),
          volume_(directory_->volume_path()) {}

    // The directory is read one entry at a time, as the caller asks.
    USHORT next_match(FILEFINDBUF* buffer) {
        while (reading_) {
            RawEntry entry;
            USHORT rc = directory_->next_entry(&entry);
            if (rc != NO_ERROR) {
                reading_ = false;  // at the end, or failed: it stays at the end
                return rc;
            }
            // The attributes first, where they came with the read: they cost no conversion.
            if (entry.has_status && !attributes_match(entry.status.attributes, attribute_))
                continue;
            const std::string shown = utf8_to_code_page(page_, entry.name);
            if (!matcher_.matches(entry.name, shown)) continue;
            EntryStatus status = entry.status;
            if (!entry.has_status) {
                LookedUp found;
                rc = directory_->look_up(
                    entry.name, entry.is_link ? Reached::by_read_as_link : Reached::by_read,
                    &found);
                if (rc == ERROR_FILE_NOT_FOUND) continue;  // removed since it was read
                if (rc != NO_ERROR) return rc;
                if (!attributes_match(found.status.attributes, attribute_)) continue;
                status = found.status;
            }
            fill_find_buffer(buffer, shown, status);
            real_name_ = std::move(entry.name);
            return NO_ERROR;
        }
        return ERROR_NO_MORE_FILES;
    }

    // The entry `name` found alone: the search delivers nothing more.
    void found_alone(std::string name) {
        reading_ = false;
        real_name_ = std::move(name);
    }
    void start_reading() { reading_ = true; }
    const std::string& real_name() const { return real_name_; }
    const std::string& volume() const { return volume_; }

private:
    NameMatcher matcher_;
    const CodePage& page_;
    USHORT attribute_;
    std::shared_ptr<Directory> directory_;
    std::string volume_;
    bool reading_ = false;
    std::string real_name_;
};

FileSystem::FileSystem(Disk& disk, const CodePage& page) : disk_(disk), page_(page) {}

FileSystem::~FileSystem() = default;

USHORT FileSystem::find_first(const RealText& filespec, HDIR* dir, USHORT attribute,
                              FILEFINDBUF* buffer) {
    if (*dir != HDIR_CREATE && searches_.count(*dir) == 0) return ERROR_INVALID_HANDLE;
    Walk walk;
    USHORT rc = this->walk(filespec, std::exchange(ahead_, OpenedAhead{}), &walk);
    if (rc != NO_ERROR) return rc;
    auto search = std::make_unique<Search>(NameMatcher(walk.last, page_, disk_.name_fold()), page_,
                                           attribute, walk.directory);

    // A last segment without wildcards that names an entry exactly is that
    // entry alone; only where no entry has that very name are the names
    // matched, case-blind.
    bool found_alone = false;
    if (walk.last_is_directory_itself || (!walk.last.empty() && !holds_wildcard(walk.last))) {
        const std::string name = real_form(walk.last);
        LookedUp found;
        rc = walk.last_is_directory_itself ? walk.directory->look_up(".", Reached::by_name, &found)
                                           : look_up_exactly(*walk.directory, name, &found);
        if (rc == ERROR_FILE_NOT_FOUND && walk.last_is_directory_itself) return ERROR_NO_MORE_FILES;
        if (rc != NO_ERROR && rc != ERROR_FILE_NOT_FOUND) return rc;
        found_alone = rc == NO_ERROR;
        if (found_alone) {
            const EntryStatus& status = found.status;
            fill_find_buffer(buffer, utf8_to_code_page(page_, name), status);
            if (!attributes_match(status.attributes, attribute)) return ERROR_NO_MORE_FILES;
            // The scan searches inside a directory next: it is opened ahead for that.
            if ((status.attributes & FILE_DIRECTORY) && !walk.last_is_directory_itself &&
                name != "." && name != ".." &&
                walk.directory->open_child(name, &ahead_.directory) == NO_ERROR)
                ahead_.path = joined(walk.path, name);
            search->found_alone(name);
        }
    }
    if (!found_alone) {
        rc = walk.directory->start_reading();
        if (rc != NO_ERROR) return rc;
        search->start_reading();
        rc = search->next_match(buffer);
        if (rc != NO_ERROR) return rc;
    }
    if (*dir == HDIR_CREATE) {
        while (next_handle_ == HDIR_CREATE || next_handle_ == 0 || searches_.count(next_handle_))
            ++next_handle_;
        *dir = next_handle_++;
    }
    searches_[*dir] = std::move(search);
    return NO_ERROR;
}

USHORT FileSystem::find_next(HDIR dir, FILEFINDBUF* buffer) {
    const auto it = searches_.find(dir);
    if (it == searches_.end()) return ERROR_INVALID_HANDLE;
    return it->second->next_match(buffer);
}

USHORT FileSystem::find_close(HDIR dir) {
    return searches_.erase(dir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}

const std::string& FileSystem::found_real_name(HDIR dir) const {
    static const std::string kNone;
    const auto it = searches_.find(dir);
    return it == searches_.end() ? kNone : it->second->real_name();
}

const std::string& FileSystem::searched_volume(HDIR dir) const {
    static const std::string kNone;
    const auto it = searches_.find(dir);
    return it == searches_.end() ? kNone : it->second->volume();
}

USHORT FileSystem::query_file_mode(const RealText& path, USHORT* attribute) {
    // A pattern names no one entry.
    for (const RealText& segment : path_segments(path))
        if (holds_wildcard(segment)) return ERROR_FILE_NOT_FOUND;
    Walk walk;
    USHORT rc = this->walk(path, OpenedAhead{}, &walk);
    if (rc != NO_ERROR) return rc;
    LookedUp found;
    // An empty last segment: the path is a root.
    if (walk.last.empty() || walk.last_is_directory_itself) {
        rc = walk.directory->look_up(".", Reached::by_name, &found);
    } else {
        rc = look_up_exactly(*walk.directory, real_form(walk.last), &found);
        if (rc == ERROR_FILE_NOT_FOUND) {
            const std::string name =
                find_by_shown_name(*walk.directory, walk.last, page_, disk_.name_fold());
            if (!name.empty()) rc = look_up_exactly(*walk.directory, name, &found);
        }
    }
    if (rc != NO_ERROR) return rc;
    *attribute = found.status.attributes;
    return NO_ERROR;
}
