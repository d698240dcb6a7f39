// Keystrokes and the cursor-position report, decided from the bytes alone.
#include "platform/posix/keys.h"

#include "text/code_page_text.h"

namespace {

constexpr unsigned char kEsc = 0x1B;

// How far the keystroke at the start of the bytes reaches: `length` bytes,
// and `open` when the bytes ran out before its end could be told.
struct Extent {
    std::size_t length;
    bool open;
};

// The continuation bytes of the UTF-8 character whose lead is at `lead`.
Extent utf8_extent(const unsigned char* b, std::size_t size, std::size_t lead) {
    const std::size_t more = b[lead] >= 0xF0 ? 3 : b[lead] >= 0xE0 ? 2 : 1;
    std::size_t i = lead + 1;
    for (std::size_t k = 0; k < more; ++k, ++i) {
        if (i >= size) return {i, true};
        if ((b[i] & 0xC0) != 0x80) return {i, false};  // not part of it: the next key
    }
    return {i, false};
}

// Parameters and intermediates from `i` on, up to the final byte.
Extent csi_extent(const unsigned char* b, std::size_t size, std::size_t i) {
    for (;; ++i) {
        if (i >= kMaxKeystroke) return {kMaxKeystroke, false};
        if (i >= size) return {i, true};
        const unsigned char c = b[i];
        if (c == '[' && b[i - 1] == '[') continue;  // the Linux console's F1-F5: ESC [ [ letter
        if (c >= 0x40 && c <= 0x7E) return {i + 1, false};
        if (c < 0x20 || c > 0x3F) return {i, false};  // not part of it: the next key
    }
}

Extent keystroke_extent(const unsigned char* b, std::size_t size) {
    if (b[0] >= 0xC0) return utf8_extent(b, size, 0);
    if (b[0] != kEsc) return {1, false};
    if (size < 2) return {1, true};  // the Esc key, or the start of a sequence
    std::size_t i = 1;
    if (b[1] == kEsc) {  // Alt with a key that sends a sequence itself
        if (size < 3) return {2, true};
        i = 2;
    }
    if (b[i] == '[') return csi_extent(b, size, i + 1);
    if (b[i] == 'O') return i + 2 <= size ? Extent{i + 2, false} : Extent{i + 1, true};
    if (b[i] >= 0xC0) return utf8_extent(b, size, i);
    return {i + 1, false};
}

}  // namespace

std::size_t keystroke_length(const char* bytes, std::size_t size, bool more_may_follow) {
    if (size == 0) return 0;
    const Extent e = keystroke_extent(reinterpret_cast<const unsigned char*>(bytes), size);
    return e.open && more_may_follow ? 0 : e.length;
}

KBDKEYINFO key_info(const std::string& k, const CodePage& page) {
    KBDKEYINFO key{};
    const auto first = static_cast<unsigned char>(k[0]);
    if (k.size() == 1) {
        key.chChar = first;
        if (first == kEsc) key.chScan = 0x01;  // Esc
        return key;
    }
    if (first != kEsc) {  // one UTF-8 character
        key.chChar = static_cast<BYTE>(utf8_to_code_page(page, k)[0]);
        return key;
    }
    struct Named {
        const char* sequence;  // after ESC
        BYTE ch;
        BYTE scan;
    };
    static const Named kNamed[] = {
        {"[A", 0xE0, 0x48},  {"[B", 0xE0, 0x50},  {"[C", 0xE0, 0x4D},  {"[D", 0xE0, 0x4B},
        {"[H", 0xE0, 0x47},  {"[F", 0xE0, 0x4F},  {"OA", 0xE0, 0x48},  {"OB", 0xE0, 0x50},
        {"OC", 0xE0, 0x4D},  {"OD", 0xE0, 0x4B},  {"OH", 0xE0, 0x47},  {"OF", 0xE0, 0x4F},
        {"[1~", 0xE0, 0x47}, {"[2~", 0xE0, 0x52}, {"[3~", 0xE0, 0x53}, {"[4~", 0xE0, 0x4F},
        {"[5~", 0xE0, 0x49}, {"[6~", 0xE0, 0x51}, {"OP", 0, 0x3B},     {"OQ", 0, 0x3C},
        {"OR", 0, 0x3D},     {"OS", 0, 0x3E},     {"[15~", 0, 0x3F},   {"[17~", 0, 0x40},
        {"[18~", 0, 0x41},   {"[19~", 0, 0x42},   {"[20~", 0, 0x43},   {"[21~", 0, 0x44},
        {"[23~", 0, 0x85},   {"[24~", 0, 0x86},
    };
    for (const Named& n : kNamed) {
        if (k.compare(1, std::string::npos, n.sequence) == 0) {
            key.chChar = n.ch;
            key.chScan = n.scan;
            return key;
        }
    }
    return key;  // any other sequence, and Alt with a key: a key with no character
}

CursorReport read_cursor_report(const char* bytes, std::size_t size) {
    CursorReport report;
    report.length = -1;
    std::size_t i = 0;
    if (i >= size) return report;
    if (bytes[i++] != '\x1b') return CursorReport{};
    if (i >= size) return report;
    if (bytes[i++] != '[') return CursorReport{};
    int numbers[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        std::size_t digits = 0;
        while (i < size && bytes[i] >= '0' && bytes[i] <= '9' && digits < 5) {
            numbers[k] = numbers[k] * 10 + (bytes[i++] - '0');
            ++digits;
        }
        if (i >= size) return report;
        if (digits == 0 || bytes[i++] != (k == 0 ? ';' : 'R')) return CursorReport{};
    }
    report.length = static_cast<int>(i);
    report.row = numbers[0];
    report.column = numbers[1];
    return report;
}

CursorReport find_cursor_report(const char* bytes, std::size_t size, std::size_t* at) {
    for (std::size_t i = 0; i < size; ++i) {
        const CursorReport report = read_cursor_report(bytes + i, size - i);
        if (report.length < 0) break;  // the rest may be the start of one
        if (report.length > 0) {
            *at = i;
            return report;
        }
    }
    return CursorReport{};
}

std::size_t begun_report_at(const char* bytes, std::size_t size) {
    // A report holds a single ESC: one begun ends the bytes from their last ESC on.
    for (std::size_t i = size; i-- > 0;) {
        if (bytes[i] != '\x1b') continue;
        return read_cursor_report(bytes + i, size - i).length < 0 ? i : size;
    }
    return size;
}
