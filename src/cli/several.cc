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
// keeps a descriptor open. Past them, an argument's listing walks its path
// again; so does every one where a pause may come, so that nothing of a
// directory not yet listed is held while the user reads a screenful.
constexpr std::size_t kHeldDirectories = 256;

constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);

// A directory as arguments name it: the directory part of each, resolved
// once for all the arguments that write it alike.
struct NamedDirectory {
    RealText path;                // up to and with its last separator
    bool holds_wildcard = false;  // then it names no directory to be listed
    std::size_t group = 0;        // in Arguments::groups
};

// One argument, kept small (a shell may hand over a great many): its path
// is its directory's and its last segment, made again where it is needed.
struct Argument {
    const std::string* given;  // as the command line gave it, UTF-8
    std::uint32_t directory;   // in Arguments::directories; kNone: it names no path
    std::uint32_t last_at;     // where its last segment starts in *given
    // The last segment as resolved, where the argument was resolved whole.
    std::unique_ptr<RealText> last;
    bool names_directory = false;  // a directory to be listed itself
    bool asked = false;            // names_directory is known
};

// The arguments grouped by the directory their walk reaches: two
// spellings of one directory, or a link to it, are one group.
struct Group {
    // Null past the directories held, or where the walk failed.
    std::shared_ptr<HeldDirectory> held;
    std::vector<std::size_t> members;  // in Arguments::list, until they are asked
    std::size_t count = 0;             // of the members
};

struct Arguments {
    std::vector<Argument> list;
    std::vector<NamedDirectory> directories;
    std::vector<Group> groups;
};

// The last segment of `argument` into *segment, whose room it keeps;
// *scratch is room for the text.
void last_segment_into(const CodePage& page, const Argument& argument, std::string* scratch,
                       RealText* segment) {
    if (argument.last) {
        *segment = *argument.last;
        return;
    }
    scratch->assign(*argument.given, argument.last_at, std::string::npos);
    real_text_into(page, *scratch, false, segment);
}

// The last segment of `argument`.
RealText last_segment(const CodePage& page, const Argument& argument) {
    RealText segment;
    std::string scratch;
    last_segment_into(page, argument, &scratch, &segment);
    return segment;
}

// Whether the last segment of `argument` holds a wildcard: as given, any
// '*' and '?' is one.
bool last_holds_wildcard(const Argument& argument) {
    if (argument.last) return holds_wildcard(*argument.last);
    for (std::size_t i = argument.last_at; i < argument.given->size(); ++i)
        if ((*argument.given)[i] == '*' || (*argument.given)[i] == '?') return true;
    return false;
}

// The real text of the last segment of `argument`, without making it.
std::string_view last_real_text(const Argument& argument) {
    if (argument.last) return argument.last->real();
    return std::string_view(*argument.given).substr(argument.last_at);
}

// The whole resolved path of `argument`.
RealText path_of(const CodePage& page, const Arguments& arguments, const Argument& argument) {
    RealText path = arguments.directories[argument.directory].path;
    path.append(last_segment(page, argument));
    return path;
}

