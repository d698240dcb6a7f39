/*
 * Makes a value fit for a message: it first settles a cut at 64 bytes or fewer, then copies the
 * bytes before it with control characters replaced.
 */
#include "text/message_value.h"

#include <cstddef>

namespace {

constexpr std::size_t kShownLength = 64;

}  // namespace

std::string value_in_message(const std::string& value) {
    std::size_t end = value.size();
    if (end > kShownLength) {
        // If a two-byte character takes bytes 63 and 64, byte 64 is a continuation byte, so `end`
        // moves back to 63.
        end = kShownLength;
        while (end > 0 && (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80) --end;
    }
    std::string shown;
    shown.reserve(end + 3);
    for (std::size_t i = 0; i < end; ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (c == 0xC2 && i + 1 < end && (static_cast<unsigned char>(value[i + 1]) & 0xE0) == 0x80) {
            shown += '?';  // U+0080 to U+009F, the C1 controls: CSI among them
            ++i;
        } else {
            shown += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
        }
    }
    if (end < value.size()) shown += "...";
    return shown;
}
