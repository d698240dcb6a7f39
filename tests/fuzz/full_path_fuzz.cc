// resolve_full_path on any source, current directory and capacity: it fails
// for ".." above the root, a drive without a current directory, or want of
// room only; what it gives fits, is well formed, and resolves to itself again.
// Taken as real text (UTF-8, against a current directory as its real names),
// the real text of the filespec, and of what the scan appends to it, is
// exactly what the argument named.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "core/records.h"
#include "doubles/memory_disk.h"
#include "fuzz_support.h"
#include "text/real_text.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The segments of `path` between separators; none for an empty path.
std::vector<std::string> segments_of(const std::string& path) {
    std::vector<std::string> segments;
    if (path.empty()) return segments;
    segments.emplace_back();
    for (char c : path) {
        if (is_separator(c))
            segments.emplace_back();
        else
            segments.back() += c;
    }
    return segments;
}

// False for the two reasons to fail that are not length: ".." above the
// root, and a relative path on a drive without a current directory (the
// disk has one for C: only).
bool may_resolve(const std::string& source, const std::string& current_dir) {
    std::size_t rest = 0;
    std::size_t depth = 0;  // segments below the root
    if (source.size() >= 2 && is_separator(source[0]) && is_separator(source[1])) {
        for (int separators = 0; rest < source.size() && separators < 4; ++rest)
            separators += is_separator(source[rest]);
    } else if (source.size() >= 3 && is_ascii_letter(source[0]) && source[1] == ':' &&
               is_separator(source[2])) {
        rest = 3;
    } else if (!source.empty() && is_separator(source[0])) {
        rest = 1;
    } else {
        if (source.size() >= 2 && is_ascii_letter(source[0]) && source[1] == ':') {
            if ((source[0] | 0x20) != 'c') return false;
            rest = 2;
        }
        depth = segments_of(current_dir).size();
    }
    for (const std::string& segment : segments_of(source.substr(rest))) {
        if (segment == "..") {
            if (depth == 0) return false;
            --depth;
        } else if (segment != ".") {
            ++depth;
        }
    }
    return true;
}

// Current directories as their real names, below the root: characters code
// page 437 lacks, a '*' and a '\\' that are parts of names (POSIX allows
// both), bytes that are not UTF-8.
const std::vector<std::vector<std::string>>& real_dir_choices() {
    static const std::vector<std::vector<std::string>> choices = {
        {},
        {"WORK"},
        {"data", "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82"},  // тест
        {"a*b", "x\\y"},
        {"caf\xC3\xA9", "?", "\xE2\x98\xBA"},  // café, a real '?', ☺
        {"\xFF\xFE", "\xC0\xAF"},              // not UTF-8, an overlong '/'
        {std::string(120, 'd'), std::string(120, 'e')},
    };
    return choices;
}

void append(RealText* to, const RealText& text) { to->insert(to->end(), text.begin(), text.end()); }

// The full path that `source` (UTF-8) names against the current directory
// `cwd` (real names, C: the only drive with one), worked out by the rules
// byte by byte, each piece then taken as real text: a name of the current
// directory is exact throughout, a piece of the argument is as typed but
// for what code page 437 cannot give back. False where it cannot resolve.
bool model_resolve(const std::string& source, const std::vector<std::string>& cwd, RealText* out) {
    const RealText separator = typed_text_of(code_page_437(), "\\");
    RealText root;
    std::vector<RealText> segments;
    std::size_t rest = 0;
    if (source.size() >= 2 && is_separator(source[0]) && is_separator(source[1])) {
        int separators = 0;
        std::string piece;
        for (; rest < source.size() && separators < 4; ++rest) {
            if (is_separator(source[rest])) {
                append(&root, real_text_of(code_page_437(), piece, false));
                append(&root, separator);
                piece.clear();
                ++separators;
            } else {
                piece += source[rest];
            }
        }
        append(&root, real_text_of(code_page_437(), piece, false));
        // Short of the fourth separator: one more, unless it ends in its third.
        if (separators == 2 || (separators == 3 && !piece.empty())) append(&root, separator);
    } else if (source.size() >= 3 && is_ascii_letter(source[0]) && source[1] == ':' &&
               is_separator(source[2])) {
        root = real_text_of(code_page_437(), source.substr(0, 2), false);
        append(&root, separator);
        rest = 3;
    } else if (!source.empty() && is_separator(source[0])) {
        root = typed_text_of(code_page_437(), "C:\\");
        rest = 1;
    } else {
        if (source.size() >= 2 && is_ascii_letter(source[0]) && source[1] == ':') {
            if ((source[0] | 0x20) != 'c') return false;
            rest = 2;
        }
        root = typed_text_of(code_page_437(), "C:\\");
        for (const std::string& name : cwd)
            segments.push_back(real_text_of(code_page_437(), name, true));
    }
    if (rest < source.size()) {
        for (const std::string& piece : segments_of(source.substr(rest))) {
            if (piece == "..") {
                if (segments.empty()) return false;
                segments.pop_back();
            } else if (piece != ".") {
                segments.push_back(real_text_of(code_page_437(), piece, false));
            }
        }
    }
    // Empty segments at the end are the separators dropped down to the root.
    while (!segments.empty() && segments.back().empty()) segments.pop_back();
    *out = root;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) append(out, separator);
        append(out, segments[i]);
    }
    return true;
}

