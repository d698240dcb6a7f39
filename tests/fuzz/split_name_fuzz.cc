// split_name on any found name: the 11-byte key is space-filled, holds no
// '.', and takes its characters from the first 12 of the name only; an 8.3
// name splits into its base and extension exactly.
#include <cstring>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "fuzz_support.h"

namespace {

constexpr std::size_t kRead = 12;  // characters of the name that count
constexpr unsigned char kUntouched = 0xA5;

std::string padded(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ');
}

// A base of one to eight characters, and with a dot an extension of up to three.
bool is_8_3(const std::string& name, std::string* base, std::string* ext) {
    const std::size_t dot = name.find('.');
    *base = name.substr(0, dot);
    *ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    return !base->empty() && base->size() <= 8 && ext->size() <= 3 &&
           ext->find('.') == std::string::npos;
}

}  // namespace

// Input: the found name, up to a NUL.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name = split_at_nul(data, size)[0];
    const std::string first = name.substr(0, kRead);

    // A long name is handed over in a buffer of just its first 12 bytes with
    // no terminator: a read past them is caught.
    const std::size_t bytes = name.size() >= kRead ? kRead : name.size() + 1;
    std::unique_ptr<char[]> found(new char[bytes]);
    std::memcpy(found.get(), name.c_str(), bytes);

    DirEntry entry;
    std::memset(&entry, kUntouched, sizeof entry);
    split_name(found.get(), &entry);
    const std::string key(entry.name, sizeof entry.name + sizeof entry.ext);

    // Nothing but the name and the extension is written.
    const auto* raw = reinterpret_cast<const unsigned char*>(&entry);
    for (std::size_t i = key.size(); i < sizeof entry; ++i) FUZZ_CHECK(raw[i] == kUntouched);

    const std::size_t dot = first.find('.');
    const std::size_t stem = dot == std::string::npos ? first.size() : dot;
    // The extension's characters come after the base: after the first dot,
    // or past the eighth character when the base runs on.
    const std::size_t ext_from = stem < 8 ? stem + 1 : 8;
    for (std::size_t i = 0; i < key.size(); ++i) {
        FUZZ_CHECK(key[i] != '.');
        if (key[i] == ' ') continue;
        const std::size_t from = i < 8 ? 0 : ext_from;
        FUZZ_CHECK(from < first.size() && first.find(key[i], from) != std::string::npos);
    }
    // The base is what precedes the first dot, cut to eight.
    FUZZ_CHECK(key.compare(0, 8, padded(first.substr(0, stem < 8 ? stem : 8), 8)) == 0);
    // With no dot, the name runs on into the extension.
    if (dot == std::string::npos) FUZZ_CHECK(key == padded(first.substr(0, 11), 11));

    std::string base, ext;
    if (is_8_3(name, &base, &ext)) FUZZ_CHECK(key == padded(base, 8) + padded(ext, 3));
    return 0;
}
