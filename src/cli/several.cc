// Several filespecs, as a shell hands over `*.txt`: the names and patterns
// of one directory gathered into one listing (the include list of the DOS
// command processors, a.txt;b.txt), then each directory named, each
// listing scanned and listed before the next; an argument that names
// nothing is said in a line of its own, and the others go on.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "cli/cli.h"
#include "cli/run.h"
#include "display/display.h"
#include "text/code_page_text.h"

namespace {

// The widest filespec a header shows, as the resolver allows it.
constexpr std::size_t kFilespecLength = FULL_PATH_CAPACITY - 1;

struct Argument {
    std::string given;  // as the command line gave it, UTF-8
    RealText resolved;
};

// A listing of the run, or the message of an argument that names no path.
struct Listing {
    enum class Kind { gathered, directory, invalid_path } kind;
    std::string directory;    // gathered: the real text of its directory, the key
    RealText directory_path;  // gathered: the directory, up to its last separator
    std::vector<Argument> arguments;
};

// The directory part of `path`: up to and with its last separator.
RealText directory_part(const RealText& path) {
    std::size_t cut = 0;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (is_path_separator(path[i])) cut = i + 1;
    return RealText(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(cut));
}

// The last segment of `path`, as it shows.
std::string last_segment(const RealText& path) { return shown_form(path_segments(path).back()); }

// Whether the argument names a directory to be listed itself: no wildcard
// in its last segment, and a directory there.
bool names_directory(FileSystem& files, const RealText& path) {
    if (last_segment_holds_wildcard(path)) return false;
    USHORT attribute = 0;
    return DosQFileMode(files, path, &attribute) == NO_ERROR && (attribute & FILE_DIRECTORY);
}

// The listings and messages of the run: the gathered directories (and the
// arguments that name no path) in the order they are first named, then
// each directory named, in the order given.
std::vector<Listing> group_arguments(FileSystem& files, const std::vector<std::string>& given) {
    std::vector<Listing> gathered, directories;
    for (const std::string& text : given) {
        Argument argument{text, {}};
        if (!resolve_argument(files, text, &argument.resolved)) {
            gathered.push_back(Listing{Listing::Kind::invalid_path, {}, {}, {argument}});
            continue;
        }
        if (names_directory(files, argument.resolved)) {
            directories.push_back(Listing{Listing::Kind::directory, {}, {}, {argument}});
            continue;
        }
        const RealText directory = directory_part(argument.resolved);
        const std::string key = real_form(directory);
        Listing* group = nullptr;
        for (Listing& listing : gathered)
            if (listing.kind == Listing::Kind::gathered && listing.directory == key)
                group = &listing;
        if (!group) {
            gathered.push_back(Listing{Listing::Kind::gathered, key, directory, {}});
            group = &gathered.back();
        }
        group->arguments.push_back(std::move(argument));
    }
    gathered.insert(gathered.end(), directories.begin(), directories.end());
    return gathered;
}

// The header's filespec of a gathered listing: its directory and the
// distinct last segments of its arguments in their order, joined by ';',
// each whole, and ";..." where the next would pass the widest filespec.
std::string gathered_filespec(const std::string& directory, const std::vector<std::string>& names) {
    std::string text = directory;
    std::vector<std::string> distinct;
    for (const std::string& name : names) {
        bool seen = false;
        for (const std::string& d : distinct) seen = seen || d == name;
        if (!seen) distinct.push_back(name);
    }
    static const std::string kMore = ";...";
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        const std::string piece = (i == 0 ? "" : ";") + distinct[i];
        const std::size_t room_after = i + 1 < distinct.size() ? kMore.size() : 0;
        if (text.size() + piece.size() + room_after > kFilespecLength) {
            text += kMore;
            break;
        }
        text += piece;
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
bool list_directory(RunState& run, const Argument& argument, Shown* last) {
    Catalog catalog;
    set_filespec(catalog, shown_form(argument.resolved), argument.resolved);
    const USHORT rc = read_directory(run.files, run.options, &catalog);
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
    Catalog catalog;
    std::set<std::string> stored;
    std::vector<std::string> names;
    std::vector<std::pair<const Argument*, USHORT>> failures;  // in order
    bool ended = false;
    for (const Argument& argument : listing.arguments) {
        const std::size_t stored_before = stored.size();
        const USHORT rc = add_matches(run.files, run.options, argument.resolved, &stored, &catalog);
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
    for (const Listing& listing : group_arguments(run.files, arguments)) {
        switch (listing.kind) {
            case Listing::Kind::invalid_path:
                show_failure(run, listing.arguments[0].given, "Invalid path", &last);
                all_listed = false;
                break;
            case Listing::Kind::directory:
                all_listed = list_directory(run, listing.arguments[0], &last) && all_listed;
                break;
            case Listing::Kind::gathered:
                all_listed = list_gathered(run, listing, &last) && all_listed;
                break;
        }
    }
    return all_listed ? 0 : 1;
}