// Resolves the arguments, each directory part once, and groups them by
// the directory their walk reaches, each walked to once; then asks which
// of them name a directory to be listed itself.
Arguments resolve_and_group(FileSystem& files, const std::vector<std::string>& given,
                            std::size_t most_held) {
    const CodePage& page = files.code_page();
    Arguments arguments;
    arguments.list.reserve(given.size());
    // The directories by their text as given, and by their real text once
    // resolved; the groups by the directory's identity.
    std::unordered_map<std::string_view, std::uint32_t> by_given;
    std::unordered_map<std::string, std::size_t> by_text, by_identity;
    std::size_t held = 0;
    // A directory reached but not held: kept while the argument that
    // reached it is asked whether it names a directory.
    std::shared_ptr<HeldDirectory> passing;

    const auto add_directory = [&](RealText path) {
        NamedDirectory named{std::move(path), false, 0};
        named.holds_wildcard = holds_wildcard(named.path);
        const std::string& key = named.path.real();
        const auto seen = by_text.find(key);
        if (seen != by_text.end()) {
            named.group = seen->second;
        } else {
            std::shared_ptr<HeldDirectory> reached;
            const bool walked = files.hold_directory(named.path, &reached);
            // A directory that cannot be reached is told by its text.
            const auto placed = by_identity.emplace(walked ? reached->identity() : "text " + key,
                                                    arguments.groups.size());
            if (placed.second) {
                arguments.groups.emplace_back();
                if (walked && held < most_held) {
                    arguments.groups.back().held = reached;
                    ++held;
                } else {
                    passing = reached;
                }
            }
            named.group = placed.first->second;
            by_text.emplace(key, named.group);
        }
        arguments.directories.push_back(std::move(named));
        return static_cast<std::uint32_t>(arguments.directories.size() - 1);
    };

    for (const std::string& text : given) {
        Argument argument{&text, kNone, 0, nullptr};
        passing.reset();
        std::size_t last_at = 0;
        if (splits_at_last_segment(text, &last_at)) {
            const std::string_view part = std::string_view(text).substr(0, last_at);
            const auto seen = by_given.find(part);
            std::uint32_t directory = kNone;
            if (seen != by_given.end()) {
                directory = seen->second;
            } else {
                RealText path;
                if (resolve_argument(files, std::string(part), &path)) {
                    if (path.empty() || !is_path_separator(path, path.size() - 1))
                        path.push_back('\\', false, "\\");
                    directory = add_directory(std::move(path));
                }
                by_given.emplace(part, directory);
            }
            // The whole is a filespec only where it fits one, as
            // resolve_in_directory says; a character takes a byte at least.
            const std::size_t room =
                directory == kNone
                    ? 0
                    : FULL_PATH_CAPACITY - 1 - arguments.directories[directory].path.size();
            if (directory != kNone &&
                (text.size() - last_at <= room ||
                 real_text_of(page, text.substr(last_at), false).size() <= room)) {
                argument.directory = directory;
                argument.last_at = static_cast<std::uint32_t>(last_at);
            }
        } else {
            RealText whole;
            if (resolve_argument(files, text, &whole)) {
                const std::size_t at = last_segment_start(whole);
                argument.last = std::make_unique<RealText>(whole.slice(at, whole.size() - at));
                argument.directory = add_directory(whole.slice(0, at));
            }
        }
        if (argument.directory == kNone) {
            arguments.list.push_back(std::move(argument));
            continue;
        }
        const NamedDirectory& named = arguments.directories[argument.directory];
        if (passing && !named.holds_wildcard && !last_holds_wildcard(argument)) {
            // Asked now, while the walk is at hand.
            const RealText last = last_segment(page, argument);
            argument.names_directory = files.name_directories(*passing, {last_real_text(argument)},
                                                              [&](std::size_t) { return last; })[0];
            argument.asked = true;
        }
        arguments.groups[named.group].members.push_back(arguments.list.size());
        ++arguments.groups[named.group].count;
        arguments.list.push_back(std::move(argument));
    }
    passing.reset();

    // Which arguments name a directory to be listed itself: asked in the
    // directory the group holds, all its names at once; else each alone,
    // where that was not asked already. A pattern names none.
    for (Group& group : arguments.groups) {
        std::vector<std::size_t> asked;
        for (const std::size_t m : group.members) {
            const Argument& argument = arguments.list[m];
            if (!arguments.directories[argument.directory].holds_wildcard &&
                !last_holds_wildcard(argument))
                asked.push_back(m);
        }
        if (group.held) {
            std::vector<std::string_view> names;
            names.reserve(asked.size());
            for (const std::size_t m : asked) names.push_back(last_real_text(arguments.list[m]));
            const std::vector<bool> directories = files.name_directories(
                *group.held, names,
                [&](std::size_t k) { return last_segment(page, arguments.list[asked[k]]); });
            for (std::size_t k = 0; k < asked.size(); ++k)
                arguments.list[asked[k]].names_directory = directories[k];
        } else {
            for (const std::size_t m : asked) {
                Argument& argument = arguments.list[m];
                if (!argument.asked)
                    argument.names_directory =
                        files.names_directory(path_of(page, arguments, argument));
            }
        }
        std::vector<std::size_t>().swap(group.members);  // the listings hold them from here on
    }
    return arguments;
}

