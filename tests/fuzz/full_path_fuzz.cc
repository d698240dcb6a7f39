// resolve_full_path on any source, current directory and capacity: it fails
// for ".." above the root, a drive without a current directory, or want of
// room only; what it gives fits, is well formed, and resolves to itself again.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "doubles/memory_disk.h"
#include "fuzz_support.h"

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

}  // namespace

// Input: a byte choosing the current directory, two bytes of capacity, then
// the source (up to a NUL).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const auto& dirs = current_dir_choices();
    MemoryDisk disk;
    disk.current_dir = dirs[data[0] % dirs.size()];
    install_file_system(&disk);
    const std::size_t capacity = (data[1] | data[2] << 8) % 301;
    const std::string source = split_at_nul(data + 3, size - 3)[0];

    // Exactly `capacity` bytes, so that a write past them is caught.
    std::unique_ptr<char[]> exact(new char[capacity]);
    const bool ok = resolve_full_path(exact.get(), source.c_str(), capacity);
    // Room for any result: there, only the rules can make it fail.
    const std::size_t roomy_capacity = source.size() + disk.current_dir.size() + 8;
    std::unique_ptr<char[]> roomy(new char[roomy_capacity]);
    const bool roomy_ok = resolve_full_path(roomy.get(), source.c_str(), roomy_capacity);
    FUZZ_CHECK(roomy_ok == may_resolve(source, disk.current_dir));

    if (roomy_ok) {
        const std::string path = roomy.get();
        FUZZ_CHECK(well_formed_full_path(path));
        // A drive written with its separator keeps the letter as written.
        if (source.size() >= 3 && is_ascii_letter(source[0]) && source[1] == ':' &&
            (source[2] == '\\' || source[2] == '/'))
            FUZZ_CHECK(path.compare(0, 3, std::string{source[0], ':', '\\'}) == 0);
        // Fits exactly when it leaves room for the terminator.
        FUZZ_CHECK(ok == (path.size() + 1 <= capacity));
        if (ok) FUZZ_CHECK(path == exact.get());
        // The result names itself.
        std::unique_ptr<char[]> again(new char[path.size() + 1]);
        FUZZ_CHECK(resolve_full_path(again.get(), path.c_str(), path.size() + 1));
        FUZZ_CHECK(path == again.get());
    } else {
        FUZZ_CHECK(!ok);
    }
    install_file_system(nullptr);
    return 0;
}
