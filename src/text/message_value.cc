#include "text/message_value.h"

#include <cstddef>

namespace {

constexpr std::size_t kShownLength = 64;

}  // namespace

std::string value_in_message(const std::string& value) {
    std::string shown = value;
    if (shown.size() > kShownLength) {
        std::size_t end = kShownLength;
        while (end > 0 && (static_cast<unsigned char>(shown[end]) & 0xC0) == 0x80) --end;
        shown = shown.substr(0, end) + "...";
    }
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    return shown;
}