// A listing of the run, or the message of an argument that names no path.
struct Listing {
    enum class Kind { gathered, directory, invalid_path } kind;
    std::uint32_t directory = kNone;  // gathered: as its first argument names it
    // Gathered and directory: the directory the walk reached, held until
    // the listing is made; null where the listing walks there itself.
    std::shared_ptr<HeldDirectory> held;
    std::vector<const Argument*> arguments;
};

// The run's arguments, and its listings and messages over them: the
// gathered directories (and the arguments that name no path) in the order
// they are first named, then each directory named, in the order given.
struct Plan {
    Arguments arguments;
    std::vector<Listing> listings;
};

Plan plan_listings(FileSystem& files, const std::vector<std::string>& given,
                   std::size_t most_held) {
    Plan plan{resolve_and_group(files, given, most_held), {}};
    const Arguments& arguments = plan.arguments;
    std::vector<Listing> directories;
    std::vector<std::size_t> listing_of(arguments.groups.size(), static_cast<std::size_t>(-1));
    for (const Argument& argument : arguments.list) {
        if (argument.directory == kNone) {
            plan.listings.push_back(Listing{Listing::Kind::invalid_path, kNone, {}, {&argument}});
            continue;
        }
        const std::size_t group = arguments.directories[argument.directory].group;
        const std::shared_ptr<HeldDirectory>& held = arguments.groups[group].held;
        if (argument.names_directory) {
            directories.push_back(Listing{Listing::Kind::directory, kNone, held, {&argument}});
            continue;
        }
        std::size_t& at = listing_of[group];
        if (at == static_cast<std::size_t>(-1)) {
            at = plan.listings.size();
            plan.listings.push_back(Listing{Listing::Kind::gathered, argument.directory, held, {}});
            plan.listings.back().arguments.reserve(arguments.groups[group].count);
        }
        plan.listings[at].arguments.push_back(&argument);
    }
    for (Listing& listing : directories) plan.listings.push_back(std::move(listing));
    // The listings hold the directories now, each until it is listed.
    for (Group& group : plan.arguments.groups) group.held.reset();
    return plan;
}

// The header's filespec of a gathered listing: its directory and the
// distinct last segments of the `arguments` that were `listed`, in their
// order, joined by ';', each whole, and ";..." where the next would pass
// the widest filespec.
std::string gathered_filespec(const CodePage& page, const std::string& directory,
                              const std::vector<const Argument*>& arguments,
                              const std::vector<char>& listed) {
    static const std::string kMore = ";...";
    std::string text = directory;
    std::unordered_set<std::string> shown;  // those in the text, a few at most
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!listed[i]) continue;
        std::string name = shown_form(last_segment(page, *arguments[i]));
        if (shown.count(name)) continue;
        const std::size_t piece = (shown.empty() ? 0 : 1) + name.size();
        if (text.size() + piece + kMore.size() > kFilespecLength) {
            // Whole only where no other name follows it.
            bool more = false;
            for (std::size_t k = i + 1; k < arguments.size() && !more; ++k) {
                if (!listed[k]) continue;
                const std::string next = shown_form(last_segment(page, *arguments[k]));
                more = next != name && !shown.count(next);
            }
            if (more || text.size() + piece > kFilespecLength) {
                text += kMore;
                break;
            }
        }
        if (!shown.empty()) text += ';';
        text += name;
        shown.insert(std::move(name));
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
bool list_directory(RunState& run, const Arguments& arguments, const Listing& listing,
                    Shown* last) {
    const Argument& argument = *listing.arguments[0];
    const RealText path = path_of(run.files.code_page(), arguments, argument);
    Catalog catalog;
    set_filespec(catalog, shown_form(path), path);
    const USHORT rc = read_directory(run.files, run.options, &catalog, listing.held.get());
    if (rc != NO_ERROR) {
        note_failure(run, rc);
        show_failure(run, *argument.given, os_error_text(rc), last);
        return false;
    }
    list_catalogue(run, &catalog, last);
    return true;
}

