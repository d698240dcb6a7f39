// Several filespecs, as a shell hands over `*.txt`: the names and patterns
// of one directory gathered into one listing (the include list of the DOS
// command processors, a.txt;b.txt), then each directory named, each
// listing scanned and listed before the next; an argument that names
// nothing is said in a line of its own, and the others go on.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalog/catalog.h"
#include "cli/cli.h"
#include "cli/run.h"
#include "display/display.h"
#include "text/code_page_text.h"

namespace {

// The widest filespec a header shows, as the resolver allows it.
constexpr std::size_t kFilespecLength = FULL_PATH_CAPACITY - 1;

// The directories held from the grouping to their listings at most: each
// keeps a descriptor open. Past them, an argument's listing walks its path again.
constexpr std::size_t kHeldDirectories = 256;

struct Argument {
    std::string given;  // as the command line gave it, UTF-8
    RealText resolved;
};

// A listing of the run, or the message of an argument that names no path.
struct Listing {
    enum class Kind { gathered, directory, invalid_path } kind;
    RealText directory_path;  // gathered: the directory, up to its last separator
    // Gathered and directory: the directory the walk reached, held until
    // the listing is made; null where the listing walks there itself.
    std::shared_ptr<HeldDirectory> held;
    std::vector<Argument> arguments;
};

// Where the last segment of `path` starts: after its last separator.
std::size_t last_segment_at(const RealText& path) {
    std::size_t at = path.size();
    while (at > 0 && !(!path.exact_at(at - 1) &&
                       (path.shown_at(at - 1) == '\\' || path.shown_at(at - 1) == '/')))
        --at;
    return at;
}

// The directory part of `path`: up to and with its last separator.
RealText directory_part(const RealText& path) { return path.slice(0, last_segment_at(path)); }

// The last segment of `path`, as it shows.
std::string last_segment(const RealText& path) {
    return shown_form(path).substr(last_segment_at(path));
}

// The arguments grouped by the directory their walk reaches (two spellings
// of one directory, a link to it, are one group), each directory walked to
// once: the resolved arguments in order, and for each its group.
struct Grouping {
    struct Group {
        std::shared_ptr<HeldDirectory>
            held;                          // null past kHeldDirectories, or where the walk failed
        std::vector<std::size_t> members;  // in `arguments`
    };
    std::vector<Argument> arguments;
    std::vector<bool> resolved;  // per argument: false where it names no path
    std::vector<std::size_t> group_of;
    std::vector<bool> names_directory;
    std::vector<Group> groups;
};

Grouping group_by_directory(FileSystem& files, const std::vector<std::string>& given) {
    Grouping grouping;
    // The groups by the directory's identity, and by the text that led
    // there, so that the arguments of one directory walk to it once.
    std::unordered_map<std::string, std::size_t> by_identity, by_text;
    std::vector<bool> asked;  // per argument: names_directory is known already
    std::size_t held = 0;
    for (const std::string& text : given) {
        const std::size_t index = grouping.arguments.size();
        grouping.arguments.push_back(Argument{text, {}});
        Argument& argument = grouping.arguments.back();
        const bool resolved = resolve_argument(files, text, &argument.resolved);
        grouping.resolved.push_back(resolved);
        grouping.names_directory.push_back(false);
        asked.push_back(false);
        std::size_t group = 0;
        if (resolved) {
            const RealText directory = directory_part(argument.resolved);
            const std::string key = real_form(directory);
            const auto known = by_text.find(key);
            if (known != by_text.end()) {
                group = known->second;
            } else {
                std::shared_ptr<HeldDirectory> reached;
                const bool walked = files.hold_directory(directory, &reached);
                // A directory that cannot be reached is told by its text.
                const auto placed = by_identity.emplace(
                    walked ? reached->identity() : "text " + key, grouping.groups.size());
                group = placed.first->second;
                if (placed.second) {
                    grouping.groups.emplace_back();
                    if (walked && held < kHeldDirectories) {
                        grouping.groups.back().held = reached;
                        ++held;
                    } else if (walked) {
                        // Asked now, while it is reached.
                        grouping.names_directory[index] =
                            files.name_directories(*reached, {&argument.resolved})[0];
                        asked[index] = true;
                    }
                }
                by_text.emplace(key, group);
            }
            grouping.groups[group].members.push_back(index);
        }
        grouping.group_of.push_back(group);
    }
    // Which arguments name a directory to be listed itself: asked in the
    // directory the group holds, all its names at once; else each alone.
    for (const Grouping::Group& group : grouping.groups) {
        if (!group.held) {
            for (const std::size_t m : group.members)
                if (!asked[m])
                    grouping.names_directory[m] =
                        files.names_directory(grouping.arguments[m].resolved);
            continue;
        }
        std::vector<const RealText*> paths;
        paths.reserve(group.members.size());
        for (const std::size_t m : group.members) paths.push_back(&grouping.arguments[m].resolved);
        const std::vector<bool> directories = files.name_directories(*group.held, paths);
        for (std::size_t k = 0; k < group.members.size(); ++k)
            grouping.names_directory[group.members[k]] = directories[k];
    }
    return grouping;
}

// The listings and messages of the run: the gathered directories (and the
// arguments that name no path) in the order they are first named, then
// each directory named, in the order given.
std::vector<Listing> group_arguments(FileSystem& files, const std::vector<std::string>& given) {
    Grouping grouping = group_by_directory(files, given);
    std::vector<Listing> gathered, directories;
    std::vector<std::size_t> listing_of(grouping.groups.size(), static_cast<std::size_t>(-1));
    for (std::size_t i = 0; i < grouping.arguments.size(); ++i) {
        Argument& argument = grouping.arguments[i];
        if (!grouping.resolved[i]) {
            gathered.push_back(Listing{Listing::Kind::invalid_path, {}, {}, {std::move(argument)}});
            continue;
        }
        const Grouping::Group& group = grouping.groups[grouping.group_of[i]];
        if (grouping.names_directory[i]) {
            directories.push_back(
                Listing{Listing::Kind::directory, {}, group.held, {std::move(argument)}});
            continue;
        }
        std::size_t& at = listing_of[grouping.group_of[i]];
        if (at == static_cast<std::size_t>(-1)) {
            at = gathered.size();
            gathered.push_back(Listing{
                Listing::Kind::gathered, directory_part(argument.resolved), group.held, {}});
        }
        gathered[at].arguments.push_back(std::move(argument));
    }
    for (Listing& listing : directories) gathered.push_back(std::move(listing));
    return gathered;
}

// The header's filespec of a gathered listing: its directory and the
// distinct last segments of its arguments in their order, joined by ';',
// each whole, and ";..." where the next would pass the widest filespec.
std::string gathered_filespec(const std::string& directory, const std::vector<std::string>& names) {
    std::string text = directory;
    std::vector<const std::string*> distinct;
    std::unordered_set<std::string_view> seen;
    for (const std::string& name : names)
        if (seen.insert(name).second) distinct.push_back(&name);
    static const std::string kMore = ";...";
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const std::size_t piece = (i == 0 ? 0 : 1) + distinct[i]->size();
        const std::size_t room_after = i + 1 < distinct.size() ? kMore.size() : 0;
        if (text.size() + piece + room_after > kFilespecLength) {
            text += kMore;
            break;
        }
        if (i > 0) text += ';';
        text += *distinct[i];
    }
    return text;
}

