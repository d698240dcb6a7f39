// udev_unescaped on any name: each "\xHH" (two hex digits) becomes its byte,
// everything else stays as it is, as a model that reads the digits with
// std::stoi has it.
#include <string>

#include "fuzz_support.h"
#include "platform/posix/label.h"

namespace {

bool is_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string model(const std::string& name) {
    std::string out;
    std::size_t i = 0;
    while (i < name.size()) {
        const std::string four = name.substr(i, 4);
        if (four.size() == 4 && four.compare(0, 2, "\\x") == 0 && is_hex(four[2]) &&
            is_hex(four[3])) {
            out += static_cast<char>(std::stoi(four.substr(2), nullptr, 16));
            i += 4;
        } else {
            out += name[i++];
        }
    }
    return out;
}

}  // namespace

// Input: the link's name (NULs and all).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string out = udev_unescaped(name);
    FUZZ_CHECK(out == model(name));
    FUZZ_CHECK(out.size() <= name.size());
    if (name.find("\\x") == std::string::npos) FUZZ_CHECK(out == name);
    return 0;
}