// The names and patterns of one directory in one listing, each entry once.
// False where any of them failed; a full table or a failed search ends
// the listing, which is then not shown.
bool list_gathered(RunState& run, const Arguments& arguments, const Listing& listing, Shown* last) {
    const CodePage& page = run.files.code_page();
    // Patterns there are matched over one read of it.
    std::size_t patterns = 0;
    for (const Argument* argument : listing.arguments) patterns += last_holds_wildcard(*argument);
    if (listing.held && patterns > 1) run.files.keep_read(*listing.held);

    Catalog catalog;
    // Names alone are listed however many: room for each, and no more.
    if (patterns == 0) catalog.entries.reserve(listing.arguments.size());
    NameSet stored;
    stored.reserve(listing.arguments.size());
    std::vector<char> listed(listing.arguments.size(), 0);
    bool any_listed = false;
    std::vector<std::pair<const Argument*, USHORT>> failures;  // in order
    bool ended = false;
    RealText filespec;  // each argument's in turn
    std::string scratch;
    for (std::size_t i = 0; i < listing.arguments.size(); ++i) {
        const Argument* argument = listing.arguments[i];
        const std::size_t stored_before = stored.size();
        // In the directory held, its last segment is all the search reads.
        if (listing.held)
            last_segment_into(page, *argument, &scratch, &filespec);
        else
            filespec = path_of(page, arguments, *argument);
        const USHORT rc =
            add_matches(run.files, run.options, filespec, &stored, &catalog, listing.held.get());
        if (rc == NO_ERROR) {
            listed[i] = any_listed = true;
            continue;
        }
        note_failure(run, rc);
        failures.emplace_back(argument, rc);
        // A full table, or a search that failed after it found entries, ends
        // the listing: it would be incomplete.
        ended = rc == TABLE_FULL || stored.size() > stored_before;
        if (ended) break;
    }
    for (const auto& [argument, rc] : failures)
        show_failure(run, *argument->given, os_error_text(rc), last);
    if (!any_listed || ended) return failures.empty();
    const RealText& directory = arguments.directories[listing.directory].path;
    set_filespec(catalog, gathered_filespec(page, shown_form(directory), listing.arguments, listed),
                 directory);
    list_catalogue(run, &catalog, last);
    return failures.empty();
}

}  // namespace

int list_several(RunState& run, const std::vector<std::string>& arguments) {
    Shown last = Shown::nothing;
    bool all_listed = true;
    Plan plan = plan_listings(run.files, arguments, run.console.can_pause() ? 0 : kHeldDirectories);
    for (Listing& listing : plan.listings) {
        switch (listing.kind) {
            case Listing::Kind::invalid_path:
                show_failure(run, *listing.arguments[0]->given, "Invalid path", &last);
                all_listed = false;
                break;
            case Listing::Kind::directory:
                all_listed = list_directory(run, plan.arguments, listing, &last) && all_listed;
                break;
            case Listing::Kind::gathered:
                all_listed = list_gathered(run, plan.arguments, listing, &last) && all_listed;
                break;
        }
        // Listed: nothing of its directory is held while the next waits at a pause.
        listing.held.reset();
    }
    return all_listed ? 0 : 1;
}