// A disk whose current directory is given as its real names, any byte in them.
class NamedDirectoryDisk : public MemoryDisk {
public:
    explicit NamedDirectoryDisk(std::vector<std::string> names) : names_(std::move(names)) {}
    USHORT current_directory(USHORT drive, std::vector<std::string>* names) override {
        if (drive != 0 && drive != 3) return ERROR_INVALID_DRIVE;
        *names = names_;
        return NO_ERROR;
    }

private:
    std::vector<std::string> names_;
};

bool same_text(const RealText& a, const RealText& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].shown != b[i].shown || a[i].exact != b[i].exact || a[i].real != b[i].real)
            return false;
    return true;
}

// The source as real text against a real current directory.
void check_real_text(const std::string& source, const std::vector<std::string>& cwd) {
    NamedDirectoryDisk disk(cwd);
    FileSystem files(disk, code_page_437());
    std::size_t cwd_size = 0;
    for (const std::string& name : cwd) cwd_size += name.size() + 1;
    const std::size_t capacity = source.size() + cwd_size + 8;
    RealText resolved;
    const bool ok =
        resolve_full_path(files, real_text_of(code_page_437(), source, false), capacity, &resolved);
    RealText expected;
    FUZZ_CHECK(ok == model_resolve(source, cwd, &expected));
    if (ok) {
        FUZZ_CHECK(same_text(resolved, expected));
        // What the scan appends goes onto both forms alike.
        Catalog catalog{};
        const std::string path = shown_form(resolved);
        if (path.size() + 1 > sizeof catalog.filespec - 4) return;
        std::memcpy(catalog.filespec, path.c_str(), path.size() + 1);
        catalog.real_filespec = resolved;
        const char* appended = path.back() == '\\' ? "*.*" : "\\*.*";
        append_to_filespec(catalog, appended);
        append(&expected, typed_text_of(code_page_437(), appended));
        FUZZ_CHECK(same_text(catalog.real_filespec, expected));
        FUZZ_CHECK(shown_form(catalog.real_filespec) == catalog.filespec);
    }
}

// An argument resolved in two steps, its directory part and then its last
// segment, gives what it gives whole, where it splits.
void check_split(FileSystem& files, const std::string& source) {
    std::size_t at = 0;
    if (!splits_at_last_segment(source, &at)) return;
    FUZZ_CHECK(at < source.size());
    RealText whole, directory, parts;
    const bool whole_ok = resolve_argument(files, source, &whole);
    const bool parts_ok = resolve_argument(files, source.substr(0, at), &directory) &&
                          resolve_in_directory(files, directory, source.substr(at), &parts);
    FUZZ_CHECK(whole_ok == parts_ok);
    if (whole_ok) FUZZ_CHECK(same_text(whole, parts));
}

}  // namespace

// Input: a byte choosing the current directory, two bytes of capacity, then
// the source (up to a NUL).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const auto& dirs = current_dir_choices();
    MemoryDisk disk;
    disk.current_dir = dirs[data[0] % dirs.size()];
    FileSystem files(disk, code_page_437());
    const std::size_t capacity = (data[1] | data[2] << 8) % 301;
    const std::string source = split_at_nul(data + 3, size - 3)[0];

    RealText exact;
    const bool ok =
        resolve_full_path(files, typed_text_of(code_page_437(), source), capacity, &exact);
    // Room for any result: there, only the rules can make it fail.
    const std::size_t roomy_capacity = source.size() + disk.current_dir.size() + 8;
    RealText roomy;
    const bool roomy_ok =
        resolve_full_path(files, typed_text_of(code_page_437(), source), roomy_capacity, &roomy);
    FUZZ_CHECK(roomy_ok == may_resolve(source, disk.current_dir));

    if (roomy_ok) {
        const std::string path = shown_form(roomy);
        FUZZ_CHECK(well_formed_full_path(path));
        // A drive written with its separator keeps the letter as written.
        if (source.size() >= 3 && is_ascii_letter(source[0]) && source[1] == ':' &&
            (source[2] == '\\' || source[2] == '/'))
            FUZZ_CHECK(path.compare(0, 3, std::string{source[0], ':', '\\'}) == 0);
        // Fits exactly when it leaves room for the terminator.
        FUZZ_CHECK(ok == (path.size() + 1 <= capacity));
        if (ok) FUZZ_CHECK(path == shown_form(exact));
        // The result names itself.
        RealText again;
        FUZZ_CHECK(resolve_full_path(files, typed_text_of(code_page_437(), path), path.size() + 1,
                                     &again));
        FUZZ_CHECK(path == shown_form(again));
    } else {
        FUZZ_CHECK(!ok);
    }

    const auto& real_dirs = real_dir_choices();
    check_real_text(source, real_dirs[data[0] % real_dirs.size()]);
    check_split(files, source);
    NamedDirectoryDisk named(real_dirs[data[0] % real_dirs.size()]);
    FileSystem named_files(named, code_page_437());
    check_split(named_files, source);
    return 0;
}
