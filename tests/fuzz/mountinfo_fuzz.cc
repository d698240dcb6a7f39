// The mountinfo parser on any text: mount_entry_of finds the first whole
// line of the device's number as a model that splits with std::getline has
// it; mount_user_of and may_probe_file read user_id= as a model that uses
// std::stoull does; superblock_type_of maps FUSE types by their subtype.
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/posix/label.h"

namespace {

std::vector<std::string> split(const std::string& text, char at, bool keep_empty) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, at);)
        if (keep_empty || !part.empty()) parts.push_back(part);
    if (keep_empty && !text.empty() && text.back() == at) parts.emplace_back();
    return parts;
}

// A field with each "\ooo" (octal, at most \377) made its byte.
std::string unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const std::string four = field.substr(i, 4);
        if (four.size() == 4 && four[0] == '\\' && four[1] >= '0' && four[1] <= '3' &&
            four[2] >= '0' && four[2] <= '7' && four[3] >= '0' && four[3] <= '7') {
            out += static_cast<char>(std::stoi(four.substr(1), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool model_entry(const std::string& mountinfo, const std::string& number, MountEntry* mount) {
    for (const std::string& line : split(mountinfo, '\n', false)) {
        const std::vector<std::string> f = split(line, ' ', false);
        if (f.size() < 3 || f[2] != number) continue;
        // The optional fields end at "-", which comes after the sixth field.
        std::size_t dash = f.size();
        for (std::size_t i = 6; i < f.size(); ++i)
            if (f[i] == "-") {
                dash = i;
                break;
            }
        if (dash + 2 >= f.size()) continue;
        mount->type = unescaped(f[dash + 1]);
        mount->source = unescaped(f[dash + 2]);
        mount->super_options = dash + 3 < f.size() ? unescaped(f[dash + 3]) : "";
        return true;
    }
    return false;
}

// The first "user_id=" option that has a value: all digits, below 2^32 - 1.
bool model_user(const std::string& options, uid_t* user) {
    for (const std::string& option : split(options, ',', true)) {
        if (option.compare(0, 8, "user_id=") != 0 || option.size() == 8) continue;
        const std::string digits = option.substr(8);
        if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
        const std::size_t lead = digits.find_first_not_of('0');
        if (lead != std::string::npos && digits.size() - lead > 10) return false;
        const unsigned long long value = std::stoull(digits);
        if (value >= 0xFFFFFFFFull) return false;
        *user = static_cast<uid_t>(value);
        return true;
    }
    return false;
}

std::string model_superblock_type(const std::string& type) {
    std::string subtype;
    bool fuse = false;
    for (const std::string prefix : {"fuse.", "fuseblk."})
        if (type.compare(0, prefix.size(), prefix) == 0) {
            fuse = true;
            subtype = type.substr(prefix.size());
        }
    if (type == "fuse" || type == "fuseblk") fuse = true;
    if (fuse) return subtype == "ntfs-3g" || subtype == "lowntfs-3g" ? "ntfs" : subtype;
    if (type == "msdos") return "vfat";
    if (type == "ntfs3") return "ntfs";
    return type;
}

unsigned number_of(const std::string& text) {
    unsigned n = 0;
    for (char c : text) n = n * 10 + static_cast<unsigned>(c >= '0' && c <= '9' ? c - '0' : 0);
    return n % 4096;
}

}  // namespace

// Input: the mountinfo text, then NUL-separated the device's major and
// minor number and a file's owner, in decimal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> pieces = split_at_nul(data, size);
    pieces.resize(4);
    const std::string& mountinfo = pieces[0];
    const unsigned major = number_of(pieces[1]), minor = number_of(pieces[2]);
    const uid_t owner = number_of(pieces[3]);

    MountEntry got, expected;
    const bool found = mount_entry_of(mountinfo, major, minor, &got);
    const std::string number = std::to_string(major) + ":" + std::to_string(minor);
    FUZZ_CHECK(found == model_entry(mountinfo, number, &expected));
    if (found) {
        FUZZ_CHECK(got.type == expected.type);
        FUZZ_CHECK(got.source == expected.source);
        FUZZ_CHECK(got.super_options == expected.super_options);
        FUZZ_CHECK(got.source.size() <= mountinfo.size());
        uid_t user = 0;
        const bool named = model_user(got.super_options, &user);
        FUZZ_CHECK(may_probe_file(got, owner) == (named && user == owner));
        FUZZ_CHECK(superblock_type_of(got.type) == model_superblock_type(got.type));
    }

    // The whole text as super options, and as a type.
    uid_t got_user = 7, expected_user = 7;
    const bool named = mount_user_of(mountinfo, &got_user);
    FUZZ_CHECK(named == model_user(mountinfo, &expected_user));
    FUZZ_CHECK(got_user == expected_user);
    FUZZ_CHECK(superblock_type_of(mountinfo) == model_superblock_type(mountinfo));
    return 0;
}
