// The directory search, written once over every platform's Disk. A search
// on C:\a\b\pat walks from the root (or from the working directory, where
// the path leads through it) into a and b, each by its exact name first,
// else by the name it shows; then the last segment names one entry by its
// exact name, else it is a pattern over the directory's names; the
// attribute mask lets through what it asks for.
#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/filesys.h"
#include "text/code_page_text.h"
#include "text/find_match.h"

namespace {

// The fields of *buffer but its name, from `status`.
void fill_status(FILEFINDBUF* buffer, const EntryStatus& status) {
    buffer->fdateCreation = buffer->ftimeCreation = 0;
    buffer->fdateLastAccess = buffer->ftimeLastAccess = 0;
    buffer->fdateLastWrite = status.date;
    buffer->ftimeLastWrite = status.time;
    buffer->cbFile = status.size;
    buffer->cbFileAlloc = status.allocated;
    buffer->attrFile = status.attributes;
}

void fill_find_buffer(FILEFINDBUF* buffer, const std::string& shown, const EntryStatus& status) {
    fill_status(buffer, status);
    const std::size_t n = std::min(shown.size(), sizeof buffer->achName - 1);
    std::memcpy(buffer->achName, shown.data(), n);
    buffer->achName[n] = '\0';
    buffer->cchName = static_cast<BYTE>(n);
}

// The same for the real name `name`, converted into the page on the way.
void fill_find_buffer(FILEFINDBUF* buffer, const CodePage& page, const std::string& name,
                      const EntryStatus& status) {
    fill_status(buffer, status);
    const std::size_t n =
        utf8_to_code_page(page, name, buffer->achName, sizeof buffer->achName - 1);
    buffer->achName[n] = '\0';
    buffer->cchName = static_cast<BYTE>(n);
}

RealText folded(const RealText& text, NameMatcher::Fold fold) { return fold ? fold(text) : text; }

// The entry of the names `next` gives (true while it gives one, the real
// name in *name) that `component` names by the names they show (case
// aside, a typed '?' naming a character shown as '?'). Names that differ in
// case alone: the first wins; two that show alike (дир and дом, both ???)
// are no one entry, so none. Empty when there is none.
template <typename Next>
std::string shown_name_among(Next next, const RealText& component, const CodePage& page,
                             NameMatcher::Fold fold) {
    const RealText wanted = folded(component, fold);
    std::string found, found_shown;
    const std::string* name = nullptr;
    while (next(&name)) {
        const RealText real = real_text_of(page, *name, true);
        if (!names_entry(page, wanted, folded(real, fold))) continue;
        const std::string shown = shown_form(real);
        if (found.empty()) {
            found = *name;
            found_shown = shown;
        } else if (shown == found_shown) {
            return std::string();
        }
    }
    return found;
}

// The same over a read of `dir` made now (none where it cannot be read),
// or over `read`, a read of it kept.
std::string find_by_shown_name(Directory& dir, const std::vector<RawEntry>* read,
                               const RealText& component, const CodePage& page,
                               NameMatcher::Fold fold) {
    if (read) {
        std::size_t at = 0;
        return shown_name_among(
            [&](const std::string** name) {
                if (at == read->size()) return false;
                *name = &(*read)[at++].name;
                return true;
            },
            component, page, fold);
    }
    if (dir.start_reading() != NO_ERROR) return std::string();
    RawEntry entry;
    return shown_name_among(
        [&](const std::string** name) {
            if (dir.next_entry(&entry) != NO_ERROR) return false;
            *name = &entry.name;
            return true;
        },
        component, page, fold);
}

// Opens the child of `parent` that `component` names: by its real text,
// else by the name it shows.
USHORT open_named_child(Directory& parent, const RealText& component, const CodePage& page,
                        NameMatcher::Fold fold, std::unique_ptr<Directory>* child) {
    USHORT rc = parent.open_child(real_form(component), child);
    if (rc != ERROR_FILE_NOT_FOUND) return rc;
    const std::string name = find_by_shown_name(parent, nullptr, component, page, fold);
    if (name.empty()) return ERROR_PATH_NOT_FOUND;
    rc = parent.open_child(name, child);
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : rc;
}

// The entry `name` of `dir`, named alone, by that very name: a case-blind
// volume finds it by a name in another case too, and that is another name.
USHORT look_up_exactly(Directory& dir, const std::string& name, Reached reached, LookedUp* found) {
    const USHORT rc = dir.look_up(name, reached, found);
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

bool is_dot_name(const std::string& name) { return name == "." || name == ".."; }

// The last segment of `path`: what follows its last separator.
RealText last_segment_of(const RealText& path) {
    const std::size_t at = last_segment_start(path);
    return path.slice(at, path.size() - at);
}

// The root's text as the side opens it: separators as '\'.
std::string root_text_of(const RealText& path, const PathRoot& root) {
    std::string text;
    for (std::size_t i = 0; i < root.length; ++i)
        text += is_path_separator(path[i]) ? std::string(1, '\\') : path[i].real;
    return text;
}

// The real path, from the root and '\\' between names, of the directory
// that holds the last segment of `path`, whose root is `root`: where a
// walk of it leads. Repeated separators make empty segments, which name nothing.
std::string walk_path_of(const RealText& path, const PathRoot& root) {
    std::string walked = root_text_of(path, root);
    const std::size_t last = last_segment_start(path);
    for (std::size_t at = root.length; at < last;) {
        std::size_t end = at;
        while (end < last && !is_path_separator(path, end)) ++end;
        if (end > at) {
            if (!walked.empty() && walked.back() != '\\' && walked.back() != ':') walked += '\\';
            const std::string_view first = path.real_at(at), final = path.real_at(end - 1);
            walked.append(first.data(),
                          static_cast<std::size_t>(final.data() + final.size() - first.data()));
        }
        at = end + 1;
    }
    return walked;
}

// The steps of a walk of a path, read from its text.
struct WalkPlan {
    PathRoot root;
    std::string root_text;
    std::vector<RealText> segments;  // the directories on the way, none empty
    std::vector<std::string> names;  // their real names
    RealText last;                   // empty for a root
};

WalkPlan plan_of(const RealText& path, const PathRoot& root) {
    WalkPlan plan;
    plan.root = root;
    plan.segments = path_segments(
        RealText(path.begin() + static_cast<std::ptrdiff_t>(plan.root.length), path.end()));
    plan.last = std::move(plan.segments.back());
    plan.segments.pop_back();
    plan.segments.erase(std::remove_if(plan.segments.begin(), plan.segments.end(),
                                       [](const RealText& s) { return s.empty(); }),
                        plan.segments.end());
    plan.root_text = root_text_of(path, plan.root);
    for (const RealText& segment : plan.segments) plan.names.push_back(real_form(segment));
    return plan;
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
    std::string volume;                     // where the queries reach its volume; empty: ask it
    // Where it was not walked: the path whose directory it is, which gives
    // `path` where that is needed.
    const RealText* filespec = nullptr;
};

USHORT FileSystem::walk(const RealText& path, OpenedAhead ahead, Walk* walk) {
    const PathRoot root = path_root(path);
    const std::size_t last_at = std::max(last_segment_start(path), root.length);
    walk->last = path.slice(last_at, path.size() - last_at);
    if (disk_.name_too_long(real_form(walk->last))) return ERROR_FILENAME_EXCED_RANGE;
    walk->path = walk_path_of(path, root);
    // Opened ahead by the search before: in it already, nothing to walk.
    if (ahead.directory && ahead.path == walk->path) {
        walk->directory = std::move(ahead.directory);
        return NO_ERROR;
    }

    const WalkPlan plan = plan_of(path, root);
    Start start;
    const USHORT rc = open_start(disk_, plan.root, plan.root_text, plan.names, walk->last, &start);
    if (rc != NO_ERROR) return rc;
    walk->last_is_directory_itself = start.last_is_directory_itself;
    std::unique_ptr<Directory> dir = std::move(start.directory);
    const NameMatcher::Fold fold = disk_.name_fold();
    for (std::size_t i = start.entered; i < plan.segments.size(); ++i) {
        std::unique_ptr<Directory> child;
        const USHORT rc = open_named_child(*dir, plan.segments[i], page_, fold, &child);
        if (rc != NO_ERROR) return rc;
        dir = std::move(child);
    }
    walk->directory = std::move(dir);
    return NO_ERROR;
}

// One open search: it delivers the rest of its entries one at a time, read
// from the directory as the caller asks, or from a read of it kept.
class FileSystem::Search {
public:
    Search(const CodePage& page, USHORT attribute, std::shared_ptr<Directory> directory,
           std::string volume)
        : page_(page),
          attribute_(attribute),
          directory_(std::move(directory)),
          volume_(std::move(volume)) {}

    USHORT next_match(FILEFINDBUF* buffer) {
        while (reading_) {
            const RawEntry* entry = nullptr;
            if (read_) {
                if (at_ == read_->size()) break;
                entry = &(*read_)[at_++];
            } else {
                const USHORT rc = directory_->next_entry(&entry_);
                if (rc != NO_ERROR) {
                    reading_ = false;  // at the end, or failed: it stays at the end
                    return rc;
                }
                entry = &entry_;
            }
            bool matched = false;
            const USHORT rc = deliver(*entry, buffer, &matched);
            if (rc != NO_ERROR) return rc;
            if (!matched) continue;
            if (read_)
                real_name_ = entry->name;
            else
                real_name_ = std::move(entry_.name);
            return NO_ERROR;
        }
        reading_ = false;
        return ERROR_NO_MORE_FILES;
    }

    // The entry `name` found alone: the search delivers nothing more.
    void found_alone(std::string name) {
        reading_ = false;
        real_name_ = std::move(name);
    }
    // Matches `matcher`, over the read `read` kept where given, else over the directory.
    void start_reading(NameMatcher matcher, std::shared_ptr<const std::vector<RawEntry>> read) {
        matcher_.emplace(std::move(matcher));
        read_ = std::move(read);
        reading_ = true;
    }
    const std::string& real_name() const { return real_name_; }
    const std::string& volume() const { return volume_; }

private:
    // Fills *buffer with `entry` where it matches (*matched).
    USHORT deliver(const RawEntry& entry, FILEFINDBUF* buffer, bool* matched) {
        // The attributes first, where they came with the read: they cost no conversion.
        if (entry.has_status && !attributes_match(entry.status.attributes, attribute_))
            return NO_ERROR;
        // Where every name matches, the name is converted only once it is delivered.
        const bool every_name = matcher_->matches_every_name();
        const std::string shown = every_name ? std::string() : utf8_to_code_page(page_, entry.name);
        if (!every_name && !matcher_->matches(entry.name, shown)) return NO_ERROR;
        EntryStatus status = entry.status;
        if (!entry.has_status && is_dot_name(entry.name)) {
            // "." and ".." are the directory and its parent, which a listing
            // passes over: their status is not asked.
            status = EntryStatus{};
            status.attributes = FILE_DIRECTORY;
            status.date = pack_date(1980, 1, 1);
            if (!attributes_match(status.attributes, attribute_)) return NO_ERROR;
        } else if (!entry.has_status) {
            LookedUp found;
            const USHORT rc = directory_->look_up(
                entry.name, entry.is_link ? Reached::by_read_as_link : Reached::by_read, &found);
            if (rc == ERROR_FILE_NOT_FOUND) return NO_ERROR;  // removed since it was read
            if (rc != NO_ERROR) return rc;
            if (!attributes_match(found.status.attributes, attribute_)) return NO_ERROR;
            status = found.status;
        }
        if (every_name) {
            fill_status(buffer, status);
            const std::size_t n =
                utf8_to_code_page(page_, entry.name, buffer->achName, sizeof buffer->achName - 1);
            buffer->achName[n] = '\0';
            buffer->cchName = static_cast<BYTE>(n);
        } else {
            fill_find_buffer(buffer, shown, status);
        }
        *matched = true;
        return NO_ERROR;
    }

    std::optional<NameMatcher> matcher_;
    const CodePage& page_;
    USHORT attribute_;
    std::shared_ptr<Directory> directory_;
    std::string volume_;
    bool reading_ = false;
    std::shared_ptr<const std::vector<RawEntry>> read_;  // kept, where it is read from
    std::size_t at_ = 0;                                 // in read_
    RawEntry entry_;                                     // the last read of the directory
    std::string real_name_;
};

FileSystem::FileSystem(Disk& disk, const CodePage& page) : disk_(disk), page_(page) {}

FileSystem::~FileSystem() = default;

USHORT FileSystem::find_first(const RealText& filespec, HDIR* dir, USHORT attribute,
                              FILEFINDBUF* buffer, FoundDirectory found) {
    if (*dir != HDIR_CREATE && searches_.count(*dir) == 0) return ERROR_INVALID_HANDLE;
    Walk walk;
    const USHORT rc = this->walk(filespec, std::exchange(ahead_, OpenedAhead{}), &walk);
    if (rc != NO_ERROR) return rc;
    return search_walked(walk, dir, attribute, buffer, found, nullptr);
}

USHORT FileSystem::find_first_in(const HeldDirectory& held, const RealText& filespec, HDIR* dir,
                                 USHORT attribute, FILEFINDBUF* buffer, FoundDirectory found) {
    if (*dir != HDIR_CREATE && searches_.count(*dir) == 0) return ERROR_INVALID_HANDLE;
    ahead_ = OpenedAhead{};
    Walk walk;
    walk.last = last_segment_of(filespec);
    if (disk_.name_too_long(real_form(walk.last))) return ERROR_FILENAME_EXCED_RANGE;
    walk.directory = held.directory_;
    walk.volume = held.volume_;
    walk.filespec = &filespec;
    return search_walked(walk, dir, attribute, buffer, found, &held);
}

// The entry `name` of `directory` found alone by that very name (`itself`:
// the directory itself), in *buffer; ERROR_NO_MORE_FILES where `attribute`
// leaves it out.
USHORT FileSystem::deliver_alone(Directory& directory, const std::string& name, bool itself,
                                 Reached reached, USHORT attribute, FILEFINDBUF* buffer,
                                 LookedUp* found) {
    const USHORT rc = itself ? directory.look_up(".", reached, found)
                             : look_up_exactly(directory, name, reached, found);
    if (rc != NO_ERROR) return rc;
    fill_find_buffer(buffer, page_, name, found->status);
    return attributes_match(found->status.attributes, attribute) ? NO_ERROR : ERROR_NO_MORE_FILES;
}

USHORT FileSystem::find_named(const HeldDirectory& held, const RealText& name, USHORT attribute,
                              FILEFINDBUF* buffer) {
    ahead_ = OpenedAhead{};
    if (disk_.name_too_long(name.real())) return ERROR_FILENAME_EXCED_RANGE;
    LookedUp found;
    return deliver_alone(*held.directory_, name.real(), false, Reached::by_name, attribute, buffer,
                         &found);
}

USHORT FileSystem::search_walked(Walk& walk, HDIR* dir, USHORT attribute, FILEFINDBUF* buffer,
                                 FoundDirectory found_directory, const HeldDirectory* held) {
    auto search =
        std::make_unique<Search>(page_, attribute, walk.directory,
                                 walk.volume.empty() ? walk.directory->volume_path() : walk.volume);

    // A last segment without wildcards that names an entry exactly is that
    // entry alone; only where no entry has that very name are the names
    // matched, case-blind.
    bool found_alone = false;
    USHORT rc = NO_ERROR;
    if (walk.last_is_directory_itself || (!walk.last.empty() && !holds_wildcard(walk.last))) {
        const std::string name = real_form(walk.last);
        const Reached reached = found_directory == FoundDirectory::entered
                                    ? Reached::by_name_to_enter
                                    : Reached::by_name;
        LookedUp found;
        rc = deliver_alone(*walk.directory, name, walk.last_is_directory_itself, reached, attribute,
                           buffer, &found);
        if (rc == ERROR_FILE_NOT_FOUND && walk.last_is_directory_itself) return ERROR_NO_MORE_FILES;
        if (rc != NO_ERROR && rc != ERROR_FILE_NOT_FOUND) return rc;
        found_alone = rc == NO_ERROR;
        if (found_alone) {
            const EntryStatus& status = found.status;
            // The scan searches inside a directory to be entered next: it is
            // opened ahead for that.
            if (found_directory == FoundDirectory::entered &&
                (status.attributes & FILE_DIRECTORY) && !walk.last_is_directory_itself &&
                !is_dot_name(name) &&
                walk.directory->open_child(name, &ahead_.directory) == NO_ERROR)
                ahead_.path =
                    joined(walk.filespec ? walk_path_of(*walk.filespec, path_root(*walk.filespec))
                                         : walk.path,
                           name);
            search->found_alone(name);
        }
    }
    if (!found_alone) {
        std::shared_ptr<const std::vector<RawEntry>> read = held ? held->read_ : nullptr;
        if (!read) {
            rc = walk.directory->start_reading();
            if (rc != NO_ERROR) return rc;
        }
        search->start_reading(NameMatcher(walk.last, page_, disk_.name_fold()), std::move(read));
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

// The entry that the last segment `last` names in `directory` (`itself`:
// the directory itself), as query_file_mode finds it: by its real text,
// else by the name it shows (over `read`, a read kept, where given).
USHORT FileSystem::look_up_last(Directory& directory, const RealText& last, bool itself,
                                Reached reached, const std::vector<RawEntry>* read,
                                LookedUp* found) {
    // An empty last segment: the path is a root.
    if (last.empty() || itself) return directory.look_up(".", reached, found);
    USHORT rc = look_up_exactly(directory, real_form(last), reached, found);
    if (rc == ERROR_FILE_NOT_FOUND) {
        const std::string name =
            find_by_shown_name(directory, read, last, page_, disk_.name_fold());
        if (!name.empty()) rc = look_up_exactly(directory, name, reached, found);
    }
    return rc;
}

USHORT FileSystem::query_file_mode(const RealText& path, USHORT* attribute) {
    // A pattern names no one entry.
    if (holds_wildcard(path)) return ERROR_FILE_NOT_FOUND;
    Walk walk;
    USHORT rc = this->walk(path, OpenedAhead{}, &walk);
    if (rc != NO_ERROR) return rc;
    LookedUp found;
    rc = look_up_last(*walk.directory, walk.last, walk.last_is_directory_itself, Reached::by_name,
                      nullptr, &found);
    if (rc != NO_ERROR) return rc;
    *attribute = found.status.attributes;
    return NO_ERROR;
}

bool FileSystem::names_directory(const RealText& path) {
    if (holds_wildcard(path)) return false;
    Walk walk;
    if (this->walk(path, OpenedAhead{}, &walk) != NO_ERROR) return false;
    LookedUp found;
    return look_up_last(*walk.directory, walk.last, walk.last_is_directory_itself,
                        Reached::for_kind, nullptr, &found) == NO_ERROR &&
           (found.status.attributes & FILE_DIRECTORY);
}

bool FileSystem::hold_directory(const RealText& directory, std::shared_ptr<HeldDirectory>* held) {
    Walk walk;
    // Its last segment is empty: the walk ends in the directory itself.
    if (this->walk(directory, std::exchange(ahead_, OpenedAhead{}), &walk) != NO_ERROR)
        return false;
    auto made = std::make_shared<HeldDirectory>();
    made->directory_ = std::move(walk.directory);
    made->volume_ = made->directory_->volume_path();
    const std::string side = made->directory_->identity(&made->entries_about_);
    made->identity_ = side.empty() ? "path " + walk.path : "side " + side;
    *held = std::move(made);
    return true;
}

void FileSystem::keep_read(HeldDirectory& held) {
    if (held.read_ || held.directory_->start_reading() != NO_ERROR) return;
    auto read = std::make_shared<std::vector<RawEntry>>();
    for (;;) {
        RawEntry entry;
        const USHORT rc = held.directory_->next_entry(&entry);
        if (rc == ERROR_NO_MORE_FILES) break;
        if (rc != NO_ERROR) return;  // the searches read it themselves, and meet the failure
        read->push_back(std::move(entry));
    }
    held.read_names_ = NameSet();
    held.read_names_.reserve(read->size());
    for (std::size_t i = 0; i < read->size(); ++i)
        held.read_names_.insert_kept((*read)[i].name, static_cast<std::uint32_t>(i));
    held.read_ = std::move(read);
}

namespace {

// A read costs about a quarter of what asking one entry by its name does, an
// entry read: names are asked alone while they are few against the entries
// (measured on ext4 and tmpfs, with the page cache warm).
constexpr std::size_t kEntriesReadPerLookup = 4;
// Up to this many are always asked alone: a few names never read a directory.
constexpr std::size_t kFewNames = 16;

}  // namespace

std::vector<bool> FileSystem::name_directories(
    HeldDirectory& held, const std::vector<std::string_view>& names,
    const std::function<RealText(std::size_t)>& segment) {
    // Where the names are many, one read tells those that are no
    // directory. Those read: 1 no directory, 2 to be asked.
    std::vector<char> read_as(names.size(), 0);
    if (held.read_) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (const std::uint32_t* at = held.read_names_.find(names[i]))
                read_as[i] = (*held.read_)[*at].not_a_directory ? 1 : 2;
    } else if (names.size() > kFewNames &&
               (held.entries_about_ == 0 ||
                names.size() * kEntriesReadPerLookup >= held.entries_about_)) {
        NameSet wanted;
        wanted.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!names[i].empty()) wanted.insert_kept(names[i], static_cast<std::uint32_t>(i));
        if (held.directory_->start_reading() == NO_ERROR) {
            RawEntry entry;
            while (held.directory_->next_entry(&entry) == NO_ERROR)
                if (const std::uint32_t* at = wanted.find(entry.name))
                    read_as[*at] = entry.not_a_directory ? 1 : 2;
        }
        // A name given twice was read for the first.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!names[i].empty()) read_as[i] = read_as[*wanted.find(names[i])];
    }
    const std::vector<RawEntry>* read = held.read_.get();
    std::vector<bool> directories(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (read_as[i] == 1 || disk_.name_too_long(std::string(names[i]))) continue;
        LookedUp found;
        directories[i] = look_up_last(*held.directory_, segment(i), false, Reached::for_kind, read,
                                      &found) == NO_ERROR &&
                         (found.status.attributes & FILE_DIRECTORY);
    }
    return directories;
}
