/*
 * Keeps a disk in memory for tests: lists of entries by full path, filled through add and
 * add_directory and read through the Directory objects that the open calls hand out. Such an
 * object holds a path and a reference to the disk, not the entries, so it looks its list up afresh
 * on each use and the disk must outlive it. Opening, starting a read and looking up first log
 * themselves in calls, then ask next_failure whether a scripted error is due.
 */
#include "doubles/memory_disk.h"

#include <cstring>

namespace {

// Changes a to z alone, whatever the locale; bytes above 127 stay as they are.
std::string upper_ascii_of(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Upper-cases the real text of exact characters alone; the shown form and the exact mark pass
// through unchanged.
RealText fold_ascii(RealText text) {
    RealText folded;
    for (const RealChar c : text)
        folded.push_back(c.shown, c.exact, c.exact ? upper_ascii_of(std::string(c.real)) : c.real);
    return folded;
}

// `path` and the name of an entry inside it.
std::string joined(const std::string& path, const std::string& name) {
    // A root already ends in its backslash: "C:\" and "A" give "C:\A", and "C:\A" and "B" give
    // "C:\A\B". The path must not be empty, since back() needs a character.
    return path.back() == '\\' ? path + name : path + "\\" + name;
}

class MemoryDirectory : public Directory {
public:
    MemoryDirectory(MemoryDisk& disk, std::string path) : disk_(disk), path_(std::move(path)) {
        // Paired with the decrement in the destructor, so the count tells how many directories are
        // held open at the moment.
        ++disk_.directories_open;
    }
    ~MemoryDirectory() override { --disk_.directories_open; }

    USHORT open_child(const std::string& name, std::unique_ptr<Directory>* child) override {
        disk_.calls.push_back("child " + joined(path_, name));
        // The scripted error comes before the search, so it wins even where the name does not
        // exist, and *child is left untouched.
        if (const USHORT rc = disk_.next_failure(MemoryDisk::Call::open_child)) return rc;
        const MemoryDisk::Entry* entry = find(name);
        if (!entry) return ERROR_FILE_NOT_FOUND;
        if (!(entry->attributes & FILE_DIRECTORY)) return ERROR_PATH_NOT_FOUND;
        // A case-blind disk finds it by another name too: it is the one held.
        child->reset(new MemoryDirectory(disk_, joined(path_, entry->name)));
        return NO_ERROR;
    }

    USHORT start_reading() override {
        disk_.calls.push_back("read " + path_);
        // Cleared before the failure check, so that a restart that fails leaves no read under way
        // and next_entry then reports the end.
        reading_ = false;
        if (const USHORT rc = disk_.next_failure(MemoryDisk::Call::start_reading)) return rc;
        reading_ = true;
        next_ = 0;
        return NO_ERROR;
    }

    USHORT next_entry(RawEntry* entry) override {
        if (!reading_) return ERROR_NO_MORE_FILES;
        if (const USHORT rc = disk_.next_failure(MemoryDisk::Call::next_entry)) {
            // An error ends the read: further calls give ERROR_NO_MORE_FILES until start_reading
            // succeeds again.
            reading_ = false;
            return rc;
        }
        const std::vector<MemoryDisk::Entry>* entries = disk_.entries_of(path_);
        // A directory entry put in by add alone has no list of its own; it reads as empty instead
        // of failing.
        if (!entries || next_ >= entries->size()) {
            reading_ = false;
            return ERROR_NO_MORE_FILES;
        }
        ++disk_.entries_read;
        *entry = RawEntry{};
        // Lets find try this entry first. With two entries of one name, a lookup after reading the
        // second gets the second's status, not the first's.
        last_read_ = next_;
        // The read tells a directory from the rest, as most file systems' reads do.
        entry->not_a_directory = !((*entries)[next_].attributes & FILE_DIRECTORY);
        entry->name = (*entries)[next_++].name;
        return NO_ERROR;
    }

    USHORT look_up(const std::string& name, Reached, LookedUp* found) override {
        disk_.calls.push_back("look " + joined(path_, name));
        if (const USHORT rc = disk_.next_failure(MemoryDisk::Call::look_up)) return rc;
        *found = LookedUp{};
        EntryStatus* status = &found->status;
        // Answered without a search, because a root or a directory made by make_path holds no "."
        // entry.
        if (name == ".") {
            status->attributes = FILE_DIRECTORY;
            return NO_ERROR;
        }
        const MemoryDisk::Entry* entry = find(name);
        if (!entry) return ERROR_FILE_NOT_FOUND;
        // Set only where the match ignores case, as otherwise the held name equals the one asked
        // for.
        if (disk_.case_blind) found->held_name = entry->name;
        status->size = entry->size;
        status->allocated = entry->alloc;
        status->attributes = entry->attributes;
        status->date = entry->date;
        status->time = entry->time;
        return NO_ERROR;
    }

    std::string volume_path() const override { return path_; }

    // Its path as the disk holds it.
    std::string identity(std::size_t* entries) override {
        disk_.calls.push_back("identity " + path_);
        const std::vector<MemoryDisk::Entry>* held = disk_.entries_of(path_);
        *entries = held ? held->size() : 0;
        return path_;
    }

private:
    // The entry named so; the one read last first, as a read's lookup asks for it.
    const MemoryDisk::Entry* find(const std::string& name) const {
        const std::vector<MemoryDisk::Entry>* entries = disk_.entries_of(path_);
        if (!entries) return nullptr;
        if (last_read_ < entries->size() && names(name, (*entries)[last_read_].name))
            return &(*entries)[last_read_];
        for (const MemoryDisk::Entry& e : *entries)
            if (names(name, e.name)) return &e;
        return nullptr;
    }

    bool names(const std::string& asked, const std::string& held) const {
        return disk_.case_blind ? upper_ascii_of(asked) == upper_ascii_of(held) : asked == held;
    }

    MemoryDisk& disk_;
    std::string path_;
    bool reading_ = false;
    std::size_t next_ = 0;
    // The largest index fails the bounds test in find, so nothing counts as last read until
    // next_entry has returned an entry.
    std::size_t last_read_ = static_cast<std::size_t>(-1);
};

}  // namespace

// The directories on the way to `path` come into being where they are not
// yet, as entries of their parents: the search walks to it.
void MemoryDisk::make_path(const std::string& path) {
    const std::size_t cut = path.find_last_of('\\');
    if (cut == std::string::npos || cut + 1 == path.size()) return;  // a root
    // The cut at 2 is the backslash after the drive, which a root keeps: "C:\A" has the parent
    // "C:\", while "C:\A\B", cut at 4, has "C:\A".
    const std::string parent = cut == 2 ? path.substr(0, 3) : path.substr(0, cut);
    const std::string name = path.substr(cut + 1);
    make_path(parent);
    std::vector<Entry>& entries = dirs_[parent];
    for (const Entry& e : entries)
        if (e.name == name) return;
    // Made with zero date and time; add_directory can put real ones in later.
    entries.push_back(Entry{name, FILE_DIRECTORY, 0, 0, 0, 0});
}

// Appends without looking for the name, so duplicates are kept and entries are read in the order
// they were added.
void MemoryDisk::add(const std::string& dir, const Entry& entry) {
    make_path(dir);
    dirs_[dir].push_back(entry);
}

void MemoryDisk::add_directory(const std::string& parent, const std::string& name, USHORT date,
                               USHORT time) {
    make_path(parent);
    bool listed = false;
    // make_path may have listed this directory already, when something was added below it; that
    // entry is replaced in its place, so the read order stays.
    for (Entry& e : dirs_[parent])
        if (e.name == name) {
            e = Entry{name, FILE_DIRECTORY, date, time, 0, 0};
            listed = true;
        }
    if (!listed) dirs_[parent].push_back(Entry{name, FILE_DIRECTORY, date, time, 0, 0});
    std::vector<Entry>& inner = dirs_[joined(parent, name)];
    // Put at the front, so that the dot entries are read first even where the directory already
    // holds files.
    inner.insert(inner.begin(), {Entry{".", FILE_DIRECTORY, date, time, 0, 0},
                                 Entry{"..", FILE_DIRECTORY, date, time, 0, 0}});
}

// Each call is followed by a bar, as in "start C:\|read C:\|". The log is emptied, so the next
// take shows only what came after.
std::string MemoryDisk::take_calls() {
    std::string out;
    for (const std::string& call : calls) out += call + "|";
    calls.clear();
    return out;
}

// Counts the calls of each kind separately, from 1, the failing ones included: a failure with `at`
// 2 for next_entry strikes the second next_entry on the whole disk, whichever directory makes it.
USHORT MemoryDisk::next_failure(Call call) {
    const int at = ++counts_[call];
    for (const Failure& f : failures)
        if (f.call == call && f.at == at) return f.code;
    return NO_ERROR;
}

const std::vector<MemoryDisk::Entry>* MemoryDisk::entries_of(const std::string& path) const {
    // Uses find, not [], so that asking about a path never creates a list for it.
    const auto found = dirs_.find(path);
    return found == dirs_.end() ? nullptr : &found->second;
}

// Drive C: alone; a relative path starts in the current directory.
USHORT MemoryDisk::open_root(const PathRoot& root, const std::string&,
                             std::unique_ptr<Directory>* start) {
    if (root.kind == PathRoot::Kind::network) return ERROR_PATH_NOT_FOUND;
    if ((root.kind == PathRoot::Kind::drive || root.kind == PathRoot::Kind::drive_relative) &&
        drive_of_letter(root.letter) != 3)
        return ERROR_INVALID_DRIVE;
    const bool from_root =
        root.kind == PathRoot::Kind::drive || root.kind == PathRoot::Kind::current_root;
    // With current_dir "A\B", a relative or drive-relative path starts in "C:\A\B", a rooted one
    // in "C:\".
    const std::string path = from_root || current_dir.empty() ? "C:\\" : "C:\\" + current_dir;
    calls.push_back("start " + path);
    if (const USHORT rc = next_failure(Call::open_root)) return rc;
    start->reset(new MemoryDirectory(*this, path));
    return NO_ERROR;
}

const WorkingDirectory* MemoryDisk::working_directory() {
    if (!opens_working_directory) return nullptr;
    // Starts with no names because current_directory appends to the list. The pointer returned is
    // to this member, so the next call overwrites what it shows.
    working_ = WorkingDirectory{3, {}};
    current_directory(3, &working_.names);
    return &working_;
}

USHORT MemoryDisk::open_working_directory(std::unique_ptr<Directory>* start) {
    const std::string path = "C:\\" + current_dir;
    calls.push_back("working " + path);
    if (const USHORT rc = next_failure(Call::open_working)) return rc;
    start->reset(new MemoryDirectory(*this, path));
    return NO_ERROR;
}

// A null fold stands for a disk that tells case apart; the choice must agree with
// MemoryDirectory::names, or patterns and lookups would match differently.
NameMatcher::Fold MemoryDisk::name_fold() const { return case_blind ? fold_ascii : nullptr; }

USHORT MemoryDisk::current_disk(USHORT* drive, ULONG* drive_map) {
    *drive = 3;
    // Bit 0 is drive A:, so bit 2 alone is C:, the drive numbered 3.
    if (drive_map) *drive_map = 1u << 2;
    return NO_ERROR;
}

USHORT MemoryDisk::current_directory(USHORT drive, std::vector<std::string>* names) {
    if (drive != 0 && drive != 3) return ERROR_INVALID_DRIVE;
    // For "A\B" the first pass takes "A" and moves to 2, the second takes "B" and moves to 4, past
    // the end. An empty current_dir is the root and adds no names.
    for (std::size_t at = 0; at < current_dir.size();) {
        std::size_t end = current_dir.find('\\', at);
        if (end == std::string::npos) end = current_dir.size();
        names->push_back(current_dir.substr(at, end - at));
        at = end + 1;
    }
    return NO_ERROR;
}

USHORT MemoryDisk::free_space(USHORT drive, const std::string&, FSALLOCATE* alloc) {
    // Recorded before the failure check, so failed queries show too; volume_label adds to the same
    // list.
    fs_info_drives.push_back(drive);
    if (allocation_failure) return allocation_failure;
    alloc->cbSector = bytes_per_sector;
    alloc->cSectorUnit = sectors_per_unit;
    alloc->cUnitAvail = units_available;
    return NO_ERROR;
}

USHORT MemoryDisk::volume_label(USHORT drive, const std::string&, std::string* text,
                                ULONG* serial) {
    fs_info_drives.push_back(drive);
    if (label_failure) return label_failure;
    *text = label;
    *serial = 0;
    return NO_ERROR;
}