// What stands last on the screen of the run.
enum class Shown { nothing, listing, message };

// What a failing argument says, as a line of the listing; after a listing
// set off from it by an empty line, as a listing is.
void show_failure(RunState& run, const std::string& given, const std::string& what, Shown* last) {
    const std::string line = utf8_to_code_page(run.files.code_page(), given) + ": " + what;
    show_message(run.console, line.c_str(), *last == Shown::listing);
    *last = Shown::message;
}

// Notes that the table was full, for the hint at the end of the run.
void note_failure(RunState& run, USHORT rc) {
    if (rc == TABLE_FULL) run.limit_hint = run.options.entry_limit;
}

// Sorts and lists the catalogue after what the run wrote before it.
void list_catalogue(RunState& run, Catalog* catalog, Shown* last) {
    sort_entries(run.options, catalog);
    show_listing(run.console, run.files, run.options, *catalog, *last != Shown::nothing);
    *last = Shown::listing;
}

// A directory named: listed as one filespec is. False where it failed.
bool list_directory(RunState& run, const Listing& listing, Shown* last) {
    const Argument& argument = listing.arguments[0];
    Catalog catalog;
    set_filespec(catalog, shown_form(argument.resolved), argument.resolved);
    const USHORT rc = read_directory(run.files, run.options, &catalog, listing.held.get());
    if (rc != NO_ERROR) {
        note_failure(run, rc);
        show_failure(run, argument.given, os_error_text(rc), last);
        return false;
    }
    list_catalogue(run, &catalog, last);
    return true;
}

// The names and patterns of one directory in one listing, each entry once.
// False where any of them failed; a full table or a failed search ends
// the listing, which is then not shown.
bool list_gathered(RunState& run, const Listing& listing, Shown* last) {
    // Patterns there are matched over one read of it.
    std::size_t patterns = 0;
    for (const Argument& argument : listing.arguments)
        if (last_segment_holds_wildcard(argument.resolved)) ++patterns;
    if (listing.held && patterns > 1) run.files.keep_read(*listing.held);

    Catalog catalog;
    std::unordered_set<std::string> stored;
    std::vector<std::string> names;
    std::vector<std::pair<const Argument*, USHORT>> failures;  // in order
    bool ended = false;
    for (const Argument& argument : listing.arguments) {
        const std::size_t stored_before = stored.size();
        const USHORT rc = add_matches(run.files, run.options, argument.resolved, &stored, &catalog,
                                      listing.held.get());
        if (rc == NO_ERROR) {
            names.push_back(last_segment(argument.resolved));
            continue;
        }
        note_failure(run, rc);
        failures.emplace_back(&argument, rc);
        // A full table, or a search that failed after it found entries, ends
        // the listing: it would be incomplete.
        ended = rc == TABLE_FULL || stored.size() > stored_before;
        if (ended) break;
    }
    for (const auto& [argument, rc] : failures)
        show_failure(run, argument->given, os_error_text(rc), last);
    if (names.empty() || ended) return failures.empty();
    set_filespec(catalog, gathered_filespec(shown_form(listing.directory_path), names),
                 listing.directory_path);
    list_catalogue(run, &catalog, last);
    return failures.empty();
}

}  // namespace

int list_several(RunState& run, const std::vector<std::string>& arguments) {
    Shown last = Shown::nothing;
    bool all_listed = true;
    for (Listing& listing : group_arguments(run.files, arguments)) {
        switch (listing.kind) {
            case Listing::Kind::invalid_path:
                show_failure(run, listing.arguments[0].given, "Invalid path", &last);
                all_listed = false;
                break;
            case Listing::Kind::directory:
                all_listed = list_directory(run, listing, &last) && all_listed;
                break;
            case Listing::Kind::gathered:
                all_listed = list_gathered(run, listing, &last) && all_listed;
                break;
        }
        // Listed: nothing of its directory is held while the next waits at a pause.
        listing.held.reset();
    }
    return all_listed ? 0 : 1;
}
